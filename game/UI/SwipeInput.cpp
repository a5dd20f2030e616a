#include "game/UI/SwipeInput.h"

#include "engine/core/Reflect.h"
#include "engine/input/Screen.h"

namespace Brevmoor::UI {

using Engine::Vec2;

void SwipeInput::Describe(Engine::ClassBuilder<SwipeInput>& c) {
    c.Field("sensitivity", &SwipeInput::sensitivity);
    c.Field("deadZone", &SwipeInput::deadZone);
    c.State("lastTouchPosition", &SwipeInput::lastTouchPosition);
    c.State("currentInput", &SwipeInput::currentInput);
    c.State("isDragging", &SwipeInput::isDragging);
    c.StateFn("Direction", [](const SwipeInput& s) { return Engine::Codec<Vec2>::Write(s.Direction()); });
}

void SwipeInput::BeginDrag(Vec2 position) {
    isDragging = true;
    lastTouchPosition = position;
}

Vec2 SwipeInput::DragStep(Vec2 position) {
    Vec2 step = (position - lastTouchPosition) * sensitivity / static_cast<float>(Engine::Screen::height());
    lastTouchPosition = position;
    return step;
}

void SwipeInput::EndDrag() {
    isDragging = false;
    currentInput = Vec2{0.f};
}

}  // namespace Brevmoor::UI
