#pragma once
// Swipe-to-move on the left part of the screen: the finger's displacement since it touched down,
// scaled by the screen height and limited in length. The same kind of Direction() as the joystick;
// no controller reads it today.
#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {
template <class T>
class ClassBuilder;
}

namespace Brevmoor::UI {

class SwipeMoveController final : public Engine::Component, public Engine::PointerHandler {
public:
    /// Input units per screen height of finger displacement.
    float sensitivity = 1.2f;
    float deadZone = 0.05f;
    /// Fraction of the screen width, from the left edge, where a touch may begin.
    float leftSideWidth = 0.5f;
    float maxMagnitude = 1.f;

    /// The displacement input, zero below the dead zone, at most maxMagnitude long.
    Engine::Vec2 Direction() const;

    void onPointerPress(const Engine::PointerEventData& e) override;
    void onPointerRelease(const Engine::PointerEventData& e) override;
    void onPointerDrag(const Engine::PointerEventData& e) override;

    static void Describe(Engine::ClassBuilder<SwipeMoveController>& c);

private:
    Engine::Vec2 lastTouchPosition{0.f};
    Engine::Vec2 currentInput{0.f};
    bool isDragging = false;
};

}  // namespace Brevmoor::UI
