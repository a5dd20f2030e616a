#pragma once
// Camera: a view of the scene. Every frame, enabled cameras on active objects draw in `depth`
// order (lowest first): those with a target texture into it, the others onto the screen.
// `Render()` draws this camera once, now, even when it is disabled (a security monitor's still).
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/View.h"

namespace Engine {

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.f;
    Color clearColor{0.02f, 0.02f, 0.03f, 1.f};
    float depth = 0.f;
    RenderTexture* targetTexture = nullptr;

    /// The first enabled Camera on an active object tagged "MainCamera", or nullptr.
    static Camera* Main();

    void SetTargetTexture(RenderTexture* texture) { targetTexture = texture; }
    /// Draws this camera once into its target (or the screen) at once; nothing without a window.
    void Render();

    /// Width / height of what this camera draws into.
    float aspect() const;
    ViewDesc View() const;
    /// A world point to screen pixels (origin bottom-left) and its distance along the view (z).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    /// Screen pixels at distance z in front of the camera to a world point.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

    static void Describe(ClassBuilder<Camera>& c);
};

}  // namespace Engine
