#pragma once
// Swipe-to-move on the left part of the screen: the finger's displacement since it touched down,
// scaled by the screen height and limited in length. The same kind of Direction() as the joystick;
// no controller reads it today. Every finger on its element feeds it, and any release ends it.
#include "engine/core/ClassBuilderFwd.h"
#include "game/UI/SwipeInput.h"

namespace Brevmoor::UI {

/// Its sensitivity (1.2 by default), dead zone (0.05) and drag are SwipeInput's.
class SwipeMoveController final : public SwipeInput {
public:
    SwipeMoveController() : SwipeInput(1.2f, 0.05f) {}

    /// Fraction of the screen width, from the left edge, where a touch may begin.
    float leftSideWidth = 0.5f;
    float maxMagnitude = 1.f;

    /// The displacement input, zero below the dead zone, at most maxMagnitude long.
    Engine::Vec2 Direction() const override;

    void onPointerPress(const Engine::PointerEventData& e) override;
    void onPointerRelease(const Engine::PointerEventData& e) override;
    void onPointerDrag(const Engine::PointerEventData& e) override;

    static void Describe(Engine::ClassBuilder<SwipeMoveController>& c);
};

}  // namespace Brevmoor::UI
