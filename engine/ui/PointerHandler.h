#pragma once
// The pointer-handler interfaces. A component implements the ones it needs next to Component:
//   class VirtualJoystick : public Engine::Component, public Engine::PointerHandler { ... };
// The event system sends each kind to the first object up the hierarchy from the hit whose
// enabled component implements it, and sends a pointer's drags and release to the objects found at
// its press. All run on the main thread at frame stage 3; a handler may destroy or deactivate
// anything, its own object included.
#include "engine/core/Math.h"

namespace Engine {

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0.f};       // screen pixels, origin bottom-left, y up
    Vec2 pressPosition{0.f};  // where this pointer went down
    Vec2 delta{0.f};          // movement since the pointer's previous event
};

class PointerPressHandler {
public:
    virtual ~PointerPressHandler() = default;
    /// A pointer went down on this element (or a child that does not take presses).
    virtual void onPointerPress(const PointerEventData& e) = 0;
};

class PointerDragHandler {
public:
    virtual ~PointerDragHandler() = default;
    /// The pointer that went down on this element moved (wherever it is now).
    virtual void onPointerDrag(const PointerEventData& e) = 0;
};

class PointerReleaseHandler {
public:
    virtual ~PointerReleaseHandler() = default;
    /// The pointer that went down on this element went up (wherever it is now).
    virtual void onPointerRelease(const PointerEventData& e) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    /// Press and release of one pointer on this same element.
    virtual void onPointerClick(const PointerEventData& e) = 0;
};

/// Press, drag and release together, for stick- and swipe-like elements.
class PointerHandler : public PointerPressHandler, public PointerDragHandler, public PointerReleaseHandler {};

}  // namespace Engine
