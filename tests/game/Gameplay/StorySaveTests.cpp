// The story survives an interruption: the saved text and what a damaged one gives; then the
// shipped boot, menu and Game scenes through the real frame loop: checkpoints reached and saved,
// back to the title screen, Continue puts the world back and the checkpoint speaks again; a
// stale or damaged save starts the story from the beginning with a warning; New Game and the
// ending forget the save.
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/TextLabel.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Environment/DoorOpening.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Gameplay/Checkpoint.h"
#include "game/Gameplay/StorySave.h"
#include "game/Interaction/PickupItem.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/MainMenuButton.h"
#include "game/UI/TaskSystem.h"
#include "tests/game/UI/MenuFixture.h"

using Brevmoor::Gameplay::Checkpoint;
using Brevmoor::Gameplay::StorySave;
using Snapshot = Brevmoor::Gameplay::StorySave::Snapshot;
using MenuTest::kFrame;

namespace {

Snapshot Sample() {
    Snapshot s;
    s.scene = "Game";
    s.digest = "0123456789abcdef";
    s.checkpoint = "checkpoint2";
    s.reached = {"checkpoint1", "checkpoint2"};
    s.position = {1.5f, 0.9f, -2.25f};
    s.yaw = -90.f;
    s.pitch = 12.5f;
    s.objects = {{"fuseItem", true}, {"flashlightItem", false}};
    s.doors = {{"house/frontDoor", true}};
    s.flashlightOn = true;
    return s;
}

TEST(StorySaveText, ReadsBackWhatItWrote) {
    const Snapshot s = Sample();
    std::string error;
    auto back = Snapshot::FromText(s.ToText(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->scene, s.scene);
    EXPECT_EQ(back->digest, s.digest);
    EXPECT_EQ(back->checkpoint, s.checkpoint);
    EXPECT_EQ(back->reached, s.reached);
    EXPECT_EQ(back->position, s.position);
    EXPECT_EQ(back->yaw, s.yaw);
    EXPECT_EQ(back->pitch, s.pitch);
    EXPECT_EQ(back->doors, s.doors);
    EXPECT_EQ(back->flashlightOn, true);
    ASSERT_EQ(back->objects.size(), 2u);  // kept by id (in the text's order)
    for (const auto& [id, active] : back->objects)
        EXPECT_EQ(active, id == "fuseItem") << id;
}

TEST(StorySaveText, ADamagedTextIsRefusedWithItsReason) {
    const std::string good = Sample().ToText();
    auto with = [&](const std::string& key, const std::string& value) {
        nlohmann::json j = nlohmann::json::parse(good);
        if (value.empty())
            j.erase(key);
        else
            j[key] = nlohmann::json::parse(value);
        return j.dump();
    };
    struct Case {
        std::string name, text, reason;
    };
    const Case cases[] = {
        {"empty", "", "not a JSON object"},
        {"cut short", good.substr(0, good.size() / 2), "not a JSON object"},
        {"a list", "[1, 2]", "not a JSON object"},
        {"another version", with("version", "2"), "not a save of this game's version"},
        {"no scene", with("scene", ""), "no \"scene\""},
        {"an empty checkpoint", with("checkpoint", "\"\""), "no \"checkpoint\""},
        {"reached ends elsewhere", with("reached", R"(["checkpoint2", "checkpoint1"])"), "\"reached\""},
        {"reached empty", with("reached", "[]"), "\"reached\""},
        {"reached holds a number", with("reached", R"([3, "checkpoint2"])"), "\"reached\""},
        {"a position of two", with("player", R"({"position": [1, 2], "yaw": 0, "pitch": 0})"), "player"},
        {"a pitch past straight down", with("player", R"({"position": [1, 2, 3], "yaw": 0, "pitch": 91})"),
         "player"},
        {"a yaw of text", with("player", R"({"position": [1, 2, 3], "yaw": "west", "pitch": 0})"), "player"},
        {"a place far off the map", with("player", R"({"position": [1, 2, 1e30], "yaw": 0, "pitch": 0})"),
         "player"},
        {"a version past the integers", with("version", "4294967297"), "version"},
        {"an object flag of text", with("objects", R"({"fuseItem": "yes"})"), "\"objects\""},
        {"doors missing", with("doors", ""), "\"doors\""},
        {"no flashlight", with("flashlightOn", ""), "flashlightOn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Snapshot::FromText(c.text, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// `brevmoor validate` refuses a save list naming something that is not a door.
TEST(StorySaveCheck, EveryDoorIsADoor) {
    auto errors = Engine::ValidateSceneText(R"({"objects": [
      {"name": "Crate", "id": "crate", "components": [{"type": "BoxCollider"}]},
      {"name": "Save", "components": [
        {"type": "StorySave", "doors": [{"ref": "crate", "type": "BoxCollider"}]}]}]})",
                                            "scenes/Bad.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].ToString().find("objects[1].components[0].doors[0]"), std::string::npos)
        << errors[0].ToString();
    EXPECT_NE(errors[0].ToString().find("not BoxCollider"), std::string::npos) << errors[0].ToString();
}

// The shipped scenes, from the boot scene on, with the scripted ad SDK.
struct StorySaveFlow : MenuTest::Fixture {
    Engine::SceneObject& Obj(const std::string& id) {
        auto* o = world.FindByIdOrPath(id);
        if (!o) throw std::runtime_error("no object " + id);
        return *o;
    }
    template <class T>
    T& Get(const std::string& id) {
        return *Obj(id).GetComponent<T>();
    }
    Checkpoint& Cp(const std::string& id) { return Get<Checkpoint>(id); }
    /// A text in the player's language (never the key itself).
    std::string Text(const std::string& key) {
        auto* lm = Brevmoor::Localization::LocalizationManager::Instance();
        std::string text = lm ? lm->GetText(key) : key;
        EXPECT_NE(text, key);
        return text;
    }
    std::string Saved() { return Engine::Preferences::GetString(StorySave::kSaveKey); }
    Snapshot SavedSnapshot() {
        std::string error;
        auto s = Snapshot::FromText(Saved(), error);
        EXPECT_TRUE(s) << error;
        return s ? *s : Snapshot{};
    }
    /// New Game or Continue on the title screen, the interstitial over the loading screen, the
    /// Game scene.
    void Start(const std::string& button) {
        sdk->FireLoaded();
        Tap(button);
        ASSERT_TRUE(StepUntil([&] { return sdk->Count("Show") > shows; }));
        ++shows;
        sdk->FireClosed();
        ASSERT_TRUE(StepUntil([&] { return Active() == "Game"; }));
    }
    void BackToTheMenu() {
        Obj("pause/panel").GetComponent<Brevmoor::UI::MainMenuButton>()->LoadMainMenu();
        ASSERT_TRUE(StepUntil([&] { return Active() == "MainMenu"; }));
        world.Step(kFrame);
    }
    /// The row of a title-screen button (0 at the top).
    int Row(const std::string& id) {
        return static_cast<int>(std::lround((-262.f - Get<Engine::UiRect>(id).anchoredPosition().y) / 112.f));
    }
    void Seconds(double s) {
        for (double t = 0; t < s; t += kFrame)
            world.Step(kFrame);
    }
    /// Plays from the gate into the hall, takes the flashlight, opens the front door and turns
    /// the flashlight off: the third checkpoint saved with that world.
    void PlayToTheThirdCheckpoint() {
        ASSERT_TRUE(StepUntil([&] { return log.Contains("[StorySave] Saved at checkpoint1"); }, {}, 3000));
        ASSERT_TRUE(StepUntil([&] { return Cp("checkpoint2").IsTriggerEnabled(); }, {}, 600));
        Get<Brevmoor::Environment::DoorOpening>("house/frontDoor").SetOpenAtOnce(true);
        Engine::Vec3 hall = Obj("checkpoint2").transform().position();  // in the hall's checkpoint volume
        Obj("player").transform().SetPosition({hall.x + 0.5f, 0.9f, hall.z});
        ASSERT_TRUE(StepUntil([&] { return log.Contains("[StorySave] Saved at checkpoint2"); }, {}, 600));
        Seconds(5.0);  // its task is set and the flashlight lies there
        ASSERT_TRUE(Obj("flashlightItem").activeSelf());
        const Engine::Vec3 item = Obj("flashlightItem").transform().position();
        Obj("player").transform().SetPositionAndRotation({item.x + 0.8f, 0.9f, item.z},
                                                         Engine::Math::Euler(0, -80, 0));
        Get<PickupItem>("flashlightItem").Interact(nullptr);
        Get<Engine::Light>("flashlight").SetEnabled(false);  // F
        ASSERT_TRUE(StepUntil([&] { return log.Contains("[StorySave] Saved at checkpoint3"); }, {}, 600));
    }
    int shows = 0;
};

TEST_F(StorySaveFlow, ContinuePutsTheWorldOfTheLastCheckpointBack) {
    Engine::Preferences::SetString(Brevmoor::Localization::LocalizationManager::kLanguageKey, "ru");
    ASSERT_TRUE(BootToMenu());
    world.Step(kFrame);
    EXPECT_FALSE(Obj("continueButton").activeSelf()) << "nothing saved yet";
    EXPECT_EQ(Row("settingsButton"), 1);
    Start("newGameButton");
    PlayToTheThirdCheckpoint();
    const Snapshot saved = SavedSnapshot();
    EXPECT_EQ(saved.reached, (std::vector<std::string>{"checkpoint1", "checkpoint2", "checkpoint3"}));
    EXPECT_EQ(saved.digest, world.activeScene().sourceDigest());
    const Engine::Vec3 where = Obj("player").transform().position();
    EXPECT_LT(glm::distance(saved.position, where), 1e-3f);
    EXPECT_NEAR(saved.yaw, -80.f, 1e-3f);

    // Interrupted: the flashlight switched on since does not count, the checkpoint is what is kept
    // (taking the fuse would reach the next checkpoint).
    Get<Engine::Light>("flashlight").SetEnabled(true);
    world.Step(kFrame);
    BackToTheMenu();
    EXPECT_TRUE(Obj("continueButton").activeSelf());
    EXPECT_EQ(Row("continueButton"), 1);
    EXPECT_EQ(Row("settingsButton"), 2);
    EXPECT_EQ(Row("quitButton"), 4);
    EXPECT_EQ(world.FindByIdOrPath("/Menu Canvas/Title Column/Continue/Label")
                  ->GetComponent<Engine::TextLabel>()
                  ->GetText(),
              Text("settings.continue"));

    log.Clear();
    Start("continueButton");
    EXPECT_FALSE(Obj("intro").activeSelf()) << "off before its first frame";
    world.Step(kFrame);
    EXPECT_EQ(log.Count("[StorySave] Going on from checkpoint3"), 1);
    EXPECT_FALSE(Obj("intro").activeSelf());
    EXPECT_FALSE(Obj("introBlack").activeSelf());
    // The world as it was: the flashlight taken and switched off, the fuse back on the counter,
    // the front door open (its leaf swung, its blocker off), the player where he stood.
    EXPECT_FALSE(Obj("flashlightItem").activeSelf());
    EXPECT_TRUE(Obj("flashlight").activeSelf());
    EXPECT_FALSE(Get<Engine::Light>("flashlight").enabled());
    EXPECT_TRUE(Obj("fuseItem").activeSelf());
    EXPECT_FALSE(Obj("fuseBoxSpot").activeSelf());
    EXPECT_TRUE(Get<Brevmoor::Environment::DoorOpening>("house/frontDoor").IsOpened());
    EXPECT_FALSE(Get<Engine::Collider>("house/frontDoorLeaf").enabled());
    EXPECT_NEAR(Obj("house/frontDoorLeaf").transform().localEulerAngles().y, 260.f, 1e-2f);  // -100
    EXPECT_TRUE(Cp("checkpoint1").IsCompleted());
    EXPECT_TRUE(Cp("checkpoint2").IsCompleted());
    EXPECT_FALSE(Cp("checkpoint2").IsTriggerEnabled());
    Seconds(0.5);
    EXPECT_LT(glm::distance(Obj("player").transform().position(), where), 0.02f);
    EXPECT_NEAR(Engine::Math::WrapAngle(Obj("player").transform().eulerAngles().y), -80.f, 1e-2f);
    EXPECT_TRUE(Get<SimpleFPSController>("player").enabled()) << "the controls are the player's";
    EXPECT_TRUE(Brevmoor::Audio::AmbientSoundController::Instance()->IsPlaying());
    EXPECT_TRUE(Brevmoor::Audio::AmbientSoundController::Instance()->IsIndoors());
    EXPECT_TRUE(Brevmoor::Audio::LayeredSoundController::Instance()->IsActive());
    // The checkpoint speaks again, then its task.
    EXPECT_EQ(Get<Engine::TextLabel>("hud/monologueText").GetText(),
              Text("checkpoints.checkpoint3.monologue"));
    EXPECT_FALSE(Brevmoor::UI::TaskSystem::Instance()->HasActiveTask());
    Seconds(4.5);
    EXPECT_EQ(Brevmoor::UI::TaskSystem::Instance()->CurrentTask(), Text("checkpoints.checkpoint3.task"));
    EXPECT_EQ(log.Messages(Engine::LogLevel::Warning), std::vector<std::string>{});
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error), std::vector<std::string>{});

    // The ending forgets it.
    ASSERT_FALSE(Saved().empty());
    Obj("ending").SetActive(true);
    EXPECT_FALSE(Engine::Preferences::HasKey(StorySave::kSaveKey));
}

TEST_F(StorySaveFlow, AStaleOrDamagedSaveStartsTheStoryFromTheBeginning) {
    ASSERT_TRUE(BootToMenu());
    Start("newGameButton");
    ASSERT_TRUE(StepUntil([&] { return log.Contains("[StorySave] Saved at checkpoint1"); }, {}, 3000));
    Snapshot stale = SavedSnapshot();
    stale.digest = "ffffffffffffffff";  // made before the scene changed
    Engine::Preferences::SetString(StorySave::kSaveKey, stale.ToText());
    BackToTheMenu();
    ASSERT_TRUE(Obj("continueButton").activeSelf());
    log.Clear();
    Start("continueButton");
    EXPECT_EQ(
        log.Messages(Engine::LogLevel::Warning),
        std::vector<std::string>{"[StorySave] The saved checkpoint in " + Engine::Preferences::File() +
                                 " cannot be used (the scene has changed since it was saved): the story "
                                 "starts from the beginning"});
    EXPECT_FALSE(Engine::Preferences::HasKey(StorySave::kSaveKey));
    world.Step(kFrame);
    EXPECT_TRUE(Obj("intro").activeSelf()) << "the opening plays";
    EXPECT_FALSE(Get<SimpleFPSController>("player").enabled());

    // Unreadable: the title screen offers New Game only.
    Engine::Preferences::SetString(StorySave::kSaveKey, "{\"version\": 1, \"scene\": ");
    log.Clear();
    BackToTheMenu();
    EXPECT_FALSE(Obj("continueButton").activeSelf());
    EXPECT_EQ(Row("settingsButton"), 1);
    EXPECT_EQ(log.Count("[StorySave] The saved checkpoint in " + Engine::Preferences::File() +
                        " cannot be read (not a JSON object): it is dropped"),
              1);
    EXPECT_FALSE(Engine::Preferences::HasKey(StorySave::kSaveKey));
}

TEST_F(StorySaveFlow, NewGameForgetsTheSave) {
    ASSERT_TRUE(BootToMenu());
    Start("newGameButton");
    ASSERT_TRUE(StepUntil([&] { return log.Contains("[StorySave] Saved at checkpoint1"); }, {}, 3000));
    BackToTheMenu();
    ASSERT_TRUE(Obj("continueButton").activeSelf());
    Start("newGameButton");
    EXPECT_FALSE(Engine::Preferences::HasKey(StorySave::kSaveKey));
    world.Step(kFrame);
    EXPECT_TRUE(Obj("intro").activeSelf());
    EXPECT_FALSE(log.Contains("[StorySave] Going on"));
}

}  // namespace
