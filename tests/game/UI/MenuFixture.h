#pragma once
// The shipped scenes (boot, menu, game) in an asset folder of the test's own, copied from the
// build's with the real language files, sounds and font; the scripted ad SDK; silent audio; a
// preferences file of its own; reproducible scene loads. File reads run at the worker's own pace,
// so a label that looked up its text before the files were in would show it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/ads/ScriptedSdk.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/Preferences.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiRect.h"
#include "game/Infrastructure/Bootstrapper.h"
#include "game/Meta/Ads/Services.h"
#include "tests/TestPaths.h"

namespace MenuTest {

namespace fs = std::filesystem;
constexpr float kFrame = 1.f / 60.f;

struct Fixture : ::testing::Test {
    fs::path dir;
    std::string oldRoot = Engine::AssetFolder::Root();
    Engine::World world;
    Engine::SceneManager scenes{world};
    Engine::LogCapture log;
    std::shared_ptr<Engine::Ads::ScriptedSdk> sdk = std::make_shared<Engine::Ads::ScriptedSdk>();

    void SetUp() override {
        Engine::Log::SetEchoToStderr(false);
        Engine::Input::Reset();
        Engine::Screen::SetSize(1920, 1080);
        Infrastructure::Bootstrapper::ResetProcessStateForTests();
        Meta::Ads::Services::SetAdsService(nullptr);
        Meta::Ads::Services::SetAdsController(nullptr);
        Engine::Ads::Install(sdk);
        Engine::Audio::UseSilentBackend();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / (std::string("brevmoor_menu_") + info->test_suite_name() + "_" +
                                           info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        const fs::path built = Tests::AssetsDir();
        fs::create_directories(dir / "assets");
        for (const char* part : {"scenes", "Localization", "sounds", "fonts", "ui", "ads"})
            fs::copy(built / part, dir / "assets" / part, fs::copy_options::recursive);
        fs::copy_file(built / "scenes.json", dir / "assets/scenes.json");
        Engine::AssetFolder::SetRoot((dir / "assets").string());
        ASSERT_TRUE(scenes.LoadSceneList());
        scenes.SetReproducible(true);
        Engine::Preferences::SetFile((dir / "prefs.json").string());
        Engine::Preferences::Reload();
    }
    void TearDown() override {
        Meta::Ads::Services::SetAdsService(nullptr);
        Meta::Ads::Services::SetAdsController(nullptr);
        Engine::Ads::Install(nullptr);
        Engine::Audio::SetMasterVolume(1.f);
        Engine::Audio::Shutdown();
        Engine::Input::Reset();
        Engine::Screen::SetSafeAreaInsets({});
        Engine::Screen::SetSize(1280, 720);
        Engine::AssetFolder::SetRoot(oldRoot);
        Engine::Log::SetEchoToStderr(true);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string Active() const { return world.activeScene().name(); }
    /// Steps frames (running `each` after every one) until `done`; false when it never came.
    /// Frames take no wall time here while the file reads do, so the bound is ten seconds of wall
    /// time, and `maxFrames` when given.
    bool StepUntil(const std::function<bool()>& done, const std::function<void()>& each = {},
                   int maxFrames = -1) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; !done() && (maxFrames < 0 || i < maxFrames) && std::chrono::steady_clock::now() < end;
             ++i) {
            world.Step(kFrame);
            if (each) each();
            std::this_thread::yield();
        }
        return done();
    }
    /// From the boot scene to the menu, the ad SDK reporting success at once.
    bool BootToMenu(const std::function<void()>& each = {}) {
        if (!scenes.LoadNow("Boot")) return false;
        world.Step(kFrame);
        sdk->FireInitialized();
        return StepUntil([&] { return Active() == "MainMenu"; }, each);
    }
    /// Taps the middle of an object's rect through the event system (at the next frame).
    void Tap(const std::string& id) {
        auto* o = world.FindByIdOrPath(id);
        ASSERT_NE(o, nullptr) << id;
        ASSERT_TRUE(o->activeInHierarchy()) << id;
        auto* rect = o->GetComponent<Engine::UiRect>();
        ASSERT_NE(rect, nullptr) << id;
        const auto corners = rect->GetWorldCorners();
        const Engine::Vec3 mid = Engine::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
        Engine::Input::InjectClick({mid.x, mid.y});
    }
};

}  // namespace MenuTest
