#pragma once
// Swipe-to-look on the right part of the screen. Direction() is the distance the finger moved in
// this frame, scaled by the screen height: a frame without finger movement reads zero, so a
// resting thumb holds the view still and a swipe turns as far at any frame rate. The player's look
// sensitivity and inverted look (PlayerSettings) are applied to it.
//
// Control contract: sequences and the control enabler switch it only through its enabled flag;
// switching it off while a finger is down acts as that finger's release. The finger that touched
// down first owns the look until it lifts; other fingers on the element are ignored.
#include <climits>

#include "engine/core/ClassBuilderFwd.h"
#include "game/UI/SwipeInput.h"

namespace Brevmoor::UI {

/// Its sensitivity (15 by default), dead zone (0.1) and drag are SwipeInput's.
class SwipeLookController final : public SwipeInput {
public:
    static constexpr int kNoPointer = INT_MIN;

    SwipeLookController() : SwipeInput(15.f, 0.1f) {}

    /// Fraction of the screen width, from the right edge, where a touch may begin.
    float rightSideWidth = 0.5f;

    /// This frame's look input as the player set it up, or zero below the dead zone (or when the
    /// finger has not moved).
    Engine::Vec2 Direction() const override;

    void onPointerPress(const Engine::PointerEventData& e) override;
    void onPointerRelease(const Engine::PointerEventData& e) override;
    void onPointerDrag(const Engine::PointerEventData& e) override;
    /// A finger still down is let go.
    void onDisabled() override;

    static void Describe(Engine::ClassBuilder<SwipeLookController>& c);

private:
    /// The input gathered so far in the current frame (zero once the frame is over).
    Engine::Vec2 FrameInput() const;

    int activePointerId = kNoPointer;
    long long inputFrame = -1;  // the frame whose drags currentInput sums
};

}  // namespace Brevmoor::UI
