// `--lang CODE` starts a run in that language, as if the player had chosen it: the code becomes
// the saved choice the localization manager reads when it starts. An unknown or unsafe code is
// refused there like any other saved value.
#include "engine/app/CommandLine.h"
#include "engine/app/Runner.h"
#include "engine/io/Preferences.h"

namespace Infrastructure {

namespace {

void ApplyLanguageOption(Engine::World&, const Engine::CommandLine& options) {
    if (!options.lang.empty()) Engine::Preferences::SetString("SelectedLanguage", options.lang);
}

[[maybe_unused]] const bool kRegistered = [] {
    Engine::Runner::AddStartupHook(ApplyLanguageOption);
    return true;
}();

}  // namespace

}  // namespace Infrastructure
