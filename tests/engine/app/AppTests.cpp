#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "engine/app/App.h"
#include "engine/app/Runner.h"
#include "engine/app/Window.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "tests/Platform.h"
#include "tests/TempAssets.h"

namespace Engine {
namespace {

TEST(App, OpensOnlyHttpAndHttpsAddresses) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme is compared without regard to case, a host must follow the slashes, and a space
    // or a control byte refuses the address.
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"HTTP://example.com", true},
        {"http://example.com/a?b=c#d", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"https:///path-without-host", false},
        {"https://example.com/a b", false},       // a space would split a shell word
        {"https://example.com/\n--flag", false},  // a control byte
        {"ftp://example.com", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(App::IsOpenableUrl(c.url), c.openable) << c.url;

    LogCapture log;
    EXPECT_FALSE(App::OpenUrl("file:///etc/passwd"));  // refused before any browser is asked
    EXPECT_TRUE(log.Contains("[App] Refused to open 'file:///etc/passwd'"));
}

TEST(App, ParsesWindowSizes) {
    int w = 0, h = 0;
    EXPECT_TRUE(App::ParseSize("1280x720", w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Both numbers are needed, each above zero and within a limit, with nothing left over: even
    // the trailing space in "1280x720 " refuses it.
    for (const char* bad : {"1280", "x720", "1280x", "0x720", "1280x-1", "12a0x720", "1280x720 ", "99999x10"})
        EXPECT_FALSE(App::ParseSize(bad, w, h)) << bad;
    EXPECT_EQ(w, 1280);  // a refused size leaves the old one
}

TEST(App, WindowFollowsF11AndClose) {
    BREVMOOR_NEEDS_WINDOW();
    World world;
    AppOptions o;
    o.width = 640;
    o.height = 360;
    o.vsync = false;
    App app(o);
    std::string error;
    ASSERT_TRUE(app.Init(world, error)) << error;
    EXPECT_EQ(Screen::width(), 640);
    EXPECT_EQ(Screen::height(), 360);

    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    EXPECT_FALSE(app.window()->ProcessEvent(f11));
    EXPECT_TRUE(app.window()->fullscreen());
    EXPECT_FALSE(app.window()->ProcessEvent(f11));
    EXPECT_FALSE(app.window()->fullscreen());

    EXPECT_TRUE(app.Frame());
    EXPECT_TRUE(app.Frame());
    EXPECT_EQ(world.frameCount(), 2);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(app.window()->ProcessEvent(quit));
}

/// A small window without vsync for `world`; nullptr (and a failure) when it cannot open.
std::unique_ptr<App> SmallApp(World& world) {
    AppOptions o;
    o.width = 320;
    o.height = 200;
    o.vsync = false;
    auto app = std::make_unique<App>(o);
    std::string error;
    if (!app->Init(world, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return app;
}

TEST(App, ClosingTheWindowEndsTheLoopAfterThatFrame) {
    BREVMOOR_NEEDS_WINDOW();
    World world;
    auto app = SmallApp(world);
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->Frame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(app->Frame());
    EXPECT_FALSE(app->Frame());
}

TEST(App, GoingToTheBackgroundStopsTheWorldAndPausesAudio) {
    BREVMOOR_NEEDS_WINDOW();
    World world;
    auto app = SmallApp(world);
    ASSERT_TRUE(app);
    ASSERT_TRUE(app->Frame());
    const long long before = world.frameCount();
    SDL_Event away{};
    away.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&away);
    EXPECT_TRUE(app->Frame());
    EXPECT_TRUE(app->Frame());
    EXPECT_EQ(world.frameCount(), before);
    EXPECT_TRUE(Audio::IsPaused());
    SDL_Event back{};
    back.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&back);
    EXPECT_TRUE(app->Frame());
    EXPECT_EQ(world.frameCount(), before + 1);
    EXPECT_FALSE(Audio::IsPaused());

    // The page's "turn your phone" card holds the game in the background too, on its own and
    // together with the app's going: it comes back only once neither holds.
    app->SetPageCovered(true);
    EXPECT_TRUE(app->Frame());
    EXPECT_EQ(world.frameCount(), before + 1);
    EXPECT_TRUE(Audio::IsPaused());
    SDL_PushEvent(&away);
    EXPECT_TRUE(app->Frame());
    SDL_PushEvent(&back);
    EXPECT_TRUE(app->Frame());
    EXPECT_EQ(world.frameCount(), before + 1) << "still covered";
    EXPECT_TRUE(Audio::IsPaused());
    app->SetPageCovered(false);
    EXPECT_TRUE(app->Frame());
    EXPECT_EQ(world.frameCount(), before + 2);
    EXPECT_FALSE(Audio::IsPaused());
}

/// A window run as `brevmoor` starts one: the Runner with an App for its frontend.
struct WindowRun {
    explicit WindowRun(std::vector<std::string> args) {
        args.insert(args.end(), {"--window", "320x200"});
        CommandLine options = CommandLine::Parse(args);
        EXPECT_TRUE(options.ok()) << options.error;
        AppOptions window = AppOptions::From(options);
        window.vsync = false;
        auto owned = std::make_unique<App>(window);
        // Taken before the move, which leaves owned empty. The runner then owns the App, so app is
        // valid only as long as runner lives.
        app = owned.get();
        runner = std::make_unique<Runner>(options, std::move(owned));
    }
    App* app = nullptr;
    std::unique_ptr<Runner> runner;
};

TEST(App, WindowRunsEndByTheHeadlessRulesAndABadScriptIsTheOnlyError) {
    BREVMOOR_NEEDS_WINDOW();
    IoTest::TempAssets assets;
    assets.Write("scenes.json", R"(["scenes/Room.json"])");
    assets.Write("scenes/Room.json", R"({"objects": [{"id": "room"}]})");
    assets.Write("bad.txt", "0.5 quit\n1.0 jump\n");
    LogCapture log;
    Log::SetEchoToStderr(false);

    WindowRun frames({"--frames", "3"});
    EXPECT_EQ(frames.runner->Run(), 0);
    EXPECT_FALSE(frames.runner->headless());
    EXPECT_EQ(frames.runner->world().frameCount(), 3);
    EXPECT_NE(frames.app->window(), nullptr);

    WindowRun seconds({"--seconds", "0.25"});
    EXPECT_EQ(seconds.runner->Run(), 0);
    EXPECT_GE(seconds.runner->runTime() + 1e-6, 0.25);
    EXPECT_LT(seconds.runner->runTime() - seconds.runner->world().unscaledDeltaTime(), 0.25)
        << "ends with the frame that reached the limit";

    log.Clear();
    WindowRun badScript({"--input", assets.root() + "/bad.txt"});
    EXPECT_EQ(badScript.runner->Run(), 1);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"[Input] " + assets.root() + "/bad.txt:2: unknown event 'jump'"});
    EXPECT_EQ(badScript.app->window(), nullptr) << "no window opens for a run that cannot start";
    Log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace Engine
