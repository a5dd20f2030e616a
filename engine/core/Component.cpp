#include "engine/core/Component.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/core/async/RoutineScheduler.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}
World& Component::world() const {
    return object_->world();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ != enabled && object_) world().NoteHierarchyChange();
    if (enabled_ == enabled || destroyed_) {
        enabled_ = enabled;
        return;
    }
    enabled_ = enabled;
    World& w = world();
    if (enabled) {
        if (created_ && object_->activeInHierarchy()) w.EnableComponent(*this);
    } else {
        w.DisableComponent(*this);
    }
}

std::string_view Component::ClassName() const {
    if (class_) return class_->name;
    if (const ClassInfo* info = Registry::FindByType(typeid(*this))) return info->name;
    return "Component";
}

const ClassInfo* Component::classInfo() const {
    return class_ ? class_ : Registry::FindByType(typeid(*this));
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // onCreated may start Routines: the component is enabled and about to receive onEnabled.
    if (destroyed_ || !enabled_ || !object_->activeInHierarchy()) {
        Log::Warning(
            fmt::format("Routine not started: {} on '{}' is inactive", ClassName(), object_->name()));
        return {};
    }
    ++routineCount_;
    RoutineHandle h = world().routines().Start(*this, std::move(routine));
    return h;
}

void Component::StopRoutine(const RoutineHandle& handle) {
    world().routines().Stop(handle.handle());
}

void Component::StopAllRoutines() {
    if (routineCount_ > 0) world().routines().StopAll(*this);
}

void Component::Invoke(const std::string& method, float seconds) {
    InvokeAfter(
        [this, method] {
            if (!Registry::Call(*this, method, CallArg{}))
                Log::Error(fmt::format("Invoke: {} has no method '{}'", ClassName(), method));
        },
        seconds);
}

void Component::InvokeAfter(std::function<void()> call, float seconds) {
    world().AddDelayedCall(*this, std::move(call), seconds);
}

void Component::CancelInvoke() {
    world().CancelDelayedCalls(*this);
}

}  // namespace Engine
