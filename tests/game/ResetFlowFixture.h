#pragma once
// The scene flow over the fixture scenes of tests/scenes/reset (Boot, MainMenu with a GameReset
// placed after its LocalizationManager, Game with every singleton, the ad runner and a menu
// button): scripted SDK, silent audio, a preferences file of its own, reproducible scene loads.
#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/files/Preferences.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"
#include "tests/TestPaths.h"
#include "tests/game/SceneFlowFixture.h"

namespace ResetFlowTest {

using SceneFlowTest::kFrame;

struct Fixture : SceneFlowTest::Fixture {
    Tests::TempFolder prefsFolder{"brevmoor-reset"};
    std::filesystem::path prefs;

    void SetUp() override {
        SceneFlowTest::Fixture::SetUp();
        if (HasFatalFailure()) return;
        Engine::Audio::UseSilentBackend();
        Engine::AssetFolder::SetRoot(std::string(Tests::SourceDir()) + "/tests/scenes/reset");
        ASSERT_TRUE(scenes.LoadSceneList());
        scenes.SetReproducible(true);
        prefs = prefsFolder / "prefs.json";
        Engine::Preferences::SetFile(prefs.string());
        Engine::Preferences::Reload();
    }
    void TearDown() override {
        Engine::Audio::Shutdown();
        SceneFlowTest::Fixture::TearDown();
    }
    /// Taps the middle of an object's rect through the event system (stage 3 of the next frame).
    void Tap(const std::string& id) {
        auto* o = world.FindByIdOrPath(id);
        ASSERT_NE(o, nullptr) << id;
        auto* rect = o->GetComponent<Engine::UiRect>();
        ASSERT_NE(rect, nullptr) << id;
        const auto corners = rect->GetWorldCorners();
        const Engine::Vec3 mid = Engine::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
        Engine::Input::InjectClick({mid.x, mid.y});
    }
};

}  // namespace ResetFlowTest
