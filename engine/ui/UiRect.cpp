#include "engine/ui/UiRect.h"

#include <cstring>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentKind.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiCamera.h"

namespace Engine {

void UiRect::Describe(ClassBuilder<UiRect>& c) {
    c.Field("anchorMin", &UiRect::anchorMin_);
    c.Field("anchorMax", &UiRect::anchorMax_);
    c.Field("pivot", &UiRect::pivot_);
    c.Field("anchoredPosition", &UiRect::anchoredPosition_);
    c.Field("sizeDelta", &UiRect::sizeDelta_);
}

namespace {
// A canvas that places itself (overlay or camera) drives the rect on its own object.
Canvas* DrivingCanvas(const SceneObject& o) {
    Canvas* c = UiKind::First<Canvas>(o, UiKind::kCanvas);
    return c && c->renderMode != CanvasRenderMode::World && c->isRootCanvas() ? c : nullptr;
}
SceneObject* ParentObject(const SceneObject& o) {
    Transform* p = o.transform().parent();
    return p ? &p->object() : nullptr;
}
}  // namespace

// Looks at the direct parent only. Below a holder object without a rect this is nullptr, although
// ParentArea still finds an area further up.
UiRect* UiRect::parentRect() const {
    SceneObject* p = ParentObject(object());
    return p ? p->GetComponent<UiRect>() : nullptr;
}

Canvas* UiRect::canvas() const {
    return Canvas::FindFor(object());
}

// Walks up to the nearest rect or root canvas. The area comes from r->rect(), which walks up in
// turn, so it follows from the fields and canvas sizes and needs no earlier layout. With hasParent
// true, `from` ends as the object that gave the area, whose space the area is in; with hasParent
// false it is just the topmost object passed and means nothing.
UiRectArea UiRect::ParentArea(bool& hasParent, SceneObject** from) const {
    hasParent = false;
    // Objects without a rect in between (a script's holder object) pass their parent's area on.
    for (SceneObject* p = ParentObject(object()); p; p = ParentObject(*p)) {
        if (from) *from = p;
        if (auto* r = UiKind::First<UiRect>(*p, UiKind::kRect)) {
            hasParent = true;
            return r->rect();
        }
        // A nested canvas without a rect is a holder too.
        if (auto* c = UiKind::First<Canvas>(*p, UiKind::kCanvas); c && c->isRootCanvas()) {
            hasParent = true;
            Vec2 s = c->size();
            // Centred on the canvas's origin: a size of 800 x 600 gives a minimum of (-400, -300).
            return {-0.5f * s, s};
        }
    }
    return {};
}

// The object passed in has no area to hand down, so each rect found starts over with
// ApplyLayoutTree, which looks up its own area and allows for the holders in between.
void UiRect::LayoutChildrenOf(SceneObject& o) {
    Transform& t = o.transform();
    for (int i = 0, n = t.childCount(); i < n; ++i) {
        SceneObject& child = t.GetChild(i)->object();
        if (auto* r = UiKind::First<UiRect>(child, UiKind::kRect))
            r->ApplyLayoutTree();
        else
            LayoutChildrenOf(child);
    }
}

UiRectArea UiRect::AreaIn(const UiRectArea* parent) const {
    Vec2 size = parent ? parent->size * (anchorMax_ - anchorMin_) + sizeDelta_ : sizeDelta_;
    return {-pivot_ * size, size};
}

UiRectArea UiRect::rect() {
    if (Canvas* c = DrivingCanvas(object())) {
        Vec2 size = c->size();
        return {-pivot_ * size, size};
    }
    bool hasParent;
    UiRectArea parent = ParentArea(hasParent);
    return AreaIn(hasParent ? &parent : nullptr);
}

void UiRect::LayoutTreeIn(const UiRectArea* parent) {
    if (auto* c = UiKind::First<Canvas>(object(), UiKind::kCanvas); c && c->isRootCanvas()) {
        // A root canvas places itself; a world canvas is placed by hand.
        c->UpdatePlacement();
        laidOut_ = rect();
    } else {
        Vec2 pos = anchoredPosition_;
        if (parent) {
            Vec2 lo = parent->min + anchorMin_ * parent->size;
            Vec2 hi = parent->min + anchorMax_ * parent->size;
            pos += lo + (hi - lo) * pivot_;
        }
        Vec3 local = transform().localPosition();
        transform().SetLocalPosition({pos.x, pos.y, local.z});
        laidOut_ = AreaIn(parent);
    }
    LayoutChildren();
}

// Needs laidOut_ to be up to date, as the children are positioned in it.
void UiRect::LayoutChildren() {
    Transform& t = transform();
    for (int i = 0, n = t.childCount(); i < n; ++i) {
        SceneObject& child = t.GetChild(i)->object();
        if (auto* r = UiKind::First<UiRect>(child, UiKind::kRect))
            r->LayoutTreeIn(&laidOut_);
        else
            LayoutChildrenOf(child);
    }
}

// The matrix of `t` is included without a check, so `t` must not be the ancestor itself;
// ApplyLayout tests for that before calling. If the ancestor is not above `t`, the product runs up
// to the root.
Mat4 UiRect::SpaceBetween(const Transform& t, const SceneObject& ancestor) {
    auto local = [](const Transform& x) {  // translate * rotate * scale, without the products
        Mat4 m = glm::mat4_cast(x.localRotation());
        // Scaling the columns of the rotation equals multiplying by a scale matrix on the right.
        m[0] *= x.localScale().x;
        m[1] *= x.localScale().y;
        m[2] *= x.localScale().z;
        m[3] = Vec4(x.localPosition(), 1.f);
        return m;
    };
    Mat4 m = local(t);
    for (Transform* p = t.parent(); p && &p->object() != &ancestor; p = p->parent())
        m = local(*p) * m;
    return m;
}

void UiRect::Place(const UiRectArea* parent, const Mat4* through) {
    Vec2 pos = anchoredPosition_;
    if (parent) {
        Vec2 lo = parent->min + anchorMin_ * parent->size;
        Vec2 hi = parent->min + anchorMax_ * parent->size;
        pos += lo + (hi - lo) * pivot_;
    }
    // Placed in the area's space, then expressed in the direct parent's.
    if (through) pos = Vec2{glm::inverse(*through) * Vec4(pos.x, pos.y, 0.f, 1.f)};
    Vec3 local = transform().localPosition();
    transform().SetLocalPosition({pos.x, pos.y, local.z});
    laidOut_ = AreaIn(parent);
}

bool UiRect::LayOutIn(const UiRectArea& parent, const Mat4* through) {
    Inputs now{anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_, parent};
    Transform& t = transform();
    const Vec3& local = t.localPosition();
    // Bit for bit: a NaN field compares equal to itself and is not laid out again every frame.
    static_assert(sizeof(Inputs) == 14 * sizeof(float), "no padding in the compared bytes");
    // Most rects lie straight in their parent's: no space to build or compare for them.
    const bool sameSpace = through ? std::memcmp(through, &through_, sizeof through_) == 0 : throughIdentity_;
    if (placedOnce_ && sameSpace && local.x == placed_.x && local.y == placed_.y &&
        std::memcmp(&now, &inputs_, sizeof now) == 0)
        return false;
    Place(&parent, through);
    inputs_ = now;
    through_ = through ? *through : Mat4(1.f);
    throughIdentity_ = through_ == Mat4(1.f);
    placed_ = Vec2{t.localPosition()};
    placedOnce_ = true;
    return true;
}

void UiRect::LayOutAsCanvas() {
    laidOut_ = rect();
}

void UiRect::NoteChange() {
    if (handle().generation)
        world().NoteWatchedChange();  // made in code, not yet on an object: nothing laid out
}

void UiRect::onEnabled() {
    EventSystem::LayoutStructureChanged(world());
}
void UiRect::onDisabled() {
    EventSystem::LayoutStructureChanged(world());
}
void UiRect::onDestroyed() {
    EventSystem::LayoutStructureChanged(world());
}

void UiRect::ApplyLayout() {
    if (auto* c = UiKind::First<Canvas>(object(), UiKind::kCanvas); c && c->isRootCanvas()) {
        c->UpdatePlacement();
        laidOut_ = rect();
        return;
    }
    bool hasParent;
    SceneObject* from = nullptr;
    UiRectArea parent = ParentArea(hasParent, &from);
    // An area from further up than the direct parent means that holders lie between, and their
    // transforms must be taken out of the position.
    if (Transform* direct = transform().parent(); hasParent && &direct->object() != from) {
        Mat4 through = SpaceBetween(*direct, *from);
        Place(&parent, &through);
    } else {
        Place(hasParent ? &parent : nullptr, nullptr);
    }
}

// Goes from the top down, because the world position of this rect depends on every transform above
// it. The array has room for 64 objects including this one; it fills from this rect upward, so in
// a deeper tree the topmost objects are the ones not laid out.
void UiRect::ApplyLayoutChain() {
    SceneObject* chain[64];
    int n = 0;
    for (SceneObject* o = &object(); o && n < 64; o = ParentObject(*o))
        chain[n++] = o;
    for (int i = n - 1; i >= 0; --i) {
        if (auto* r = chain[i]->GetComponent<UiRect>())
            r->ApplyLayout();
        else if (auto* c = chain[i]->GetComponent<Canvas>())
            c->UpdatePlacement();
    }
}

void UiRect::ApplyLayoutTree() {
    ApplyLayout();
    LayoutChildren();
}

Vec3 UiRect::position() {
    ApplyLayoutChain();
    return transform().position();
}

void UiRect::SetPosition(const Vec3& world) {
    ApplyLayoutChain();
    Transform* parent = transform().parent();
    Vec3 local = parent ? parent->InverseTransformPoint(world) : world;
    Vec2 current{transform().localPosition()};
    // The anchor reference point is what layout adds to the anchored position.
    Set(anchoredPosition_, anchoredPosition_ + (Vec2{local} - current));
    transform().SetLocalPosition(local);
}

std::array<Vec3, 4> UiRect::GetWorldCorners() {
    std::array<Vec3, 4> out;
    GetWorldCorners(out.data());
    return out;
}

void UiRect::GetWorldCorners(Vec3 out[4]) {
    // Must come before localToWorld, which reads the transforms that this call brings up to date.
    ApplyLayoutChain();
    UiRectArea a = rect();
    Vec2 lo = a.min, hi = a.max();
    Mat4 m = transform().localToWorld();
    out[0] = Vec3(m * Vec4(lo.x, lo.y, 0.f, 1.f));
    out[1] = Vec3(m * Vec4(lo.x, hi.y, 0.f, 1.f));
    out[2] = Vec3(m * Vec4(hi.x, hi.y, 0.f, 1.f));
    out[3] = Vec3(m * Vec4(hi.x, lo.y, 0.f, 1.f));
}

// Meets the ray with the plane through the pivot. The sign of the normal cancels in t, so the rect
// can be hit from either side. A ray nearly parallel to the plane, or a plane behind the ray's
// origin, returns false and leaves `world` unwritten.
bool ScreenPointToWorldPointInRectangle(UiRect& rect, Vec2 screen, const Component* camera, Vec3& world) {
    Vec3 origin, dir;
    ScreenPointToRay(camera, screen, origin, dir);
    Vec3 p0 = rect.position();
    Vec3 n = rect.transform().rotation() * Math::kForward;
    float denom = glm::dot(dir, n);
    if (std::abs(denom) < 1e-8f) return false;
    float t = glm::dot(p0 - origin, n) / denom;
    if (t < 0.f) return false;
    world = origin + dir * t;
    return true;
}

bool ScreenPointToLocalPointInRectangle(UiRect& rect, Vec2 screen, const Component* camera, Vec2& local) {
    Vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
    local = Vec2{rect.transform().InverseTransformPoint(world)};
    return true;
}

Vec3 WorldToScreenPoint(const Component* camera, const Vec3& world) {
    return WorldToScreen(camera, world);
}

bool RectangleContainsScreenPoint(UiRect& rect, Vec2 screen, const Component* camera) {
    Vec2 local;
    // The order matters: `local` is set only when the ray hits. Points on the edges count as
    // inside.
    return ScreenPointToLocalPointInRectangle(rect, screen, camera, local) && rect.rect().Contains(local);
}

}  // namespace Engine
