#pragma once
// What the UI needs from a camera to convert between screen and world points. The render module's
// Camera is a plain Component to the UI: a provider turns it into a view. The default provider
// reads the camera object's transform and its registered fields "fieldOfView" (60), "nearClip"
// (0.3) and "farClip" (1000), with the full screen as viewport; the renderer may install its own.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

struct CameraView {
    Mat4 view{1.f};
    Mat4 projection{1.f};
    Vec4 viewport{0.f};  // x, y, width, height in screen pixels
    float fieldOfView = 60.f;
};

using CameraViewProvider = std::function<bool(const Component& camera, CameraView& out)>;

/// Replaces the provider (nullptr restores the default).
void SetCameraViewProvider(CameraViewProvider provider);
/// The camera's view; false when it has none (then callers fall back to overlay space).
bool GetCameraView(const Component& camera, CameraView& out);

/// World point -> screen pixels; z is the depth along the camera's forward (overlay: z kept).
Vec3 WorldToScreen(const Component* camera, const Vec3& world);
/// A ray from the camera through a screen point (overlay: straight along +z from z = -1e6).
void ScreenPointToRay(const Component* camera, Vec2 screen, Vec3& origin, Vec3& direction);

}  // namespace Engine
