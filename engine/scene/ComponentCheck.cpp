#include "engine/scene/ComponentCheck.h"

#include <map>
#include <mutex>

namespace Engine {

namespace {
struct Rules {
    std::mutex mutex;
    std::multimap<std::type_index, ComponentCheck::Rule> byType;
};
Rules& TheRules() {
    static Rules rules;  // added by the folders' Register functions, at start
    return rules;
}
}  // namespace

void ComponentCheck::Add(std::type_index type, Rule rule) {
    auto& r = TheRules();
    std::lock_guard lock(r.mutex);
    r.byType.emplace(type, std::move(rule));
}

std::vector<std::pair<std::string, std::string>> ComponentCheck::Run(
    const Component& component, const std::string& componentPath, const std::vector<std::string>* sceneList) {
    std::vector<Rule> rules;
    {
        auto& r = TheRules();
        std::lock_guard lock(r.mutex);
        auto [from, to] = r.byType.equal_range(std::type_index(typeid(component)));
        for (auto it = from; it != to; ++it)
            rules.push_back(it->second);
    }
    ComponentCheck check(componentPath, sceneList);
    for (auto& rule : rules)
        rule(component, check);
    return std::move(check.failures_);
}

void ComponentCheck::Fail(const std::string& field, const std::string& message) {
    failures_.emplace_back(componentPath_ + "." + field, message);
}

}  // namespace Engine
