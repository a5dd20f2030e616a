#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/Environment/DoorOpening.h"
#include "game/Interaction/IInteractable.h"
#include "game/Interaction/PickupItem.h"
#include "game/Interaction/PlayerInteractor.h"
#include "game/UI/TaskSystem.h"
#include "tests/TestPaths.h"

namespace {

constexpr float kStep = 0.02f;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A scene file built and activated in a World with silent audio and a 1280x720 screen.
class SceneRun : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEchoToStderr(false);
        Engine::Audio::UseSilentBackend();
        Engine::Input::Reset();
        Engine::Screen::SetSize(1280, 720);
    }
    void TearDown() override {
        Engine::Input::Reset();
        Engine::Audio::Shutdown();
    }
    void Load(const std::string& text, const std::string& file) {
        auto result = Engine::BuildSceneFromText(world, text, file, "House", 0);
        ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].ToString());
        world.SetActiveScene(*result.scene);
        world.ActivateScene(*result.scene);
    }
    Engine::SceneObject& Object(const char* id) { return *world.FindByIdOrPath(id); }
    template <class T>
    T& Get(const char* id) {
        return *Object(id).GetComponent<T>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kStep);
    }
    /// A tap on the action button (canvas point 300, 300 on a canvas scaled by 2/3).
    void TapActionButton() {
        Engine::Input::InjectClick(Engine::Vec2{200, 200});
        world.Step(kStep);
    }
    bool ActionShown() {
        return Engine::Registry::Dump(
            *Object("action").GetComponentByName("ActionButton"))["state"]["visible"];
    }

    Engine::LogCapture log;
    Engine::World world;
};

// The play screen end to end, stepped frame by frame: the detector volume under the camera finds
// the flashlight, the prompt and the button follow, a tap picks it up (sound, beam, checkpoint and
// its task), the choice clears at the next pass; at the front door the button shows with the
// prompt saying what a tap does, and a tap opens it, its clip's event playing the door sound.
TEST_F(SceneRun, PickUpTheFlashlightThenOpenTheFrontDoor) {
    Load(ReadFile(Tests::SourceDir() + "/tests/scenes/interaction/House.json"), "House.json");
    auto& promptGroup = Get<Engine::FadeGroup>("prompt");
    auto& promptLabel = Get<Engine::TextLabel>("prompt");
    Frames(8);  // the volume fills, then a selection pass
    EXPECT_EQ(promptGroup.alpha, 1.f);
    EXPECT_EQ(promptLabel.GetText(), "Pick Up");
    EXPECT_TRUE(ActionShown());
    EXPECT_FALSE(log.Contains("[PlayerInteractor]"));  // found under the configured camera

    TapActionButton();
    EXPECT_FALSE(Object("flashlight").activeSelf());
    EXPECT_TRUE(Object("beam").activeSelf());
    EXPECT_EQ(log.Count("[Checkpoint] Активируется: hall"), 1);
    EXPECT_EQ(Brevmoor::UI::TaskSystem::Instance()->CurrentTask(), "Open the front door");
    EXPECT_EQ(Engine::Audio::OneShotCount(nullptr), 1);  // the pickup sound, left at the item's place
    Frames(6);
    EXPECT_EQ(promptGroup.alpha, 0.f);
    EXPECT_EQ(promptLabel.GetText(), "");
    EXPECT_FALSE(ActionShown());

    // To the front door: the button shows, and the prompt says it opens the door.
    Object("player").transform().SetPosition({0, 1, 5});
    Frames(2);
    ASSERT_EQ(Brevmoor::Environment::DoorOpening::CurrentNearby(),
              &Get<Brevmoor::Environment::DoorOpening>("frontDoor"));
    EXPECT_TRUE(ActionShown());
    EXPECT_EQ(promptGroup.alpha, 1.f);
    EXPECT_EQ(promptLabel.GetText(), "Open");

    TapActionButton();
    EXPECT_EQ(promptLabel.GetText(), "Close");
    EXPECT_FALSE(Get<Engine::Collider>("leaf").enabled());
    EXPECT_TRUE(Get<Engine::Animation>("frontDoor").IsPlaying("Open"));
    Frames(10);
    EXPECT_EQ(Engine::Audio::OneShotCount(&Get<Engine::AudioSource>("frontDoor")), 1);
    Frames(20);
    EXPECT_NEAR(Object("leaf").transform().localEulerAngles().y, 90.f, 1e-3f);
    auto dump = Engine::Registry::Dump(Get<Brevmoor::Environment::DoorOpening>("frontDoor"));
    EXPECT_EQ(dump["_isOpened"], true);
    EXPECT_EQ(dump["state"]["_isPlayerInZone"], true);

    // Walking away hides the button and the prompt again.
    Object("player").transform().SetPosition({0, 1, -10});
    Frames(2);
    EXPECT_FALSE(ActionShown());
    EXPECT_EQ(promptGroup.alpha, 0.f);
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Warning).empty());
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
}

// A door's animation player left with its defaults plays nothing when the scene loads: no clip
// runs, so no door sound is heard and the leaf stays where the scene put it.
TEST_F(SceneRun, ADoorPlaysNothingWhenTheSceneLoads) {
    Load(R"({"objects": [
      {"name": "Back Door", "id": "door", "components": [
        {"type": "AudioSource", "playOnAwake": false},
        {"type": "Animation", "clips": {
          "Close": {"length": 0.2, "events": [{"time": 0, "call": "AudioEvantPlay", "arg": 1}]},
          "Open": {"length": 0.2, "events": [{"time": 0, "call": "AudioEvantPlay", "arg": 0}]}}},
        {"type": "Door_sound", "AudioEvent": "sounds/door_open.ogg", "AudioEvent_2": "sounds/door_close.ogg"},
        {"type": "DoorOpening"}]}]})",
         "Door.json");
    Frames(5);
    auto& animation = Get<Engine::Animation>("door");
    EXPECT_FALSE(animation.isPlaying());
    EXPECT_EQ(animation.current(), "");
    EXPECT_EQ(Engine::Audio::OneShotCount(&Get<Engine::AudioSource>("door")), 0);
}

// The usual layout in ray mode: the interactor on the player, its camera left empty, the main
// camera a child of the player (not yet on when the interactor is created), or one switched on
// later. The interactor takes it once it is there and aims with it.
class RayCamera : public SceneRun, public ::testing::WithParamInterface<bool> {};

TEST_P(RayCamera, TheInteractorTakesTheMainCameraOnceItIsOn) {
    const bool cameraLater = GetParam();
    Load(std::string(R"({"objects": [
          {"name": "Player", "id": "player", "tag": "Player", "components": [
            {"type": "PlayerInteractor", "useDetectionCollector": false}], "children": [
            {"name": "Eye", "id": "eye", "tag": "MainCamera", "position": [0, 0.6, 0], "active": )") +
             (cameraLater ? "false" : "true") + R"(, "components": [{"type": "Camera"}]}]},
          {"name": "Key", "id": "key", "tag": "Pickupitem", "position": [0, 0.6, 2], "components": [
            {"type": "BoxCollider", "size": [0.4, 0.4, 0.4]}, {"type": "PickupItem"}]}]})",
         "Ray.json");
    Frames(3);
    auto& interactor = Get<Brevmoor::Interaction::PlayerInteractor>("player");
    if (cameraLater) {
        EXPECT_EQ(interactor.CurrentTarget(), nullptr);
        Object("eye").SetActive(true);
        Frames(2);
    }
    EXPECT_EQ(interactor.playerCamera.get(), &Get<Engine::Camera>("eye"));
    EXPECT_EQ(interactor.CurrentTarget(),
              static_cast<Brevmoor::Interaction::IInteractable*>(&Get<PickupItem>("key")));
}

INSTANTIATE_TEST_SUITE_P(Layouts, RayCamera, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "SwitchedOnLater" : "ChildOfThePlayer");
});

}  // namespace
