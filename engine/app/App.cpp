#include "engine/app/App.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/app/CommandLine.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/app/Window.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/AssetFolder.h"
#include "engine/io/SceneManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/TextMeasure.h"

namespace Engine {

App::App(AppOptions options) : options_(std::move(options)) {}

App::~App() {
    Shutdown();
}

bool App::Init(World& world, std::string& error) {
    world_ = &world;
    // One font for measuring and drawing.
    if (!options_.fontPath.empty()) TextMeasure::SetFontPath(options_.fontPath);
    std::string font = TextMeasure::fontPath();
    Renderer::PrepareFont(font);  // glyphs render on a worker while the window opens
    Input::ConfigureSdlHints();
    ChooseVideoDriver();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        // Some machines have no game controller support; the window is what matters.
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("SDL init failed: ") + SDL_GetError();
            return false;
        }
    }
    sdlStarted_ = true;

    GlContextOptions gl;
    gl.width = options_.width;
    gl.height = options_.height;
    gl.gles = options_.gles;
    gl.vsync = options_.vsync;
    gl.visible = options_.visible;
    gl.title = options_.title;
    window_ = Window::Open(gl, error);
    if (!window_) return false;
    renderer_ = Renderer::Create(options_.gles, error);
    if (!renderer_) return false;
    renderer_->SetFontPath(font);
    renderSystem_ = std::make_unique<RenderSystem>(world, *renderer_);
    Input::SetTouchMode(options_.touch);
    Log::Info("[App] Window " + std::to_string(options_.width) + "x" + std::to_string(options_.height) +
              ", " + window_->context().Description());
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

bool App::Frame() {
    if (quit_ || !world_) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (window_->ProcessEvent(e)) quit_ = true;
        Input::ProcessSdlEvent(e);
        // A phone app in the background neither plays nor advances.
        if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERFOREGROUND) {
            backgrounded_ = e.type == SDL_APP_WILLENTERBACKGROUND;
            Audio::SetPaused(backgrounded_);
        }
    }
    const unsigned long long now = SDL_GetPerformanceCounter();
    const double dt =
        static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    if (backgrounded_) {
        SDL_Delay(50);
        return !quit_;
    }
    world_->Step(static_cast<float>(dt));  // the World clamps long frames (a drag of the window)
    window_->Present();
    ++framesRun_;
    if (world_->quitRequested()) quit_ = true;
    if (options_.frames >= 0 && framesRun_ >= options_.frames) quit_ = true;
    if (options_.seconds >= 0 && world_->time() >= options_.seconds) quit_ = true;
    return !quit_;
}

int App::Run() {
    while (Frame()) {
    }
    return 0;
}

void App::Shutdown() {
    renderSystem_.reset();
    renderer_.reset();  // GL objects go while the context is still current
    window_.reset();
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        sdlStarted_ = false;
    }
}

bool App::IsOpenableUrl(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t hostStart = 0;
    if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else
        return false;
    if (url.size() <= hostStart || url[hostStart] == '/') return false;  // no host
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

bool App::OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("[App] Refused to open '" + url + "': only http and https addresses are opened");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("[App] Could not open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool App::ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    const char* b = text.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
    if (r1.ec != std::errc() || r1.ptr != b + x || r2.ec != std::errc() || r2.ptr != b + text.size())
        return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

namespace {

AppOptions WindowOptions(const CommandLine& o) {
    AppOptions a;
    a.width = o.width;
    a.height = o.height;
    a.gles = o.gles;
    a.touch = o.touch;
    if (o.seconds) a.seconds = *o.seconds;
    if (o.frames) a.frames = *o.frames;
    return a;
}

}  // namespace

int RunWindowed(const CommandLine& options) {
    std::unique_ptr<App> app;
    std::string error;
    if (!AssetFolder::Exists("scenes.json")) {
        // Before the game's own scenes exist, the window opens on the demo room.
        Log::Info("[App] No scene list in " + AssetFolder::Root() + ": opening scenes/Demo.json");
        World world;
        SceneManager scenes(world);
        scenes.SetSceneList({"scenes/Demo.json"});
        app = std::make_unique<App>(WindowOptions(options));
        if (!app->Init(world, error)) {
            Log::Error("[App] " + error);
            return 1;
        }
        if (!scenes.LoadNow(0)) return 1;
        int code = app->Run();
        app.reset();
        return code;
    }
    // The window opens once the World exists, before the first scene loads, so that scene's
    // cameras and UI see the real screen size from their first hook. The hook outlives this call
    // (the runner keeps it), so it only acts while armed.
    struct Pending {
        bool armed = false, failed = false;
        AppOptions options;
        std::unique_ptr<App> app;
        std::string error;
    };
    static Pending pending;
    static const bool hookAdded = [] {
        HeadlessRunner::AddStartupHook([](World& world, const CommandLine&) {
            if (!pending.armed || pending.app) return;
            pending.app = std::make_unique<App>(pending.options);
            if (!pending.app->Init(world, pending.error)) pending.failed = true;
        });
        return true;
    }();
    (void)hookAdded;
    pending = Pending{};
    pending.armed = true;
    pending.options = WindowOptions(options);
    HeadlessRunner runner(options);
    bool started = runner.Start();
    pending.armed = false;
    app = std::move(pending.app);
    error = pending.error;
    if (pending.failed || !app) {
        Log::Error("[App] " + (error.empty() ? std::string("the window did not open") : error));
        app.reset();
        return 1;
    }
    int code = started ? app->Run() : 1;
    app.reset();  // before the runner's World goes
    return code;
}

}  // namespace Engine
