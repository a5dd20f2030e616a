#include "game/Interaction/Door.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "game/Localization/LocalizationManager.h"

namespace Brevmoor::Interaction {

void Door::Describe(Engine::ClassBuilder<Door>& c) {
    c.Field("doorPivot", &Door::doorPivot);
    c.Field("openAngle", &Door::openAngle);
    c.Field("duration", &Door::duration);
    c.Field("promptText", &Door::promptText);
    c.Field("openPromptKey", &Door::openPromptKey);
    c.Field("closePromptKey", &Door::closePromptKey);
    c.State("isOpen", &Door::isOpen);
    c.StateFn("animationRoutine", [](const Door& d) { return d.animationRoutine.running(); });
}

std::string Door::Prompt() const {
    return Localization::TextOr(isOpen ? closePromptKey : openPromptKey, promptText);
}

void Door::Interact(PlayerInteractor*) {
    if (!object().activeInHierarchy()) return;
    ToggleDoor();
}

void Door::ToggleDoor() {
    if (!doorPivot) doorPivot = &object();
    // Must be read before the Routine is stopped and its handle replaced. A 90 degree opening
    // reversed at 36 degrees then runs from 36 to 0, again over the full duration.
    const bool midSwing = animationRoutine.running();
    if (animationRoutine.handle().generation != 0) StopRoutine(animationRoutine);
    float from = isOpen ? openAngle : 0.f;
    const float to = isOpen ? 0.f : openAngle;
    // Reversed mid-swing, the door turns back from where it is rather than jumping.
    if (midSwing) from = pivotAngle;
    animationRoutine = StartRoutine(AnimateDoor(from, to));
    isOpen = !isOpen;
}

void Door::SetOpenAtOnce(bool open) {
    if (!doorPivot) doorPivot = &object();
    if (animationRoutine.handle().generation != 0) StopRoutine(animationRoutine);
    isOpen = open;
    SetPivotAngle(open ? openAngle : 0.f);
}

Engine::Routine Door::AnimateDoor(float fromAngle, float toAngle) {
    // Also keeps the division by `duration` below away from zero.
    if (duration <= 0.f) {
        SetPivotAngle(toAngle);
        co_return;
    }
    float elapsed = 0.f;
    while (elapsed < duration) {
        elapsed += Engine::Time::deltaTime();
        // The clamp stops a long frame from overshooting: with a duration of 0.5, frames of 0.3
        // give 0.6 and then 1.2, cut to 1, so the swing ends on its target.
        const float k = std::clamp(elapsed / duration, 0.f, 1.f);
        SetPivotAngle(fromAngle + (toAngle - fromAngle) * k);
        co_await Engine::NextFrame{};
    }
}

void Door::SetPivotAngle(float yAngle) {
    pivotAngle = yAngle;
    Engine::SceneObject* pivot = doorPivot.get();
    if (!pivot) return;
    Engine::Transform& t = pivot->transform();
    const Engine::Vec3 angles = t.localEulerAngles();
    t.SetLocalEulerAngles({angles.x, yAngle, angles.z});
}

}  // namespace Brevmoor::Interaction
