#pragma once
// A World with a scene manager over the fixture scenes of tests/scenes/ads, the scripted SDK
// installed, and the process-wide boot state as at process start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/ads/ScriptedSdk.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/scene/SceneManager.h"
#include "game/Infrastructure/Bootstrapper.h"
#include "game/Meta/Ads/Services.h"
#include "tests/TestPaths.h"

namespace SceneFlowTest {

constexpr float kFrame = 1.f / 60;
constexpr const char* kKey = "00112233445566778899aabbccddeeff0011223344556677";

struct Fixture : ::testing::Test {
    Engine::World world;
    Engine::SceneManager scenes{world};
    Engine::LogCapture log;
    std::shared_ptr<Engine::Ads::ScriptedSdk> sdk = std::make_shared<Engine::Ads::ScriptedSdk>();
    std::string oldRoot;

    void SetUp() override {
        Engine::Log::SetEchoToStderr(false);
        unsetenv("BREVMOOR_ADS_APP_KEY");
        Infrastructure::Bootstrapper::ResetProcessStateForTests();
        Meta::Ads::Services::SetAdsService(nullptr);
        Meta::Ads::Services::SetAdsController(nullptr);
        Engine::Ads::Install(sdk);
        const std::string src = Tests::SourceDir();
        oldRoot = Engine::AssetFolder::Root();
        Engine::AssetFolder::SetRoot(std::string(src) + "/tests/scenes/ads");
        ASSERT_TRUE(scenes.LoadSceneList());
    }
    void TearDown() override {
        Meta::Ads::Services::SetAdsService(nullptr);
        Meta::Ads::Services::SetAdsController(nullptr);
        Engine::Ads::Install(nullptr);
        Engine::AssetFolder::SetRoot(oldRoot);
        Engine::Log::SetEchoToStderr(true);
    }

    std::string Active() const { return world.activeScene().name(); }
    /// Steps frames until `done`; false when it never happened within `maxFrames`.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !done(); ++i)
            world.Step(kFrame);
        return done();
    }
};

}  // namespace SceneFlowTest
