#pragma once
// Scene-wired calls (button clicks, dropdown changes, animation events): a registered method of a
// component, called by name with at most one plain argument.
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Ref.h"

namespace Engine {

using CallArg = std::variant<std::monostate, bool, long long, double, std::string>;

struct SceneCall {
    ComponentRef<Component> target;
    std::string method;
    CallArg arg;
};
using SceneCallList = std::vector<SceneCall>;

/// Calls each target that is still alive; an unknown method logs an error.
void InvokeSceneCalls(const SceneCallList& calls);
/// Like InvokeSceneCalls, but methods without an argument receive `value` when given one.
void InvokeSceneCalls(const SceneCallList& calls, const CallArg& dynamicArg);

}  // namespace Engine
