// The whole story on a desktop: the real window under the virtual display, from the boot scene,
// played with the keys and the mouse by tests/playthrough/story_desktop.input, through two
// sandbox interstitials closed by their button. The window's frames are stepped at a fixed 1/60 s
// and shown as fast as they are drawn, and file reads and scene loads finish within the frame that
// waits for them, so the walk lands where the script means it to on any machine, however long a
// frame takes to draw or a load takes on a busy one; the rest is the game as `brevmoor` runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ads/MediationSdk.h"
#include "engine/ads/SandboxOverlay.h"
#include "engine/app/App.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Bitmap.h"
#include "tests/playthrough/WindowRunFolder.h"

#include <nlohmann/json.hpp>

namespace {

using DesktopPlaythrough = Tests::WindowRunFolder;

/// The dumps of `id`, in order, as JSON.
std::vector<nlohmann::json> Dumps(const std::vector<std::string>& lines, const std::string& id) {
    std::vector<nlohmann::json> out;
    const std::string prefix = "[Dump] " + id + " ";
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(nlohmann::json::parse(line.substr(prefix.size()), nullptr, false));
    return out;
}

/// A dumped component's field ("" for the component's state).
nlohmann::json Field(const nlohmann::json& dump, const std::string& type, const std::string& field) {
    for (const auto& c : dump.value("components", nlohmann::json::array()))
        if (c.value("type", "") == type)
            return c.contains(field) ? c[field] : c["state"].value(field, nlohmann::json());
    return nullptr;
}

/// Where each line is in the log, -1 when it is not there.
long IndexOf(const std::vector<std::string>& lines, const std::string& line, long from = 0) {
    for (long i = from; i < static_cast<long>(lines.size()); ++i)
        if (lines[i] == line) return i;
    return -1;
}

}  // namespace

TEST_F(DesktopPlaythrough, KeysAndMouseFromTheGateToTheMainMenu) {
    const std::string script = Tests::SourceDir() + "/tests/playthrough/story_desktop.input";
    std::unique_ptr<Engine::Runner> run = WindowRun({"--input", script, "--window", "640x360"});
    ASSERT_TRUE(run);
    Engine::Runner& runner = *run;
    std::vector<bool> pauses;
    Engine::Ads::SetPauseListener([&](bool paused) { pauses.push_back(paused); });
    Engine::LogCapture log;
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_TRUE(runner.world().quitRequested()) << "the script's quit ended the run";
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error), std::vector<std::string>{});

    // Both interstitials came and went by their close button; the run clock went on behind them.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(runner.world().FindObject(Engine::Ads::SandboxOverlay::kRootName, Engine::Include::Inactive),
              nullptr);
    EXPECT_GT(runner.runTime(), runner.world().time() + 0.9);

    // The story's beats in order, from the menu to the menu.
    const std::vector<std::string> lines = log.Messages();
    long at = 0;
    for (const std::string& line : {std::string("[SceneManager] Scene activated: MainMenu"),
                                    std::string("[SceneManager] Scene activated: Game"),
                                    std::string("[Checkpoint] Активируется: checkpoint1"),
                                    std::string("[Checkpoint] Активируется: checkpoint2"),
                                    std::string("[Checkpoint] Активируется: checkpoint3"),
                                    std::string("[Checkpoint] Активируется: checkpoint4"),
                                    std::string("[Checkpoint] Активируется: checkpoint5"),
                                    std::string("[Checkpoint] Активируется: checkpoint6"),
                                    std::string("[MainMenuButton] Загружаю сцену: MainMenu"),
                                    std::string("[SceneManager] Scene activated: MainMenu")}) {
        long found = IndexOf(lines, line, at);
        EXPECT_GE(found, 0) << "missing, or out of order: " << line;
        if (found >= 0) at = found + 1;
    }
    EXPECT_EQ(runner.world().activeScene().name(), "MainMenu");

    // The desktop's own keys: E opened the hall window, F switched the flashlight off and on.
    auto hallWindow = Dumps(lines, "house/hallWindow");
    ASSERT_EQ(hallWindow.size(), 1u);
    EXPECT_EQ(Field(hallWindow[0], "WindowOpening", "InOpened"), true);
    auto flashlight = Dumps(lines, "flashlight");
    ASSERT_EQ(flashlight.size(), 2u);
    EXPECT_EQ(Field(flashlight[0], "Light", "enabled"), false);
    EXPECT_EQ(Field(flashlight[1], "Light", "enabled"), true);
    // Walked by the keys into the wardrobe, where the hide took the controls.
    auto player = Dumps(lines, "player");
    ASSERT_FALSE(player.empty());
    EXPECT_EQ(Field(player.back(), "SimpleFPSController", "enabled"), false);
    EXPECT_NEAR(player.back()["position"][0].get<double>(), 3.7, 0.1);
    EXPECT_NEAR(player.back()["position"][2].get<double>(), 14.45, 0.1);
    auto finalScreen = Dumps(lines, "finalScreen");
    ASSERT_EQ(finalScreen.size(), 1u);
    EXPECT_EQ(finalScreen[0]["activeInHierarchy"], true);

    // The final screen as drawn: the title and the two buttons, bright on the dimmed dawn.
    std::string error;
    auto shot = Engine::LoadImageFile((dir / "ending.png").string(), error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(shot->width, 640);
    EXPECT_GT(DistinctColours(*shot), 20u) << "the screenshot is not blank";
    auto dawn = shot->At(40, 300);  // the sky above the moor, left of the house
    EXPECT_GT(dawn.r + dawn.g + dawn.b, 90) << "the dawn sky, not the night";
    int brightest = 0;
    for (int x = 240; x < 400; ++x) {
        auto c = shot->At(x, 240);
        brightest = std::max(brightest, c.r + c.g + c.b);
    }
    EXPECT_GT(brightest, 600) << "the title across the middle";
}
