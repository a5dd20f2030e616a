#pragma once
// GlContext: an SDL window with a GL 3.3 core context, or a GLES 3.0 context (the phone path).
// Implements: context creation, the offscreen SDL driver when no display exists, vsync, swap,
// drawable size. Does not implement: events, fullscreen, input (see engine/app/Window).
#include <memory>
#include <string>

struct SDL_Window;

namespace Engine {

struct GlContextOptions {
    int width = 1280;
    int height = 720;
    bool gles = false;
    bool visible = true;
    bool vsync = true;
    bool resizable = true;
    std::string title = "Brevmoor";
};

class GlContext {
public:
    /// Opens the window and its context and makes it current; nullptr with `error` filled on failure.
    static std::unique_ptr<GlContext> Create(const GlContextOptions& options, std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    SDL_Window* window() const { return window_; }
    bool gles() const { return gles_; }
    /// Pixel size of the default framebuffer (may differ from the window size on high-DPI screens).
    void DrawableSize(int& width, int& height) const;
    void SetVsync(bool on);
    void Swap();
    /// "OpenGL 4.5 (Core Profile) Mesa ..." and the renderer name, for the startup log line.
    std::string Description() const;

private:
    GlContext() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool ownsVideo_ = false;
};

/// Picks SDL's offscreen driver when there is neither an X11 nor a Wayland display and no driver
/// was chosen by the user. Call before SDL_Init(SDL_INIT_VIDEO).
void ChooseVideoDriver();

}  // namespace Engine
