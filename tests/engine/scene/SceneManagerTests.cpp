#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/TempAssets.h"
#include "tests/engine/scene/TestComponents.h"

using namespace Engine;
using IoTest::Journal;
using IoTest::Recorder;

namespace {

std::string RecorderScene(const std::string& label, int extraObjects = 0) {
    std::string s = R"({"objects": [{"name": ")" + label + R"(", "id": ")" + label +
                    R"(", "components": [{"type": "Recorder", "label": ")" + label + R"("}]})";
    for (int i = 0; i < extraObjects; ++i)
        s += R"(, {"name": "filler", "components": [{"type": "Recorder", "label": "f", "speed": 2},
               {"type": "Recorder", "label": "f"}, {"type": "Recorder", "label": "f"}]})";
    return s + "]}";
}

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Journal().clear();
        assets.Write("scenes.json", R"(["scenes/First.json", "scenes/Second.json", "scenes/Broken.json",
                                       "scenes/Big.json", "scenes/Hopper.json"])");
        assets.Write("scenes/First.json", RecorderScene("first"));
        assets.Write("scenes/Second.json", RecorderScene("second"));
        assets.Write("scenes/Broken.json",
                     R"({"objects": [{"components": [{"type": "Recorder", "speed": "x"}]}]})");
        assets.Write("scenes/Big.json", RecorderScene("big", 1500));
        assets.Write("scenes/Hopper.json",
                     R"({"objects": [{"components": [{"type": "Loader", "scene": "Second"},
                                                      {"type": "Recorder", "label": "hopper"}]}]})");
        ASSERT_TRUE(manager.LoadSceneList());
    }
    void TearDown() override { Log::SetEchoToStderr(true); }

    // Steps until `done` (bounded); loads are awaited on their worker first, so no frame count
    // depends on the machine's speed.
    void StepUntil(const std::function<bool()>& done, int maxFrames = 100000) {
        for (auto* load : waiting)
            load->WaitUntilParsed();
        for (int i = 0; i < maxFrames && !done(); ++i)
            world.Step(1.f / 60);
        ASSERT_TRUE(done());
    }

    IoTest::TempAssets assets;
    World world;
    SceneManager manager{world};
    LogCapture log;
    std::vector<AsyncLoad*> waiting;
};

}  // namespace

TEST_F(SceneManagerTest, ListGivesCountPathsNamesAndIndices) {
    EXPECT_EQ(SceneManager::sceneCount(), 5);
    EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(1), "scenes/Second.json");
    EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(5), "");
    EXPECT_EQ(SceneManager::GetBuildIndexByName("Second"), 1);
    EXPECT_EQ(SceneManager::GetBuildIndexByName("scenes/Second"), -1);
    ASSERT_TRUE(manager.LoadNow("Second"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_EQ(SceneManager::ActiveSceneBuildIndex(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().path(), "scenes/Second.json");
}

TEST_F(SceneManagerTest, EachWorldHasItsOwnManager) {
    {
        World other;  // made after `world`, and current while it lives
        EXPECT_EQ(SceneManager::Current(), nullptr) << "a World without a manager has none";
        SceneManager otherManager(other);
        otherManager.SetSceneList({"scenes/Second.json"});
        EXPECT_EQ(SceneManager::For(world), &manager);
        EXPECT_EQ(SceneManager::For(other), &otherManager);
        EXPECT_EQ(SceneManager::sceneCount(), 1) << "the static interface reads the current World's";
        world.MakeCurrent();
        EXPECT_EQ(SceneManager::Current(), &manager);
        EXPECT_EQ(SceneManager::sceneCount(), 5);
        other.MakeCurrent();
        ASSERT_TRUE(SceneManager::LoadScene("Second"));
        other.Step(1.f / 60);
        EXPECT_EQ(other.activeScene().name(), "Second");
        EXPECT_EQ(world.activeScene().name(), "Untitled") << "the request went to the other World";
        world.MakeCurrent();
    }
    {
        SceneManager nested(world);  // a second manager for the same World stands in while it lives
        EXPECT_EQ(SceneManager::Current(), &nested);
    }
    EXPECT_EQ(SceneManager::Current(), &manager);
}

TEST_F(SceneManagerTest, LoadSceneAskedInsideAHookHappensAtTheEndOfThatFrame) {
    ASSERT_TRUE(manager.LoadNow("Hopper"));
    Journal().clear();
    world.Step(1.f / 60);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"hopper.onFirstFrame", "load requested", "load call returned",
                                        "hopper.onDisabled", "hopper.onDestroyed", "second.onCreated",
                                        "second.onEnabled"}));
    EXPECT_EQ(log.Messages(LogLevel::Info),
              (std::vector<std::string>{"[SceneManager] Scene activated: Hopper",
                                        "[SceneManager] Scene activated: Second"}));
    world.Step(1.f / 60);
    EXPECT_EQ(Journal().back(), "second.onFirstFrame");
}

TEST_F(SceneManagerTest, BackgroundLoadHoldsAtTheGateKeepsPersistentObjectsAndRunsHooksInOrder) {
    ASSERT_TRUE(manager.LoadNow("First"));
    SceneObject& keeper = world.CreateObject("keeper");
    keeper.AddComponent<Recorder>()->label = "keeper";
    MakePersistent(keeper);
    world.Step(1.f / 60);
    Journal().clear();

    AsyncLoad load = SceneManager::LoadSceneAsync("Big");
    load.SetAllowActivation(false);
    waiting = {&load};
    StepUntil([&] { return load.progress() >= 0.9f; });
    for (int i = 0; i < 30; ++i) {
        world.Step(1.f / 60);
        EXPECT_FLOAT_EQ(load.progress(), 0.9f);
        EXPECT_FALSE(load.isDone());
    }
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    EXPECT_EQ(world.FindFirst<Recorder>()->label, "first") << "the loading scene is not searchable yet";
    EXPECT_TRUE(Journal().empty()) << "nothing of the new scene ran while the gate was closed";

    load.SetAllowActivation(true);
    world.Step(1.f / 60);
    EXPECT_TRUE(load.isDone());
    EXPECT_FLOAT_EQ(load.progress(), 1.f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Big");
    ASSERT_GE(Journal().size(), 4u);
    EXPECT_EQ(std::vector<std::string>(Journal().begin(), Journal().begin() + 4),
              (std::vector<std::string>{"first.onDisabled", "first.onDestroyed", "big.onCreated",
                                        "big.onEnabled"}));
    EXPECT_TRUE(keeper.ref()) << "persistent objects survive";
    EXPECT_EQ(log.Count("[SceneManager] Scene activated: Big"), 1);
    Journal().clear();
    world.Step(1.f / 60);
    EXPECT_EQ(Journal().front(), "big.onFirstFrame");
}

TEST_F(SceneManagerTest, BackgroundLoadIsSlicedAndItsProgressFollowsTheWork) {
    // Each reading of this clock takes 0.1 ms, on any machine: a half-millisecond slice builds
    // a few dozen objects, however fast they are made.
    double clock = 0;
    manager.SetSliceClock([&clock] { return clock += 0.0001; });
    manager.SetSliceBudget(0.0005);
    AsyncLoad load = SceneManager::LoadSceneAsync(3);
    std::vector<float> progress;
    waiting = {&load};
    StepUntil([&] {
        progress.push_back(load.progress());
        return load.isDone();
    });
    int building = 0;
    for (size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]) << "progress never goes back";
        if (progress[i] > 0.1f && progress[i] < 0.9f) ++building;
    }
    EXPECT_GE(building, 2) << "1,500 objects do not fit in one half-millisecond slice";
    EXPECT_EQ(world.FindAll<Recorder>().size(), 1u + 1500u * 3u);
}

TEST_F(SceneManagerTest, ScenesOutsideTheListOrWithErrorsFailAndKeepTheCurrentScene) {
    ASSERT_TRUE(manager.LoadNow("First"));
    log.Clear();
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_FALSE(SceneManager::LoadScene(9));
    AsyncLoad missing = SceneManager::LoadSceneAsync("Nowhere");
    EXPECT_TRUE(missing.isDone());
    EXPECT_TRUE(missing.failed());
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{"[SceneManager] Scene 'Nowhere' is not in the scene list",
                                        "[SceneManager] No scene at index 9 of the scene list (5 entries)",
                                        "[SceneManager] Scene 'Nowhere' is not in the scene list"}));

    log.Clear();
    AsyncLoad broken = SceneManager::LoadSceneAsync("Broken");
    waiting = {&broken};
    StepUntil([&] { return broken.isDone(); });
    EXPECT_TRUE(broken.failed());
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "scenes/Broken.json: objects[0].components[0].speed: expected a number, got a string",
                  "[SceneManager] Scene 'Broken' not loaded: 1 error(s) in scenes/Broken.json"}));
    ASSERT_TRUE(SceneManager::LoadScene("Broken"));
    world.Step(1.f / 60);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    EXPECT_EQ(world.FindFirst<Recorder>()->label, "first");
    EXPECT_EQ(world.FindAll<Recorder>(Include::Inactive).size(), 1u);
}

TEST_F(SceneManagerTest, LoadsNowAndInTheBackgroundReadPartsFromTheAssetFolder) {
    assets.Write("scenes/parts/Pair.json", R"({"objects": [{"id": "a", "components": [{"type": "Recorder"}]},
        {"id": "b", "components": [{"type": "Recorder", "label": "b", "partner": {"ref": "a"}}]}]})");
    assets.Write("scenes/Placed.json", R"({"objects": [{"id": "p", "part": "scenes/parts/Pair.json",
        "overrides": {"a": {"Recorder": {"label": "placed"}}}}]})");
    manager.SetSceneList({"scenes/First.json", "scenes/Placed.json"});
    auto check = [&] {
        SceneObject* b = world.FindByIdOrPath("p/b");
        ASSERT_NE(b, nullptr);
        Recorder* partner = b->GetComponent<Recorder>()->partner.get();
        ASSERT_NE(partner, nullptr);
        EXPECT_EQ(partner->label, "placed");
        EXPECT_EQ(&partner->object(), world.FindByIdOrPath("p/a"));
    };
    ASSERT_TRUE(manager.LoadNow("Placed"));
    check();
    ASSERT_TRUE(manager.LoadNow("First"));
    AsyncLoad load = SceneManager::LoadSceneAsync("Placed");
    waiting = {&load};
    StepUntil([&] { return load.isDone(); });
    EXPECT_FALSE(load.failed()) << load.error();
    check();
}
