#include "game/UI/SwipeLookController.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/input/Screen.h"
#include "game/Gameplay/PlayerSettings.h"

namespace Brevmoor::UI {

using Engine::Vec2;

void SwipeLookController::Describe(Engine::ClassBuilder<SwipeLookController>& c) {
    c.Inherit<SwipeInput>();
    c.Field("rightSideWidth", &SwipeLookController::rightSideWidth);
    c.State("activePointerId", &SwipeLookController::activePointerId);
}

Vec2 SwipeLookController::FrameInput() const {
    return inputFrame == Engine::Time::frameCount() ? currentInput : Vec2{0.f};
}

Vec2 SwipeLookController::Direction() const {
    Vec2 input = FrameInput();
    // The dead zone is the finger's, before the player's sensitivity scales what passed it.
    return glm::length(input) < deadZone ? Vec2{0.f} : Brevmoor::Gameplay::PlayerSettings::ApplyToLook(input);
}

void SwipeLookController::onPointerPress(const Engine::PointerEventData& e) {
    if (isDragging) return;  // the first finger keeps the look
    float edge = (1.f - rightSideWidth) * static_cast<float>(Engine::Screen::width());
    if (e.position.x < edge) return;
    BeginDrag(e.position);
    activePointerId = e.pointerId;
}

void SwipeLookController::onPointerDrag(const Engine::PointerEventData& e) {
    if (!isDragging || e.pointerId != activePointerId) return;
    // Drags of one frame add up; the sum is the frame's turn and lapses with the frame.
    Vec2 step = DragStep(e.position);
    currentInput = FrameInput() + step;
    inputFrame = Engine::Time::frameCount();
}

void SwipeLookController::onPointerRelease(const Engine::PointerEventData& e) {
    if (!isDragging || e.pointerId != activePointerId) return;
    EndDrag();
    activePointerId = kNoPointer;
}

void SwipeLookController::onDisabled() {
    // The release of a finger that is down now would never reach a switched-off look.
    EndDrag();
    activePointerId = kNoPointer;
}

}  // namespace Brevmoor::UI
