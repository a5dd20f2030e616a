#pragma once
// What the two swipe inputs share: a finger dragged over their element turns its travel into
// input, scaled by the screen height, with a dead zone; the drag's state, described once.
// SwipeLookController and SwipeMoveController inherit it, each with its own side of the screen and
// its own reading of the input.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

namespace Brevmoor::UI {

class SwipeInput : public Engine::Component, public Engine::PointerHandler {
public:
    /// Input units per screen height of finger movement.
    float sensitivity;
    float deadZone;

    /// The input as the class reads it: zero below the dead zone.
    virtual Engine::Vec2 Direction() const = 0;

    static void Describe(Engine::ClassBuilder<SwipeInput>& c);

protected:
    SwipeInput(float unitsPerScreenHeight, float minInput)
        : sensitivity(unitsPerScreenHeight), deadZone(minInput) {}

    /// A drag starts at `position`.
    void BeginDrag(Engine::Vec2 position);
    /// The finger's travel to `position` since the last press or drag, in input units.
    Engine::Vec2 DragStep(Engine::Vec2 position);
    /// The drag is over and the input zero.
    void EndDrag();

    Engine::Vec2 lastTouchPosition{0.f};
    Engine::Vec2 currentInput{0.f};
    bool isDragging = false;
};

}  // namespace Brevmoor::UI
