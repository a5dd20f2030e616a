#pragma once
// App: the window, a Runner's frontend. Opens the window (GL 3.3 core, or GLES 3.0 with `gles`),
// the renderer and the render system for a World; each frame takes SDL's events (to the window
// and to Input) and measures the real frame time (the World clamps it), and presents after the
// World has stepped. Without a display SDL's offscreen driver is used, so it also runs on a bare
// machine. The Runner owns the loop and its limits; a headless run has no App and never touches GL.
// Must not: be used off the main thread, or two at once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/Frontend.h"
#include "engine/core/Event.h"

union SDL_Event;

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
    /// The 3D view's share of the window size (RenderScale); none: the saved setting or the default.
    std::optional<float> renderScale;
    std::string title = "Brevmoor";
    /// The window is a browser page's canvas (engine/app/BrowserPage): the page's size, and the
    /// page hidden (the phone locked, another app or tab) counts as the app in the background.
    bool inBrowserPage = false;
    std::string fontPath;  // the UI font; default: fonts/DejaVuSans.ttf in the asset folder

    /// --window, --gles, --touch and --render-scale.
    static AppOptions From(const CommandLine& options);
};

class App : public Frontend {
public:
    explicit App(AppOptions options);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Opens the window and renderer for `world`; false with `error` on failure.
    bool Init(World& world, std::string& error);
    bool Open(World& world, std::string& error) override { return Init(world, error); }
    FrameStart BeginFrame() override;
    void EndFrame() override;
    /// One frame on its own (tests and tools; a run goes through Runner): events, one World step
    /// with the measured time, present. False once the window is closed or the World asked to quit.
    bool Frame();
    void Shutdown();

    Window* window() { return window_.get(); }
    Renderer* renderer() { return renderer_.get(); }
    RenderSystem* renderSystem() { return renderSystem_.get(); }
    const AppOptions& options() const { return options_; }

    /// The browser page's own card covers the game (the "turn your phone" card of a phone held
    /// upright): the game is in the background, as behind a hidden page, until the card goes.
    void SetPageCovered(bool covered);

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
    /// Why the game is in the background; any one of them holds it there.
    enum Away : unsigned { kAppInBackground = 1, kPageHidden = 2, kPageCovered = 4 };
    /// Going to the background and back: audio, fingers and the frame clock (also called by the
    /// browser page's event watch, at once, since a hidden page gets no frames to notice it in).
    void SetAway(Away reason, bool away);
    static int WatchPageVisibility(void* self, SDL_Event* event);

    unsigned long long lastCounter_ = 0;
    bool sdlStarted_ = false;
    bool watching_ = false;
    unsigned away_ = 0;  // Away reasons
    bool closed_ = false;
};

}  // namespace Engine
