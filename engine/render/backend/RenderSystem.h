#pragma once
// RenderSystem: draws a World each frame through the GL Renderer, at the end of frame stage 7
// (after UI layout), also while the world is paused. Order of one frame: cameras with a target
// texture, then screen cameras, each by `depth` (at the RenderScale of the frame, stretched to the
// screen); then UI drawers by order, at the screen's full size; then a requested screenshot.
// Exists only in window mode: without one, Camera::Render() does nothing.
// Must not be created without a current GL context, nor used off the main thread.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/backend/Renderer.h"
#include "engine/render/backend/UiPainter.h"

namespace Engine {

class Camera;

class RenderSystem {
public:
    /// Draws UI over the cameras' pictures; `w`/`h` is the screen in pixels.
    using UiDrawer = std::function<void(Renderer& renderer, int w, int h)>;

    RenderSystem(World& world, Renderer& renderer);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// The system that draws the current World (nullptr without a window).
    static RenderSystem* Current();
    Renderer& renderer() { return renderer_; }

    /// The whole picture of this frame (what the frame hook runs).
    void RenderFrame();
    /// One camera into its target texture, or onto the screen.
    void RenderCamera(const Camera& camera);
    void AddUiDrawer(int order, UiDrawer drawer);

    /// Saves the next finished frame as a PNG. The path must end in ".png" and may not climb out
    /// of its folder with ".."; otherwise the request is refused with an error line. A relative
    /// path (an input script's) is written below the working folder and never through a
    /// symbolic link; an absolute one (engine code, tests) is written as given.
    bool RequestScreenshot(const std::string& path);
    /// The screen as drawn by the last RenderFrame (read back on demand).
    Bitmap CaptureScreen();
    long long framesRendered() const { return frames_; }
    /// Off: frames are stepped without drawing (the last picture stays on screen), for a page's
    /// tests stepping many frames at once. On by default.
    void SetDrawing(bool drawing) { drawing_ = drawing; }

private:
    void Gather();
    World& world_;
    Renderer& renderer_;
    World::HookId hook_ = 0;
    std::vector<std::pair<int, UiDrawer>> drawers_;
    std::vector<std::string> screenshots_;
    std::vector<DrawItem> items_;
    std::vector<StreakDraw> streaks_;
    std::vector<LightItem> lights_;
    SceneLook look_;
    long long frames_ = 0;
    bool inFrame_ = false;
    bool drawing_ = true;
    UiPainter ui_;
};

}  // namespace Engine
