#include "engine/ui/Canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/ui/ComponentKind.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRect.h"

namespace Engine {

template <>
struct EnumNames<CanvasRenderMode> {
    static constexpr std::pair<const char*, CanvasRenderMode> values[] = {
        {"overlay", CanvasRenderMode::Overlay},
        {"camera", CanvasRenderMode::Camera},
        {"world", CanvasRenderMode::World},
    };
};

template <>
struct Codec<CameraRef> {
    static void Read(const Json& j, CameraRef& v, ReadContext& ctx, const JsonPath& path) {
        std::string id, type;
        if (!ReadRefId(j, ctx, path, id, type)) return;
        ctx.Defer([&v, id, type, path, &ctx] {
            SceneObject* o = ctx.findObject ? ctx.findObject(id) : nullptr;
            if (!o) return ctx.Fail(path, "dangling reference: no object with id '" + id + "'");
            Component* c = o->GetComponentByName(type.empty() ? "Camera" : type);
            if (!c)
                return ctx.Fail(path, "dangling reference: object '" + id + "' has no " +
                                          (type.empty() ? "Camera" : type));
            v.ref = c;
        });
    }
    static Json Write(const CameraRef& v) { return Codec<ComponentRef<Component>>::Write(v.ref); }
    static Json Schema() {
        return ReferenceSchema([](const Component& c) { return c.ClassName() == "Camera"; },
                               "an object's Camera");
    }
};

void Canvas::Describe(ClassBuilder<Canvas>& c) {
    c.Field("renderMode", &Canvas::renderMode);
    c.Field("camera", &Canvas::camera);
    c.Field("sortOrder", &Canvas::sortOrder);
    c.Field("referenceResolution", &Canvas::referenceResolution);
    c.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    c.Field("planeDistance", &Canvas::planeDistance);
    c.Field("ignoreSafeArea", &Canvas::ignoreSafeArea);
}

namespace {
// The result is x, y, width, height in pixels. A camera canvas whose camera gives no view falls
// through to the whole screen, not the safe area.
Vec4 ScreenArea(const Canvas& canvas) {
    CameraView v;
    if (canvas.renderMode == CanvasRenderMode::Camera && canvas.camera.get() &&
        GetCameraView(*canvas.camera.get(), v))
        return v.viewport;
    if (canvas.renderMode == CanvasRenderMode::Overlay && !canvas.ignoreSafeArea) {
        ScreenRect safe = Screen::safeArea();
        return {safe.x, safe.y, safe.width, safe.height};
    }
    return {0.f, 0.f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}
}  // namespace

float Canvas::scaleFactor() const {
    if (!isRootCanvas()) return rootCanvas().scaleFactor();
    if (renderMode == CanvasRenderMode::World) return 1.f;
    Vec4 area = ScreenArea(*this);
    Scaler& s = scaler_;
    // Exact comparison is enough, since the cached values are plain copies of the inputs. Any new
    // setting that affects the scale must be added to this test, or a stale scale is returned.
    if (area == s.area && referenceResolution == s.reference && matchWidthOrHeight == s.match) return s.scale;
    s.area = area;
    s.reference = referenceResolution;
    s.match = matchWidthOrHeight;
    // A zero or negative reference side has no usable logarithm, so the scale falls back to 1.
    if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) {
        s.scale = 1.f;
    } else {
        float logW = std::log2(area.z / referenceResolution.x);
        float logH = std::log2(area.w / referenceResolution.y);
        float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
        // Blending logarithms gives a geometric mean: a 3840x1080 area with reference 1920x1080
        // and match 0.5 has logW 1 and logH 0, so the scale is 2^0.5, about 1.41, and size() is
        // about 2715x764.
        s.scale = std::exp2(logW + (logH - logW) * m);
    }
    return s.scale;
}

Vec2 Canvas::size() const {
    if (!isRootCanvas()) return rootCanvas().size();
    if (renderMode == CanvasRenderMode::World) {
        if (auto* r = object().GetComponent<UiRect>()) return r->sizeDelta();
        return referenceResolution;
    }
    Vec4 area = ScreenArea(*this);
    return Vec2{area.z, area.w} / scaleFactor();
}

Component* Canvas::worldCamera() const {
    const Canvas& root = rootCanvas();
    return root.renderMode == CanvasRenderMode::Camera ? root.camera.get() : nullptr;
}

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (UiKind::First<Canvas>(p->object(), UiKind::kCanvas)) return false;
    return true;
}

const Canvas& Canvas::rootCanvas() const {
    const Canvas* root = this;
    // The walk goes on to the top instead of stopping at the first hit, so the outermost canvas
    // wins; FindFor returns the nearest.
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (auto* c = UiKind::First<Canvas>(p->object(), UiKind::kCanvas)) root = c;
    return *root;
}

namespace {
// Where a canvas stands in scene search order: its scene's rank, then the sibling index of each
// object from the root down, then its place among the object's components.
std::vector<int> SearchOrderKey(const Canvas& canvas, const std::vector<Scene*>& scenes) {
    std::vector<int> key;
    const World& world = canvas.world();
    const Scene* scene = &canvas.object().scene();
    int rank = INT_MAX;  // the persistent scene comes last
    if (scene == &world.activeScene()) {
        rank = 0;
    } else if (scene != &world.persistentScene()) {
        auto it = std::find(scenes.begin(), scenes.end(), scene);
        // Adding 1 keeps rank 0 for the active scene alone.
        rank = 1 + static_cast<int>(it - scenes.begin());
    }
    key.push_back(rank);
    size_t depth = key.size();
    // Each ancestor is inserted right after the rank, pushing deeper ones back, so indices read
    // from the root down. The third component on child 1 of root object 3 in the active scene gets
    // the key 0, 3, 1, 2.
    for (const Transform* t = &canvas.transform(); t; t = t->parent())
        key.insert(key.begin() + static_cast<std::ptrdiff_t>(depth), t->GetSiblingIndex());
    int index = 0;
    for (auto& c : canvas.object().components()) {
        if (c.get() == &canvas) break;
        ++index;
    }
    key.push_back(index);
    return key;
}
}  // namespace

void Canvas::SortForDrawing(std::vector<Canvas*>& roots) {
    if (roots.size() < 2) return;
    std::vector<Scene*> scenes = roots.front()->world().scenes();
    std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
    keyed.reserve(roots.size());
    for (Canvas* c : roots) {
        std::vector<int> key = SearchOrderKey(*c, scenes);
        // Keys compare element by element, so sortOrder in front outweighs every tie-breaker: 0,
        // 0, 5, 0 draws before 1, 0, 2, 0.
        key.insert(key.begin(), c->sortOrder);
        keyed.emplace_back(std::move(key), c);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < roots.size(); ++i)
        roots[i] = keyed[i].second;
}

void Canvas::UpdatePlacement() {
    if (renderMode == CanvasRenderMode::World || !isRootCanvas()) return;
    float scale = scaleFactor();
    Vec4 area = ScreenArea(*this);
    CameraView v;
    Component* cam = worldCamera();
    if (cam && GetCameraView(*cam, v)) {
        const Transform& ct = cam->transform();
        float d = planeDistance;
        // This is the world height of one pixel at distance d: with d 100, a 60 degree view and an
        // area 1080 pixels high, 115.47 / 1080 is about 0.107. Multiplied by the scale, it makes a
        // canvas unit cover as many pixels as in overlay mode.
        float pixel = 2.f * d * std::tan(v.fieldOfView * 0.5f * Math::kDeg2Rad) / area.w;
        transform().SetPositionAndRotation(ct.position() + ct.forward() * d, ct.rotation());
        transform().SetLocalScale(Vec3{scale * pixel});
        return;
    }
    // With no camera view, world units stand for pixels and the canvas is centred on its area:
    // 1920x1080 at the origin puts it at (960, 540).
    transform().SetLocalPosition({area.x + area.z * 0.5f, area.y + area.w * 0.5f, 0.f});
    transform().SetLocalRotation(Math::kIdentity);
    transform().SetLocalScale(Vec3{scale});
}

Canvas* Canvas::FindFor(const SceneObject& object) {
    return object.GetComponentInParent<Canvas>();
}

void Canvas::onEnabled() {
    EventSystem::CanvasEnabled(*this);
}
void Canvas::onDisabled() {
    EventSystem::CanvasDisabled(*this);
}
void Canvas::onDestroyed() {
    EventSystem::LayoutStructureChanged(world());
}

}  // namespace Engine
