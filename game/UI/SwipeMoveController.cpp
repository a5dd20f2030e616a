#include "game/UI/SwipeMoveController.h"

#include "engine/core/Reflect.h"
#include "engine/input/Screen.h"

namespace Brevmoor::UI {

using Engine::Vec2;

void SwipeMoveController::Describe(Engine::ClassBuilder<SwipeMoveController>& c) {
    c.Field("sensitivity", &SwipeMoveController::sensitivity);
    c.Field("deadZone", &SwipeMoveController::deadZone);
    c.Field("leftSideWidth", &SwipeMoveController::leftSideWidth);
    c.Field("maxMagnitude", &SwipeMoveController::maxMagnitude);
    c.State("lastTouchPosition", &SwipeMoveController::lastTouchPosition);
    c.State("currentInput", &SwipeMoveController::currentInput);
    c.State("isDragging", &SwipeMoveController::isDragging);
    c.StateFn("Direction",
              [](const SwipeMoveController& s) { return Engine::Codec<Vec2>::Write(s.Direction()); });
}

Vec2 SwipeMoveController::Direction() const {
    float length = glm::length(currentInput);
    if (length < deadZone) return Vec2{0.f};
    if (length > maxMagnitude) return currentInput * (maxMagnitude / length);
    return currentInput;
}

void SwipeMoveController::onPointerPress(const Engine::PointerEventData& e) {
    if (e.position.x > leftSideWidth * static_cast<float>(Engine::Screen::width())) return;
    isDragging = true;
    lastTouchPosition = e.position;
}

void SwipeMoveController::onPointerDrag(const Engine::PointerEventData& e) {
    if (!isDragging) return;
    currentInput +=
        (e.position - lastTouchPosition) * sensitivity / static_cast<float>(Engine::Screen::height());
    lastTouchPosition = e.position;
}

void SwipeMoveController::onPointerRelease(const Engine::PointerEventData&) {
    isDragging = false;
    currentInput = Vec2{0.f};
}

}  // namespace Brevmoor::UI
