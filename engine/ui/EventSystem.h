#pragma once
// EventSystem: turns this frame's pointer events (Input::pointerEvents) into UI events at frame
// stage 4, lays the UI out at stage 8 (only what changed: UiLayout.h). One per World, in the
// World's slot for it: made with the first enabled Canvas, destroyed with the World.
//
// Hit test, from the top: root canvases in Canvas::SortForDrawing's order walked backward (highest
// sortOrder first; ties: the later one in scene search order), inside a canvas the later element
// in hierarchy order first. An element is hit when the
// point is inside its rect and it is a raycast target: a Graphic with raycastTarget on, or an
// object without a Graphic that has a pointer-handling component. Elements under a FadeGroup
// with blocksInput off are skipped. Press, drag, release and click each go to the first object up
// the hierarchy from the hit whose enabled component handles that kind; drags and the release of
// a pointer go to the objects found at its press, and a click needs the release to hit the same
// click handler. An open Dropdown takes every press first.
#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/ui/UiLayout.h"

namespace Engine {

class World;
class UiRect;
class Canvas;
class Dropdown;

struct UiHit {
    UiRect* rect = nullptr;
    Canvas* canvas = nullptr;
};

class EventSystem {
public:
    /// The event system of this World (nullptr until a Canvas of it is enabled).
    static EventSystem* For(World& world);
    static EventSystem* Current();

    /// Every element under the point, topmost first (lays out first).
    std::vector<UiHit> RaycastAll(Vec2 screen);
    /// The topmost element under the point, or an empty hit.
    UiHit Raycast(Vec2 screen);
    /// Rebuilds the list of hit-testable elements from the current layout.
    void RebuildHitList();
    /// The topmost hit in the list of the last RebuildHitList (no layout, no allocation).
    UiHit RaycastCached(Vec2 screen) const;
    size_t hitListSize() const { return entries_.size(); }

    /// Sends one pointer event as if it came from Input (tests may call it directly).
    void Dispatch(const PointerEvent& event);
    /// Whether the pointer is held and its press hit a UI element.
    bool IsPointerOverUi(int pointerId) const;
    /// Lays out every root canvas, what changed only (stage 7; also before each hit test).
    void UpdateLayout();
    const UiLayout& layout() const { return layout_; }

    // Engine-internal: canvases register while enabled; a rect or canvas that comes or goes
    // tells the layout.
    static void CanvasEnabled(Canvas& canvas);
    static void CanvasDisabled(Canvas& canvas);
    static void LayoutStructureChanged(World& world);

    EventSystem(World& world);
    ~EventSystem();

private:
    struct Entry {
        UiRect* rect;
        Canvas* canvas;
        bool affine;      // the rect's screen quad is a parallelogram: fast test
        Vec2 origin;      // screen point of the rect's bottom-left corner
        Vec2 invX, invY;  // rows of the inverse of the 2x2 of its edges (unit square test)
        const Component* camera;
    };
    struct Capture {
        int pointerId;
        ComponentRef<Component> press, drag, release, click;
        ComponentRef<Dropdown> list;  // an open dropdown took this press
        int option;                   // the option row pressed, or -1
        Vec2 pressPosition, lastPosition;
        bool overUi;
    };
    std::vector<Canvas*> RootCanvases() const;
    void CollectEntries(Canvas& canvas, std::vector<Entry>& out);
    bool HitEntry(const Entry& e, Vec2 screen) const;
    void Press(const PointerEvent& e);
    void Move(const PointerEvent& e);
    void Release(const PointerEvent& e);
    Capture* FindCapture(int id);
    Dropdown* OpenDropdown() const;

    World& world_;
    UiLayout layout_;
    std::vector<ComponentRef<Canvas>> canvases_;
    std::vector<Canvas*> roots_;  // the enabled root canvases, as of the hierarchy's version below
    uint64_t rootsVersion_ = 0;
    bool rootsKnown_ = false;
    std::vector<Entry> entries_;
    std::vector<Capture> captures_;
    void DispatchFrame();
    int pointerHook_ = 0, pausedHook_ = 0, layoutHook_ = 0;
    unsigned long long dispatchedSerial_ = 0;
};

}  // namespace Engine
