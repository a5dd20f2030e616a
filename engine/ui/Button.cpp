#include "engine/ui/Button.h"

#include "engine/core/Reflect.h"
#include "engine/ui/FadeGroup.h"

namespace Engine {

void Button::Describe(ClassBuilder<Button>& c) {
    c.Field("interactable", &Button::interactable);
    c.Field("onClick", &Button::onClick);
    c.Method("Click", &Button::Click);
    c.Method("SetInteractable", &Button::SetInteractable);
    c.StateFn("pressed", [](const Button& b) { return b.isPressed(); });
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && FadeGroup::GroupsAllowInteraction(object());
}

void Button::Click() {
    if (!IsInteractable()) return;
    SceneCallList calls = onClick;  // a listener may destroy this button
    clicked_.Invoke();
    InvokeSceneCalls(calls);
}

void Button::onPointerPress(const PointerEventData& e) {
    if (IsInteractable()) pressedBy_ = e.pointerId;
}

void Button::onPointerRelease(const PointerEventData& e) {
    // Another pointer's release leaves the hold alone: after pointer 1 presses, releasing pointer
    // 2 changes nothing.
    if (pressedBy_ == e.pointerId) pressedBy_ = kNoPointer;
}

void Button::onPointerClick(const PointerEventData&) {
    Click();
}

}  // namespace Engine
