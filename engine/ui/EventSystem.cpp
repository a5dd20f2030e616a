#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentKind.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRect.h"

namespace Engine {
namespace {

/// The first enabled component implementing H on the object or above it.
template <class H>
Component* FindHandler(SceneObject* o) {
    // Goes upward from the nearest object. A disabled handler does not end the search, so an
    // ancestor can take the event instead.
    for (; o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
        for (auto& c : o->components())
            if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return c.get();
    return nullptr;
}

// Checked again right before a call, because a component captured at the press may have been
// disabled since; the event is then dropped.
template <class H>
H* Live(const ComponentRef<Component>& ref) {
    Component* c = ref.get();
    return c && c->isActiveAndEnabled() ? dynamic_cast<H*>(c) : nullptr;
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world), layout_(world) {
    pointerHook_ = world.AddStageHook(
        FrameStage::PointerDispatch, [this] { DispatchFrame(); }, StageOrder::kPointerDispatch, true);
    // A paused World skips stage 3, but an overlay shown during the pause (an interstitial's close
    // button) still needs its taps: dispatch later in the same frame then.
    pausedHook_ = world.AddStageHook(
        FrameStage::BeforeMainQueue,
        [this] {
            if (world_.paused()) DispatchFrame();
        },
        StageOrder::kPausedPointerDispatch, true);
    layoutHook_ = world.AddStageHook(
        FrameStage::Late, [this] { UpdateLayout(); }, StageOrder::kUiLayout, true);
}

void EventSystem::DispatchFrame() {
    // Both hooks can fire in one frame: a handler that pauses the World during the first dispatch
    // makes the second hook's paused test true. The serial keeps those events from being delivered
    // twice.
    if (dispatchedSerial_ == Input::frameSerial()) return;
    dispatchedSerial_ = Input::frameSerial();
    auto events = Input::pointerEvents();  // a handler may feed more input
    for (auto& e : events)
        Dispatch(e);
}

EventSystem::~EventSystem() {
    // The hooks captured `this`, so they must go before the object does.
    world_.RemoveStageHook(pausedHook_);
    world_.RemoveStageHook(pointerHook_);
    world_.RemoveStageHook(layoutHook_);
}

EventSystem* EventSystem::For(World& world) {
    return world.FindContext<EventSystem>();
}

EventSystem* EventSystem::Current() {
    World* w = World::Current();
    return w ? For(*w) : nullptr;
}

void EventSystem::CanvasEnabled(Canvas& canvas) {
    EventSystem& es = canvas.world().Context<EventSystem>();
    es.canvases_.emplace_back(&canvas);
    es.rootsKnown_ = false;
    es.layout_.StructureChanged();
}

void EventSystem::LayoutStructureChanged(World& world) {
    if (EventSystem* es = For(world)) es->layout_.StructureChanged();
}

void EventSystem::CanvasDisabled(Canvas& canvas) {
    EventSystem* es = For(canvas.world());
    if (!es) return;
    es->rootsKnown_ = false;
    es->layout_.StructureChanged();
    auto& list = es->canvases_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ComponentRef<Canvas>& r) { return !r.get() || r.get() == &canvas; }),
               list.end());
}

std::vector<Canvas*> EventSystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    for (auto& ref : canvases_)
        if (Canvas* c = ref.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    return roots;
}

void EventSystem::UpdateLayout() {
    // Which canvases are enabled roots changes only with the hierarchy.
    if (rootsVersion_ != world_.hierarchyVersion() || !rootsKnown_) {
        roots_ = RootCanvases();
        rootsVersion_ = world_.hierarchyVersion();
        rootsKnown_ = true;
    }
    layout_.Update(roots_);
}

namespace {
Mat4 LocalMatrix(const Transform& t) {
    return glm::translate(Mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Mat4(1.f), t.localScale());
}
}  // namespace

void EventSystem::CollectEntries(Canvas& canvas, std::vector<Entry>& out) {
    const Component* camera =
        canvas.renderMode == CanvasRenderMode::World ? canvas.camera.get() : canvas.worldCamera();
    // The parallelogram shortcut is kept for canvases outside World mode; World entries go through
    // the full rectangle test in HitEntry.
    bool affine = canvas.renderMode != CanvasRenderMode::World;
    // Pre-order: parents before children, earlier siblings first (drawn first, so below). World
    // matrices build up on the way down; the areas are the layout pass's.
    auto visit = [&](auto& self, SceneObject& o, const Mat4& world) -> void {
        // Returning here prunes the whole subtree, not just this object.
        if (!o.activeSelf() || o.destroyed()) return;
        bool hasGraphic = false, graphicTarget = false, handler = false;
        UiRect* r = nullptr;
        // The entry is added only after this loop, so a FadeGroup that lets pointers through
        // removes the element wherever it stands among the components.
        for (auto& c : o.components()) {
            Component* comp = c.get();
            // A disabled component counts for nothing: a switched-off FadeGroup hides nobody, and
            // a switched-off Graphic leaves hasGraphic false.
            if (comp->destroyed() || !comp->enabled()) continue;
            uint8_t kind = UiKind::Of(*comp);
            if (kind & UiKind::kFadeGroup) {
                // The group and everything below it let pointers through.
                if (!static_cast<FadeGroup*>(comp)->blocksInput) return;
            } else if (kind & UiKind::kGraphic) {
                // Remembered apart from graphicTarget: an object whose graphics all have
                // raycastTarget off is not hit, even if it has a handler.
                hasGraphic = true;
                graphicTarget = graphicTarget || static_cast<Graphic*>(comp)->raycastTarget;
            } else if (kind & UiKind::kRect) {
                if (!r) r = static_cast<UiRect*>(comp);
            }
            handler = handler || (kind & UiKind::kPointerHandler);
        }
        // An element without a graphic still takes pointers when it asks for them.
        if (r && (graphicTarget || (!hasGraphic && handler))) {
            Entry e{r, &canvas, affine, {}, {}, {}, camera};
            if (affine) {
                const UiRectArea& a = r->laidOutArea();
                Vec2 lo = a.min, hi = a.max();
                // Three projected corners are enough: s0 is the bottom-left, ex the bottom edge
                // and ey the left edge, and the fourth corner follows from them.
                Vec2 s0 = Vec2(WorldToScreen(camera, Vec3(world * Vec4(lo.x, lo.y, 0.f, 1.f))));
                Vec2 ex = Vec2(WorldToScreen(camera, Vec3(world * Vec4(hi.x, lo.y, 0.f, 1.f)))) - s0;
                Vec2 ey = Vec2(WorldToScreen(camera, Vec3(world * Vec4(lo.x, hi.y, 0.f, 1.f)))) - s0;
                float det = ex.x * ey.y - ex.y * ey.x;
                // Zero means the quad has no area on screen, so the matrix has no inverse and the
                // element cannot be hit.
                if (det != 0.f) {
                    e.origin = s0;
                    // Edges (100, 0) and (0, 50) give det 5000, invX (0.01, 0) and invY (0, 0.02).
                    // A point 25 right and 10 along y from the origin then maps to u 0.25, v 0.2,
                    // inside the unit square.
                    e.invX = Vec2{ey.y, -ey.x} / det;
                    e.invY = Vec2{-ex.y, ex.x} / det;
                    out.push_back(e);
                }
            } else {
                out.push_back(e);
            }
        }
        Transform& t = o.transform();
        for (int i = 0, n = t.childCount(); i < n; ++i) {
            Transform* child = t.GetChild(i);
            self(self, child->object(), world * LocalMatrix(*child));
        }
    };
    visit(visit, canvas.object(), canvas.transform().localToWorld());
}

void EventSystem::RebuildHitList() {
    UpdateLayout();
    std::vector<Canvas*> roots = RootCanvases();
    // Topmost first: the drawing order, walked backward.
    Canvas::SortForDrawing(roots);
    entries_.clear();
    std::vector<Entry> one;
    for (auto c = roots.rbegin(); c != roots.rend(); ++c) {
        one.clear();
        CollectEntries(**c, one);
        entries_.insert(entries_.end(), one.rbegin(), one.rend());
    }
}

bool EventSystem::HitEntry(const Entry& e, Vec2 screen) const {
    if (!e.affine) return RectangleContainsScreenPoint(*e.rect, screen, e.camera);
    Vec2 d = screen - e.origin;
    float u = glm::dot(e.invX, d), v = glm::dot(e.invY, d);
    return u >= 0.f && u <= 1.f && v >= 0.f && v <= 1.f;
}

UiHit EventSystem::RaycastCached(Vec2 screen) const {
    for (const Entry& e : entries_)
        if (HitEntry(e, screen)) return {e.rect, e.canvas};
    return {};
}

std::vector<UiHit> EventSystem::RaycastAll(Vec2 screen) {
    RebuildHitList();
    std::vector<UiHit> hits;
    for (const Entry& e : entries_)
        if (HitEntry(e, screen)) hits.push_back({e.rect, e.canvas});
    return hits;
}

UiHit EventSystem::Raycast(Vec2 screen) {
    RebuildHitList();
    return RaycastCached(screen);
}

// The result points into captures_, so it is valid only until a capture is added or erased.
EventSystem::Capture* EventSystem::FindCapture(int id) {
    for (auto& c : captures_)
        if (c.pointerId == id) return &c;
    return nullptr;
}

Dropdown* EventSystem::OpenDropdown() const {
    Dropdown* d = Dropdown::CurrentlyOpen();
    // The open dropdown is shared by all Worlds, so one from another World must not take this
    // World's presses.
    return d && &d->world() == &world_ ? d : nullptr;
}

bool EventSystem::IsPointerOverUi(int pointerId) const {
    // Tells what the press hit; moving off the element does not change it.
    for (auto& c : captures_)
        if (c.pointerId == pointerId) return c.overUi;
    return false;
}

void EventSystem::Dispatch(const PointerEvent& e) {
    switch (e.phase) {
        case PointerPhase::Down:
            Press(e);
            break;
        case PointerPhase::Move:
            Move(e);
            break;
        case PointerPhase::Up:
            Release(e);
            break;
    }
}

void EventSystem::Press(const PointerEvent& e) {
    // A second press without a release first ends the old capture at its last position, so an id
    // has one capture at a time.
    if (FindCapture(e.id)) Release({e.id, PointerPhase::Up, FindCapture(e.id)->lastPosition});
    Capture cap{e.id, {}, {}, {}, {}, {}, -1, e.position, e.position, false};
    PointerEventData data{e.id, e.position, e.position, Vec2{0.f}};
    if (Dropdown* open = OpenDropdown()) {
        // An open list sits above everything: it takes the press, wherever it lands.
        cap.list = open;
        cap.option = open->OptionAtScreenPoint(e.position);
        cap.overUi = true;
        // A press outside the rows closes the list at once, but the capture is still stored so
        // that the matching release is swallowed.
        if (cap.option < 0) open->Hide();
        captures_.push_back(cap);
        return;
    }
    RebuildHitList();
    UiHit hit = RaycastCached(e.position);
    if (hit.rect) {
        SceneObject* o = &hit.rect->object();
        cap.press = FindHandler<PointerPressHandler>(o);
        cap.drag = FindHandler<PointerDragHandler>(o);
        cap.release = FindHandler<PointerReleaseHandler>(o);
        cap.click = FindHandler<PointerClickHandler>(o);
        cap.overUi = true;
    }
    // Stored before the handler runs, so IsPointerOverUi already answers for this pointer inside
    // it.
    captures_.push_back(cap);
    if (auto* h = Live<PointerPressHandler>(cap.press)) h->onPointerPress(data);
}

void EventSystem::Move(const PointerEvent& e) {
    Capture* cap = FindCapture(e.id);
    if (!cap) return;
    PointerEventData data{e.id, e.position, cap->pressPosition, e.position - cap->lastPosition};
    // Must follow the delta above, which is measured from the previous position.
    cap->lastPosition = e.position;
    ComponentRef<Component> drag = cap->drag;
    if (auto* h = Live<PointerDragHandler>(drag)) h->onPointerDrag(data);
}

void EventSystem::Release(const PointerEvent& e) {
    Capture* found = FindCapture(e.id);
    if (!found) return;
    // Copied and erased before any handler runs, since a handler may dispatch events that change
    // captures_.
    Capture cap = *found;
    captures_.erase(captures_.begin() + (found - captures_.data()));
    PointerEventData data{e.id, e.position, cap.pressPosition, e.position - cap.lastPosition};
    if (Dropdown* list = cap.list.get()) {
        // Selecting needs the release on the row that was pressed; sliding to another row leaves
        // the list open and the value unchanged.
        if (cap.option >= 0 && list->IsExpanded() && list->OptionAtScreenPoint(e.position) == cap.option) {
            // Hidden first, because SetValue runs listeners that may destroy the dropdown.
            list->Hide();
            list->SetValue(cap.option);
        }
        return;
    }
    if (auto* h = Live<PointerReleaseHandler>(cap.release)) h->onPointerRelease(data);
    if (!cap.click) return;
    // The release handler may have moved or removed elements, so the press-time list cannot be
    // reused.
    RebuildHitList();
    UiHit hit = RaycastCached(e.position);
    Component* clickNow = hit.rect ? FindHandler<PointerClickHandler>(&hit.rect->object()) : nullptr;
    // Handlers are compared, not elements: pressing a button's label and releasing on its
    // background still clicks the button.
    if (clickNow && clickNow == cap.click.get())
        if (auto* h = Live<PointerClickHandler>(cap.click)) h->onPointerClick(data);
}

}  // namespace Engine
