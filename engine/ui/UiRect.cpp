#include "engine/ui/UiRect.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiCamera.h"

namespace Engine {

void UiRect::Describe(ClassBuilder<UiRect>& c) {
    c.Field("anchorMin", &UiRect::anchorMin);
    c.Field("anchorMax", &UiRect::anchorMax);
    c.Field("pivot", &UiRect::pivot);
    c.Field("anchoredPosition", &UiRect::anchoredPosition);
    c.Field("sizeDelta", &UiRect::sizeDelta);
}

namespace {
// A canvas that places itself (overlay or camera) drives the rect on its own object.
Canvas* DrivingCanvas(const SceneObject& o) {
    Canvas* c = o.GetComponent<Canvas>();
    return c && c->renderMode != CanvasRenderMode::World && c->isRootCanvas() ? c : nullptr;
}
SceneObject* ParentObject(const SceneObject& o) {
    Transform* p = o.transform().parent();
    return p ? &p->object() : nullptr;
}
}  // namespace

UiRect* UiRect::parentRect() const {
    SceneObject* p = ParentObject(object());
    return p ? p->GetComponent<UiRect>() : nullptr;
}

Canvas* UiRect::canvas() const {
    return Canvas::FindFor(object());
}

UiRectArea UiRect::ParentArea(bool& hasParent) const {
    hasParent = false;
    SceneObject* p = ParentObject(object());
    if (!p) return {};
    if (auto* r = p->GetComponent<UiRect>()) {
        hasParent = true;
        return r->rect();
    }
    if (auto* c = p->GetComponent<Canvas>()) {
        hasParent = true;
        Vec2 s = c->size();
        return {-0.5f * s, s};
    }
    return {};
}

UiRectArea UiRect::rect() {
    Vec2 size;
    if (Canvas* c = DrivingCanvas(object())) {
        size = c->size();
    } else {
        bool hasParent;
        UiRectArea parent = ParentArea(hasParent);
        size = hasParent ? parent.size * (anchorMax - anchorMin) + sizeDelta : sizeDelta;
    }
    return {-pivot * size, size};
}

void UiRect::ApplyLayout() {
    if (Canvas* c = DrivingCanvas(object())) {
        c->UpdatePlacement();
        return;
    }
    if (auto* c = object().GetComponent<Canvas>(); c && c->isRootCanvas())
        return;  // world canvas: placed by hand
    bool hasParent;
    UiRectArea parent = ParentArea(hasParent);
    Vec2 pos = anchoredPosition;
    if (hasParent) {
        Vec2 lo = parent.min + anchorMin * parent.size;
        Vec2 hi = parent.min + anchorMax * parent.size;
        pos += lo + (hi - lo) * pivot;
    }
    Vec3 local = transform().localPosition();
    transform().SetLocalPosition({pos.x, pos.y, local.z});
}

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
    for (int i = 0; i < transform().childCount(); ++i) {
        SceneObject& child = transform().GetChild(i)->object();
        if (auto* r = child.GetComponent<UiRect>()) r->ApplyLayoutTree();
    }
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
    anchoredPosition += Vec2{local} - current;
    transform().SetLocalPosition(local);
}

std::array<Vec3, 4> UiRect::GetWorldCorners() {
    std::array<Vec3, 4> out;
    GetWorldCorners(out.data());
    return out;
}

void UiRect::GetWorldCorners(Vec3 out[4]) {
    ApplyLayoutChain();
    UiRectArea a = rect();
    Vec2 lo = a.min, hi = a.max();
    const Transform& t = transform();
    out[0] = t.TransformPoint({lo.x, lo.y, 0.f});
    out[1] = t.TransformPoint({lo.x, hi.y, 0.f});
    out[2] = t.TransformPoint({hi.x, hi.y, 0.f});
    out[3] = t.TransformPoint({hi.x, lo.y, 0.f});
}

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
    return ScreenPointToLocalPointInRectangle(rect, screen, camera, local) && rect.rect().Contains(local);
}

}  // namespace Engine

BREVMOOR_COMPONENT(Engine::UiRect);
