/*
 * Converts points between world and screen space through a camera's view. Both conversions ask
 * GetCameraView(), which uses the installed provider or else a default built from the transform
 * and reflected fields. Without a camera or a view, screen and world coordinates are treated as
 * one space.
 */
#include "engine/ui/UiCamera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/input/Screen.h"

namespace Engine {
namespace {

CameraViewProvider& Provider() {
    static CameraViewProvider p;
    return p;
}

// Goes through reflection and JSON, so the camera's type need not be known here; a missing or
// non-numeric field gives the fallback.
float ReadFloatField(const Component& c, const char* name, float fallback) {
    const ClassInfo* info = c.classInfo();
    const FieldInfo* f = info ? info->FindField(name) : nullptr;
    if (!f || !f->write) return fallback;
    Json j = f->write(c);
    return j.is_number() ? j.get<float>() : fallback;
}

bool DefaultView(const Component& camera, CameraView& out) {
    const Transform& t = camera.transform();
    // Scale is left out, so a scaled camera object does not distort the view.
    Mat4 world = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    out.view = glm::inverse(world);
    out.viewport = {0.f, 0.f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    out.fieldOfView = ReadFloatField(camera, "fieldOfView", 60.f);
    float nearClip = ReadFloatField(camera, "nearClip", 0.3f);
    float farClip = ReadFloatField(camera, "farClip", 1000.f);
    out.projection = glm::perspectiveLH_NO(out.fieldOfView * Math::kDeg2Rad, out.viewport.z / out.viewport.w,
                                           nearClip, farClip);
    return true;
}

}  // namespace

void SetCameraViewProvider(CameraViewProvider provider) {
    Provider() = std::move(provider);
}

bool GetCameraView(const Component& camera, CameraView& out) {
    // An installed provider's false is final; the default view is not tried after it.
    if (Provider()) return Provider()(camera, out);
    return DefaultView(camera, out);
}

Vec3 WorldToScreen(const Component* camera, const Vec3& world) {
    CameraView v;
    if (!camera || !GetCameraView(*camera, v)) return world;
    Vec4 eye = v.view * Vec4(world, 1.f);
    Vec4 clip = v.projection * eye;
    // A point in the camera's own plane cannot be divided through, so it gets position 0, 0.
    if (clip.w == 0.f) return {0.f, 0.f, eye.z};
    Vec2 ndc = Vec2(clip) / clip.w;
    // With a viewport 800 wide at x 0, ndc.x 0.5 gives 0.75 * 800 = 600.
    return {v.viewport.x + (ndc.x * 0.5f + 0.5f) * v.viewport.z,
            v.viewport.y + (ndc.y * 0.5f + 0.5f) * v.viewport.w, eye.z};
}

void ScreenPointToRay(const Component* camera, Vec2 screen, Vec3& origin, Vec3& direction) {
    CameraView v;
    if (!camera || !GetCameraView(*camera, v)) {
        origin = {screen.x, screen.y, -1e6f};
        direction = {0.f, 0.f, 1.f};
        return;
    }
    Vec2 ndc{(screen.x - v.viewport.x) / v.viewport.z * 2.f - 1.f,
             (screen.y - v.viewport.y) / v.viewport.w * 2.f - 1.f};
    Mat4 inv = glm::inverse(v.projection * v.view);
    // The same screen point on the near (-1) and far (1) planes; the depth range matches the
    // default projection. The ray starts on the near plane, not at the camera.
    Vec4 a = inv * Vec4(ndc, -1.f, 1.f);
    Vec4 b = inv * Vec4(ndc, 1.f, 1.f);
    origin = Vec3(a) / a.w;
    direction = glm::normalize(Vec3(b) / b.w - origin);
}

}  // namespace Engine
