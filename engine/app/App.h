#pragma once
// App: window mode. Opens the window (GL 3.3 core, or GLES 3.0 with `gles`), the renderer and
// the render system for a World, then runs the real-time frame loop: SDL events to the window
// and to Input, one World::Step with the measured frame time (the World clamps it), present.
// Without a display SDL's offscreen driver is used, so the loop also runs on a bare machine.
// The headless runner (HeadlessRunner.*) needs none of this and never touches GL.
// Must not: be run off the main thread, or run two Apps at once.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace Engine {

class World;
struct CommandLine;
class Window;
class Renderer;
class RenderSystem;

struct AppOptions {
    int width = 1280, height = 720;
    bool gles = false;
    bool touch = false;  // the mouse becomes finger 0, as on a phone
    bool vsync = true;
    bool visible = true;  // false: a hidden window (benchmarks)
    double seconds = -1;  // quit after this much game time (< 0: never)
    long long frames = -1;
    std::string title = "Brevmoor";
    std::string fontPath;  // the UI font; default: fonts/DejaVuSans.ttf in the asset folder
};

class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Opens the window and renderer for `world`; false with `error` on failure.
    bool Init(World& world, std::string& error);
    /// One frame of the loop; false once the app should end (window closed, quit, limit).
    bool Frame();
    /// Frames until the end; returns the process exit code.
    int Run();
    void Shutdown();

    Window* window() { return window_.get(); }
    Renderer* renderer() { return renderer_.get(); }
    RenderSystem* renderSystem() { return renderSystem_.get(); }
    const AppOptions& options() const { return options_; }

    /// Opens an http or https URL in the system browser; any other address is refused and
    /// logged. True when the browser was asked.
    static bool OpenUrl(const std::string& url);
    /// Whether OpenUrl would pass the address on: http(s)://host..., no spaces or control bytes.
    static bool IsOpenableUrl(const std::string& url);
    /// "1280x720" -> width, height (each 1..16384); false for anything else.
    static bool ParseSize(const std::string& text, int& width, int& height);

private:
    AppOptions options_;
    World* world_ = nullptr;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<RenderSystem> renderSystem_;
    unsigned long long lastCounter_ = 0;
    long long framesRun_ = 0;
    bool sdlStarted_ = false;
    bool backgrounded_ = false;
    bool quit_ = false;
};

/// `brevmoor` in window mode: the headless runner's set-up (scene list, start-up hooks, input
/// script, first scene) with a window and the real-time loop. Until the game has a scene list,
/// opens scenes/Demo.json. The common options (--log, --assets...) must already be applied.
/// Returns the process exit code.
int RunWindowed(const CommandLine& options);

}  // namespace Engine
