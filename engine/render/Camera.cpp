#include "engine/render/Camera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderCodecs.h"
#include "engine/render/backend/RenderSystem.h"

namespace Engine {

Camera* Camera::Main() {
    World* w = World::Current();
    if (!w) return nullptr;
    // With several matches, the first in FindAll's order wins.
    for (Camera* c : w->FindAll<Camera>(Include::ActiveOnly))
        if (c->isActiveAndEnabled() && c->object().CompareTag("MainCamera")) return c;
    return nullptr;
}

void Camera::Render() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->RenderCamera(*this);
}

float Camera::aspect() const {
    if (targetTexture)
        return static_cast<float>(targetTexture->width()) / static_cast<float>(targetTexture->height());
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

ViewDesc Camera::View() const {
    ViewDesc v;
    v.position = transform().position();
    v.rotation = transform().rotation();
    v.fieldOfView = fieldOfView;
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.clearColor = clearColor;
    v.target = targetTexture;
    return v;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const ViewDesc v = View();
    const glm::vec4 eye = ViewMatrix(v) * glm::vec4(world, 1.f);
    const glm::vec4 clip = ProjectionMatrix(v, aspect()) * eye;
    // A point level with the camera has a w near zero; the small substitute avoids dividing by it.
    const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    const float width =
        targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Screen::width());
    const float height =
        targetTexture ? static_cast<float>(targetTexture->height()) : static_cast<float>(Screen::height());
    // Maps -1..1 to pixels: clip.x / w = 0.5 on a target 800 wide gives (0.25 + 0.5) * 800 = 600.
    // The returned z is eye depth, which ScreenToWorldPoint expects back.
    return {(clip.x / w * 0.5f + 0.5f) * width, (clip.y / w * 0.5f + 0.5f) * height, eye.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const ViewDesc v = View();
    const float width =
        targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Screen::width());
    const float height =
        targetTexture ? static_cast<float>(targetTexture->height()) : static_cast<float>(Screen::height());
    // The reverse mapping: pixel 600 of 800 becomes 0.5.
    const glm::vec2 ndc{screen.x / width * 2.f - 1.f, screen.y / height * 2.f - 1.f};
    // Point on the view ray at eye depth z: undo the projection's x/y scale.
    const glm::mat4 proj = ProjectionMatrix(v, aspect());
    // Perspective division shrank x and y by depth, so they are multiplied by it again. At z = 0
    // every pixel gives the camera's own position.
    const glm::vec3 eye{ndc.x * screen.z / proj[0][0], ndc.y * screen.z / proj[1][1], screen.z};
    return glm::vec3(glm::inverse(ViewMatrix(v)) * glm::vec4(eye, 1.f));
}

void Camera::Describe(ClassBuilder<Camera>& c) {
    c.Field("fieldOfView", &Camera::fieldOfView);
    c.Field("nearClip", &Camera::nearClip);
    c.Field("farClip", &Camera::farClip);
    c.Field("clearColor", &Camera::clearColor);
    c.Field("depth", &Camera::depth);
    c.Field("targetTexture", &Camera::targetTexture);
    c.Method("Render", &Camera::Render);
}

}  // namespace Engine
