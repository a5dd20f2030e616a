// The game in a window, started as `brevmoor` starts one: the boot scene, New Game in the main
// menu, the sandbox interstitial over the loading screen, a tap on its close button, the next
// scene, a screenshot of it, quit. The script's times count the run clock, which goes on while
// the ad pauses the World; on game time the run would wait behind the ad for good.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ads/MediationSdk.h"
#include "engine/ads/SandboxOverlay.h"
#include "engine/app/App.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Bitmap.h"
#include "tests/playthrough/WindowRunFolder.h"

namespace {

// At 640x360 (a third of the 1920x1080 reference): New Game, the title screen's first button, at
// (147, 210); the ad's close button at (607, 327). The close button is tapped until the next scene
// has had time to come; the screenshot falls on the intro's second line.
std::string Script() {
    std::string s = "1.5 click 147 210\n";
    for (int tenths = 20; tenths <= 60; tenths += 4)
        s += std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " click 607 327\n";
    return s + "10.0 screenshot next.png\n10.5 quit\n";
}

struct WindowRunTest : Tests::WindowRunFolder {
    void SetUp() override {
        WindowRunFolder::SetUp();
        std::ofstream(dir / "play.txt") << Script();
    }
};

}  // namespace

TEST_F(WindowRunTest, ThroughTheMenuAndTheSandboxAdToTheNextScene) {
    Engine::CommandLine options =
        Engine::CommandLine::Parse({"--input", "play.txt", "--assets", (dir / "assets").string(), "--prefs",
                                    (dir / "prefs.json").string(), "--window", "640x360", "--lang", "en"});
    ASSERT_TRUE(options.ok()) << options.error;
    ASSERT_TRUE(Engine::ApplyCommonOptions(options));
    std::vector<bool> pauses;
    Engine::Ads::SetPauseListener([&](bool paused) { pauses.push_back(paused); });
    Engine::LogCapture log;

    auto window = std::make_unique<Engine::App>(Engine::AppOptions::From(options));
    Engine::Runner runner(options, std::move(window));
    ASSERT_EQ(runner.Run(), 0);

    EXPECT_TRUE(runner.world().quitRequested()) << "the script's quit ended the run";
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error), std::vector<std::string>{});
    EXPECT_EQ(pauses, (std::vector<bool>{true, false})) << "one ad shown, and closed";
    EXPECT_EQ(runner.world().FindObject(Engine::Ads::SandboxOverlay::kRootName, Engine::Include::Inactive),
              nullptr);
    EXPECT_FALSE(runner.world().paused());
    EXPECT_EQ(log.Count("[SceneManager] Scene activated: Game"), 1);
    EXPECT_EQ(runner.world().activeScene().name(), "Game");
    EXPECT_GT(runner.runTime(), runner.world().time() + 0.4) << "the run clock went on behind the ad";
    EXPECT_EQ(log.Count("[Render] Screenshot saved: next.png"), 1);

    std::string error;
    auto shot = Engine::LoadImageFile((dir / "next.png").string(), error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 360);
    EXPECT_GT(DistinctColours(*shot), 4u) << "the screenshot is not blank";
    // The game's pause button sits at the top left over the intro's black screen; the ad's
    // picture, which filled the middle, is gone (below the intro's line of text).
    auto button = shot->At(24, 330), middle = shot->At(320, 120);
    EXPECT_GT(button.r + button.g + button.b, middle.r + middle.g + middle.b + 30);
    EXPECT_LT(middle.b, 100);
}
