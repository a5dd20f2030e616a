#include "game/UI/SwipeMoveController.h"

#include "engine/core/Reflect.h"
#include "engine/input/Screen.h"

namespace Brevmoor::UI {

using Engine::Vec2;

void SwipeMoveController::Describe(Engine::ClassBuilder<SwipeMoveController>& c) {
    c.Inherit<SwipeInput>();
    c.Field("leftSideWidth", &SwipeMoveController::leftSideWidth);
    c.Field("maxMagnitude", &SwipeMoveController::maxMagnitude);
}

Vec2 SwipeMoveController::Direction() const {
    float length = glm::length(currentInput);
    if (length < deadZone) return Vec2{0.f};
    // Shortens the vector but keeps its direction: a length of 2 with maxMagnitude 1 is scaled by
    // 0.5.
    if (length > maxMagnitude) return currentInput * (maxMagnitude / length);
    return currentInput;
}

void SwipeMoveController::onPointerPress(const Engine::PointerEventData& e) {
    if (e.position.x > leftSideWidth * static_cast<float>(Engine::Screen::width())) return;
    BeginDrag(e.position);
}

void SwipeMoveController::onPointerDrag(const Engine::PointerEventData& e) {
    if (isDragging) currentInput += DragStep(e.position);
}

void SwipeMoveController::onPointerRelease(const Engine::PointerEventData&) {
    EndDrag();
}

}  // namespace Brevmoor::UI
