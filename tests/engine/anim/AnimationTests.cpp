#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"

using namespace Engine;

// Records the calls animation events make, as the door sound component receives them.
class EventRecorder : public Component {
public:
    std::vector<std::string> calls;
    void Sound(int i) { calls.push_back("Sound " + std::to_string(i)); }
    // Stops the Animation from inside one of its own event calls, which shows whether events that
    // follow in the same step are still sent.
    void Halt() {
        calls.push_back("Halt");
        object().GetComponent<Animation>()->Stop();
    }
    // Registers the methods under the names that clips use in "call". A name with no registered
    // method, such as "Nobody" below, ends as a logged error.
    static void Describe(ClassBuilder<EventRecorder>& c) {
        c.Method("Sound", &EventRecorder::Sound);
        c.Method("Halt", &EventRecorder::Halt);
    }
};

namespace {

// Open turns the hinge 90 degrees in 1 s and Close turns it back in 0.5 s, so Close moves twice as
// fast. The curve path "Hinge" names a child of the object that holds the Animation.
constexpr const char* kDoorScene = R"({ "objects": [
  { "name": "Door", "id": "door",
    "components": [
      { "type": "EventRecorder" },
      { "type": "Animation", "playAutomatically": false, "clips": {
          "Open": { "length": 1.0,
            "curves": [ { "path": "Hinge", "property": "localRotation",
                          "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1, "value": [0, 90, 0] } ] } ],
            "events": [ { "time": 1.0, "call": "Sound", "arg": 1 } ] },
          "Close": { "length": 0.5,
            "curves": [ { "path": "Hinge", "property": "localRotation",
                          "keys": [ { "time": 0, "value": [0, 90, 0] }, { "time": 0.5, "value": [0, 0, 0] } ] } ] } } } ],
    "children": [ { "name": "Hinge" } ] } ] })";

class DoorTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneLoadResult r = BuildSceneFromText(world, kDoorScene, "scenes/Door.json", "Door", 0);
        ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].path + ": " + r.errors[0].message);
        world.ActivateScene(*r.scene);
        world.SetActiveScene(*r.scene);
        door = world.FindObject("Door");
        anim = door->GetComponent<Animation>();
        hinge = door->transform().Find("Hinge");
        events = door->GetComponent<EventRecorder>();
    }
    float HingeYaw() const { return hinge->localEulerAngles().y; }

    World world;
    SceneObject* door = nullptr;
    Animation* anim = nullptr;
    Transform* hinge = nullptr;
    EventRecorder* events = nullptr;
};

TEST_F(DoorTest, OpenClipTurnsTheChildToNinetyAtItsEndAndFiresItsEventOnce) {
    EXPECT_FALSE(anim->isPlaying());  // playAutomatically off
    ASSERT_TRUE(anim->Play("Open"));
    // 30 frames of 1/60 s make 0.5 s, half of the clip, so the yaw is 0.5 * 90 = 45.
    world.StepFrames(30);
    EXPECT_NEAR(HingeYaw(), 45.f, 0.5f);
    EXPECT_TRUE(events->calls.empty());
    world.StepFrames(30);
    EXPECT_NEAR(HingeYaw(), 90.f, 1e-3f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(events->calls.size(), 1u);  // in the clip's last frame
    world.StepFrames(60);
    EXPECT_NEAR(HingeYaw(), 90.f, 1e-3f);  // holds its last pose
    EXPECT_EQ(events->calls, (std::vector<std::string>{"Sound 1"}));
}

TEST_F(DoorTest, PlayReplacesWhatPlaysAndUnknownNamesChangeNothing) {
    anim->Play("Open");
    world.StepFrames(30);
    ASSERT_TRUE(anim->Play("Close"));  // plain replacement: the close clip starts from its own start
    // Close turns 90 degrees in 0.5 s, or 180 a second, so one frame of 1/60 s takes off 3 and
    // leaves 87.
    world.Step(1.f / 60);
    EXPECT_NEAR(HingeYaw(), 90.f - 3.f, 0.2f);
    EXPECT_FALSE(anim->Play("Slam"));
    EXPECT_TRUE(anim->IsPlaying("Close"));
    EXPECT_TRUE(anim->HasClip("Open"));
    EXPECT_FALSE(anim->HasClip("open"));
    world.StepFrames(40);
    EXPECT_NEAR(HingeYaw(), 0.f, 1e-3f);
    EXPECT_TRUE(events->calls.empty());  // the replaced clip never reached its event
}

// A door put back as it was saved: the open clip's end pose at once, no sound, nothing playing,
// even halfway through another clip.
TEST_F(DoorTest, ShowEndPosesTheEndAtOnceWithoutEvents) {
    anim->Play("Close");
    world.StepFrames(10);
    ASSERT_TRUE(anim->ShowEnd("Open"));
    EXPECT_NEAR(HingeYaw(), 90.f, 1e-3f);
    EXPECT_FALSE(anim->isPlaying());
    world.StepFrames(90);
    EXPECT_NEAR(HingeYaw(), 90.f, 1e-3f);
    EXPECT_TRUE(events->calls.empty());
    EXPECT_FALSE(anim->ShowEnd("Slam"));
    EXPECT_NEAR(HingeYaw(), 90.f, 1e-3f);
}

TEST(AnimationEvents, FireOncePerPassInOrderAndStopWhenAHandlerStops) {
    World world;
    SceneObject& o = world.CreateObject("Clock");
    auto* rec = o.AddComponent<EventRecorder>();
    auto* anim = o.AddComponent<Animation>();
    AnimationClip tick;
    tick.length = 0.25f;
    tick.loop = true;
    tick.events = {{0.f, "Sound", 0LL}, {0.1f, "Sound", 1LL}};
    anim->AddClip("Tick", tick);
    AnimationClip halt;
    halt.length = 1.f;
    halt.events = {{0.2f, "Halt", {}}, {0.3f, "Sound", 9LL}, {0.4f, "Nobody", {}}};
    anim->AddClip("Halt", halt);

    anim->Play("Tick");
    // The step crosses 0 and 0.1, wraps at 0.25 and lands at 0.05 of the next pass, where the
    // event at 0 is due again but the one at 0.1 is not.
    world.Step(0.3f);  // a long frame: one whole pass and the start of the next
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Sound 0", "Sound 1", "Sound 0"}));
    rec->calls.clear();
    // 0.05 + 3 * 0.025 = 0.125, which passes only the event at 0.1.
    world.StepFrames(3, 0.025f);  // to 0.125 of the second pass
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Sound 1"}));
    EXPECT_TRUE(anim->isPlaying());

    rec->calls.clear();
    LogCapture log;
    anim->Play("Halt");
    // This one step reaches both 0.2 and 0.3. Halt stops the clip at 0.2, so Sound 9 is dropped,
    // and the second step finds nothing playing.
    world.Step(0.3f);
    world.Step(0.3f);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Halt"}));
    EXPECT_FALSE(anim->isPlaying());

    anim->Play("Halt");
    rec->calls.clear();
    // The clip is edited while it plays: with Halt gone, the events at 0.3 and 0.4 are left, and 2
    // * 0.25 = 0.5 s passes both. The one without a receiver is logged once.
    anim->clips["Halt"].events.erase(anim->clips["Halt"].events.begin());
    world.StepFrames(2, 0.25f);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Sound 9"}));
    EXPECT_EQ(
        log.Messages(LogLevel::Error),
        (std::vector<std::string>{"[Animation] Event 'Nobody' of clip 'Halt' on 'Clock' has no receiver"}));
}

// A door whose clips are "Close" and "Open" and whose scene names no clip: loading it must not
// swing it shut and play its sound.
TEST(AnimationScene, WithoutAClipFieldNothingPlaysWhenItTurnsActive) {
    World world;
    SceneLoadResult r = BuildSceneFromText(world, R"({ "objects": [ { "name": "Door", "components": [
        { "type": "EventRecorder" },
        { "type": "Animation", "clips": {
            "Close": { "length": 0.5, "curves": [ { "property": "localRotation",
                "keys": [ { "time": 0, "value": [0, 90, 0] }, { "time": 0.5, "value": [0, 0, 0] } ] } ],
              "events": [ { "time": 0, "call": "Sound", "arg": 0 } ] },
            "Open": { "length": 1 } } } ] } ] })",
                                           "scenes/Door.json", "Door", 0);
    ASSERT_TRUE(r.ok());
    world.ActivateScene(*r.scene);
    auto* anim = world.FindFirst<Animation>();
    auto* events = world.FindFirst<EventRecorder>();
    ASSERT_TRUE(anim && events);
    EXPECT_TRUE(anim->playAutomatically);
    // Had Close started by itself, 5 frames would leave the door at 90 - 180 * 5 / 60 = 75 degrees
    // rather than 0.
    world.StepFrames(5);
    EXPECT_NEAR(anim->transform().localEulerAngles().y, 0.f, 1e-3f) << "the door did not swing";
    world.StepFrames(35);
    anim->object().SetActive(false);
    anim->object().SetActive(true);
    world.StepFrames(40);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FALSE(anim->Play()) << "no default clip to play";
    EXPECT_TRUE(events->calls.empty());
    ASSERT_TRUE(anim->Play("Close"));  // by name it still plays
    world.StepFrames(40);
    EXPECT_EQ(events->calls, (std::vector<std::string>{"Sound 0"}));
}

TEST(AnimationScene, PlaysItsDefaultClipAutomaticallyAndReportsBadClips) {
    World world;
    SceneLoadResult ok = BuildSceneFromText(world, R"({ "objects": [ { "name": "Fan", "components": [
        { "type": "Animation", "clip": "Spin", "clips": {
            "Idle": { "length": 1 },
            "Spin": { "length": 1, "loop": true, "curves": [ { "property": "localPosition",
                "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1, "value": [0, 2, 0] } ] } ] } } } ] } ] })",
                                            "scenes/Fan.json", "Fan", 0);
    ASSERT_TRUE(ok.ok());
    world.ActivateScene(*ok.scene);
    Animation* fan = world.FindFirst<Animation>();
    ASSERT_TRUE(fan);
    EXPECT_TRUE(fan->IsPlaying("Spin"));
    // The curve rises 2 units a second: 45 frames are 0.75 s, so y is 1.5. At 1.25 s the loop is
    // 0.25 s into its second pass, so y is 0.5.
    world.StepFrames(45);
    EXPECT_NEAR(fan->transform().localPosition().y, 1.5f, 1e-3f);
    world.StepFrames(30);  // wrapped: 1.25 s into a 1 s loop
    EXPECT_NEAR(fan->transform().localPosition().y, 0.5f, 1e-3f);

    // Six separate faults in one clip: an unknown field, an unknown property, an empty key list,
    // key times that run backwards, an event at 2 in a clip of length 1, and an array as argument.
    // Loading goes on after a fault, so one load reports them all.
    SceneLoadResult bad = BuildSceneFromText(world, R"({ "objects": [ { "name": "X", "components": [
        { "type": "Animation", "clips": { "A": { "length": 1, "speed": 2,
            "curves": [ { "property": "scale", "keys": [] },
                        { "property": "localRotation", "keys": [ { "time": 1, "value": [0, 0, 0] },
                                                                  { "time": 0.5, "value": [0, 1, 0] } ] } ],
            "events": [ { "time": 2, "call": "Sound" }, { "time": 0, "call": "Sound", "arg": [1] } ] } } } ] } ] })",
                                             "scenes/Bad.json", "Bad", 1);
    EXPECT_FALSE(bad.ok());
    std::vector<std::string> paths;
    for (auto& e : bad.errors)
        paths.push_back(e.path.substr(e.path.find("clips")));
    EXPECT_EQ(paths, (std::vector<std::string>{"clips.A.speed", "clips.A.curves[0].property",
                                               "clips.A.curves[0].keys", "clips.A.curves[1].keys[1].time",
                                               "clips.A.events[0].time", "clips.A.events[1].arg"}));
}

}  // namespace

namespace Tests {
/// The test classes above, for scene files (the program's REGISTER list names this).
void RegisterAnimationTestClasses() {
    Engine::Registry::Add<EventRecorder>();
}
}  // namespace Tests
