#include "engine/core/Startup.h"

namespace Engine {

namespace {
std::vector<StartupHook>& Hooks() {
    static std::vector<StartupHook> hooks;
    return hooks;
}
}  // namespace

void AddStartupHook(StartupHook hook) {
    Hooks().push_back(std::move(hook));
}

const std::vector<StartupHook>& StartupHooks() {
    return Hooks();
}

}  // namespace Engine
