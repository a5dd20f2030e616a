/*
 * Checks the random house sounds (creak, noise and other layers) and the triggers that fire them,
 * by counting one-shots as simulated time passes. Step advances a World one frame and then lets
 * each layer's PlayCounter compare its source's one-shot count with the last one seen. Frames
 * stepped in another way are not observed until the next look. A test makes or loads a controller,
 * calls Watch, starts the schedule and compares the recorded play times with the due times the
 * controller reports. The trigger test uses a scene file and a teleported player instead of the
 * schedule.
 */
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "game/Audio/LayeredSoundController.h"
#include "game/Audio/SoundTrigger.h"
#include "tests/game/Audio/AudioScene.h"

using AudioSceneTest::kFrame;
using Brevmoor::Audio::LayeredSoundController;
using Brevmoor::Audio::SoundTrigger;

namespace {

/// Counts the one-shots a source starts, looked at once a frame.
struct PlayCounter {
    PlayCounter() = default;
    explicit PlayCounter(const Engine::AudioSource* s) : source(s) {}
    const Engine::AudioSource* source = nullptr;
    // One-shot count at the previous look. It follows the count down when clips end or are cut, so
    // the next rise is still noticed.
    int last = 0;
    std::vector<double> times;
    // Records one time per one-shot added since the last look, so two started in one frame give
    // two entries. Only the net rise is visible: a clip must outlast a frame to be seen, which the
    // 0.1 second clips (about six frames) do.
    void Look(double now) {
        const int count = Engine::Audio::OneShotCount(source);
        for (int i = last; i < count; ++i)
            times.push_back(now);
        last = count;
    }
    int plays() const { return static_cast<int>(times.size()); }
};

class LayeredSound : public AudioSceneTest::AudioScene {
protected:
    LayeredSoundController* layered = nullptr;
    PlayCounter creaks, noises, others;

    /// A controller made in code with one short clip per layer (or none where asked).
    void MakeController(Engine::World& w, bool otherClips = true) {
        auto& o = w.CreateObject("Layers");
        o.SetActive(false);
        layered = o.AddComponent<LayeredSoundController>();
        layered->creakClips = {AudioTest::Tone(0.1)};
        layered->noiseClips = {AudioTest::Tone(0.1), AudioTest::Tone(0.1, 0.5f)};
        if (otherClips) layered->otherClips = {AudioTest::Tone(0.1)};
        o.SetActive(true);
        Watch();
    }
    // Starts new counters with no recorded times. It must run again whenever `layered` points to
    // another controller, since the counters keep plain pointers to the old sources.
    void Watch() {
        creaks = PlayCounter(layered->creakSource.get());
        noises = PlayCounter(layered->noiseSource.get());
        others = PlayCounter(layered->otherSource.get());
    }
    void Step(Engine::World& w) {
        w.Step(kFrame);
        for (auto* c : {&creaks, &noises, &others})
            c->Look(w.time());
    }
    void StepFor(Engine::World& w, double seconds) {
        const double end = w.time() + seconds;
        // The small tolerance stops accumulated rounding from adding a frame when the time lands a
        // hair short of the end.
        while (w.time() + 1e-6 < end)
            Step(w);
    }
};

TEST_F(LayeredSound, SourcesAreSetUpOnceAndASecondControllerRemovesItself) {
    MakeController(world);
    EXPECT_EQ(LayeredSoundController::Instance(), layered);
    EXPECT_EQ(&layered->object().scene(), &world.persistentScene());
    // MakeController sets none of these volumes, so the expected values are the controller's own.
    const struct {
        Engine::AudioSource* source;
        float volume;
    } sources[] = {{layered->creakSource.get(), 0.4f},
                   {layered->noiseSource.get(), 0.3f},
                   {layered->otherSource.get(), 0.5f}};
    for (auto& s : sources) {
        ASSERT_NE(s.source, nullptr);
        EXPECT_FALSE(s.source->loop);
        EXPECT_FLOAT_EQ(s.source->volume, s.volume);
        EXPECT_EQ(s.source->spatialBlend, 0.f);
    }
    auto& again = world.CreateObject("Layers (next scene)");
    again.AddComponent<LayeredSoundController>();
    EXPECT_TRUE(again.destroyed());
    EXPECT_EQ(LayeredSoundController::Instance(), layered);
}

TEST_F(LayeredSound, FirstSoundsComeWithinEachLayersRange) {
    struct Range {
        const PlayCounter* counter;
        float min, max;
    };
    const Range ranges[] = {{&creaks, 5.f, 15.f}, {&noises, 3.f, 8.f}, {&others, 10.f, 20.f}};
    for (uint64_t seed : {1u, 7u, 42u, 2024u, 99991u}) {
        SCOPED_TRACE(seed);
        // A World per seed lets the previous controller go before the next is made; a second live
        // one would remove itself.
        Engine::World w;
        Engine::Random::Seed(seed);
        MakeController(w);
        // Starting at about 1 second rather than 0 shows that the ranges count from the start
        // call: a creak is then due between 6 and 16 on the World's clock.
        StepFor(w, 1.0);
        const double start = w.time();
        layered->StartLayeredSounds();
        // Read before stepping, because a due time moves on once its sound has played. These are
        // absolute World times, so they are compared with times[0] and not with `first`.
        const float drawn[] = {layered->NextCreakTime(), layered->NextNoiseTime(), layered->NextOtherTime()};
        // Covers the longest range, 20 seconds, with some frames to spare.
        StepFor(w, 20.2);
        for (size_t i = 0; i < 3; ++i) {
            const auto& r = ranges[i];
            const PlayCounter& c = *r.counter;
            ASSERT_GE(c.plays(), 1) << i;
            const double first = c.times[0] - start;
            EXPECT_GE(first, r.min - 1e-4) << i;
            // A sound plays on a frame, not between frames, so it may come up to one frame after
            // its due time.
            EXPECT_LE(first, r.max + kFrame + 1e-4) << i;
            EXPECT_NEAR(c.times[0], drawn[i], kFrame + 1e-4) << i;
        }
    }
}

TEST_F(LayeredSound, EqualBoundsPlayAtAFixedPeriodAndALayerWithoutClipsNever) {
    MakeController(world, false);
    layered->creakIntervalMin = layered->creakIntervalMax = 1.f;
    layered->noiseIntervalMin = layered->noiseIntervalMax = 0.5f;
    layered->otherIntervalMin = layered->otherIntervalMax = 0.25f;
    layered->StartLayeredSounds();
    const float otherDue = layered->NextOtherTime();
    StepFor(world, 5.05);
    auto expectPeriod = [](const PlayCounter& c, double period, int atLeast) {
        ASSERT_GE(c.plays(), atLeast);
        for (size_t i = 1; i < c.times.size(); ++i) {
            const double gap = c.times[i] - c.times[i - 1];
            EXPECT_GE(gap, period - 1e-4);
            EXPECT_LE(gap, period + kFrame + 1e-4);
        }
    };
    // Each gap may run a frame late, so fewer plays are required than 5.05 seconds divided by the
    // period: four creaks need at most 4.07 seconds and nine noises 4.65, while a fifth or tenth
    // could fall just outside.
    expectPeriod(creaks, 1.0, 4);
    expectPeriod(noises, 0.5, 9);
    EXPECT_EQ(others.plays(), 0);
    EXPECT_EQ(layered->NextOtherTime(), otherDue);  // tested every frame, never moved on
}

TEST_F(LayeredSound, StopCutsAndANewStartReschedulesFromItsOwnTime) {
    MakeController(world);
    layered->StartLayeredSounds();
    const float creakDue = layered->NextCreakTime();
    StepFor(world, 1.0);
    layered->StartLayeredSounds();  // active: the schedule stays
    EXPECT_EQ(layered->NextCreakTime(), creakDue);

    layered->PlayCreak();  // on request, whatever the schedule says
    // The counter sees the requested creak only when Step looks, so this must come before the stop
    // that cuts it.
    Step(world);
    EXPECT_EQ(creaks.plays(), 1);
    EXPECT_EQ(layered->NextCreakTime(), creakDue);
    layered->StopLayeredSounds();
    EXPECT_EQ(Engine::Audio::OneShotCount(layered->creakSource.get()), 0);  // cut at once
    EXPECT_FALSE(layered->IsActive());

    StepFor(world, 30.0);  // inactive: nothing plays
    // The one play is the requested creak. The first second was too short for any layer, as the
    // earliest range begins at 3 seconds.
    EXPECT_EQ(creaks.plays() + noises.plays() + others.plays(), 1);
    layered->PlayOther();  // still plays while inactive
    Step(world);
    EXPECT_EQ(others.plays(), 1);

    const float restart = static_cast<float>(world.time());
    layered->StartLayeredSounds();
    EXPECT_GE(layered->NextCreakTime(), restart + 5.f);
    EXPECT_LE(layered->NextCreakTime(), restart + 15.f);
    EXPECT_GE(layered->NextNoiseTime(), restart + 3.f);
    EXPECT_LE(layered->NextNoiseTime(), restart + 8.f);
    EXPECT_GE(layered->NextOtherTime(), restart + 10.f);
    EXPECT_LE(layered->NextOtherTime(), restart + 20.f);
    StepFor(world, 2.9);
    EXPECT_EQ(noises.plays(), 0);  // nothing is due before the earliest drawn time
}

// Two triggers and the player, through the scene file and real trigger pairs.
const char* kTriggerScene = R"({"objects": [
  {"name": "Layers", "id": "layers", "components": [
    {"type": "LayeredSoundController", "creakClips": ["sounds/creak.wav"], "noiseClips": ["sounds/creak.wav"]}]},
  {"name": "Stairs", "id": "stairs", "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
    {"type": "SoundTrigger", "delay": 0.5, "playCreak": true}]},
  {"name": "Hall", "id": "hall", "position": [10, 0, 0], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
    {"type": "AudioSource", "playOnAwake": false},
    {"type": "SoundTrigger", "triggerOnce": false, "playNoise": true,
     "customAudioSource": {"ref": "hall"}, "customClip": "sounds/creak.wav", "customVolume": 0.7}]},
  {"name": "Attic", "id": "attic", "position": [30, 0, 0], "components": [
    {"type": "SoundTrigger", "playCreak": true}]},
  {"name": "Crate", "id": "crate", "position": [-20, 0, 0], "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]},
  {"name": "Player", "id": "player", "tag": "Player", "position": [-10, 0, 0], "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}]}
]})";

TEST_F(LayeredSound, SoundTriggersFireForThePlayerWithTheirDelayAndOnceOnly) {
    Load(kTriggerScene);
    layered = &Get<LayeredSoundController>("layers");
    Watch();
    // Step looks only at the three layers, so the hall's own source needs this counter and the
    // lambda that updates it.
    PlayCounter own{Object("hall").GetComponent<Engine::AudioSource>()};
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Step(world);
            own.Look(world.time());
        }
    };
    auto& stairs = Get<SoundTrigger>("stairs");
    step(2);

    MoveTo("crate", {0, 0, 0});
    step(5);
    EXPECT_FALSE(stairs.HasTriggered());  // stays armed for the player

    MoveTo("player", {0, 0, 0});
    step(2);
    ASSERT_TRUE(stairs.HasTriggered());
    // Read after two frames, so the entry itself may have happened a frame earlier. That is why
    // the delay measured below may be a frame short of 0.5.
    const double entered = world.time();
    EXPECT_EQ(creaks.plays(), 0);  // waits for its delay
    MoveTo("player", {-10, 0, 0});
    step(3);
    MoveTo("player", {0, 0, 0});  // back in during the delay: once only
    step(3);
    // Leaving and returning took only six frames, about 0.1 second. Two more seconds would also
    // bring out a second creak, had the return started another delay.
    StepFor(world, 2.0);
    ASSERT_EQ(creaks.plays(), 1);
    EXPECT_GE(creaks.times[0] - entered, 0.5 - kFrame - 1e-4);
    EXPECT_LE(creaks.times[0] - entered, 0.5 + kFrame + 1e-4);

    // Every entry fires the hall, at once: the noise layer and its own clip at its own volume.
    for (int entry = 1; entry <= 2; ++entry) {
        // Each round lasts four frames and the clip about six, so the second one-shot overlaps the
        // first and the count still rises by one.
        MoveTo("player", {10, 0, 0});
        step(2);
        EXPECT_EQ(noises.plays(), entry);
        EXPECT_EQ(own.plays(), entry);
        MoveTo("player", {-10, 0, 0});
        step(2);
    }

    // Called by name on a fired trigger and on one never entered: plays, the flag stays as it was.
    ASSERT_TRUE(Engine::Registry::Call(stairs, "TriggerSound", {}));
    auto& attic = Get<SoundTrigger>("attic");
    attic.TriggerSound();
    step(1);
    // One creak from the stairs' entry plus one from each direct call. Both calls show after a
    // single frame, so TriggerSound does not wait for the stairs' 0.5 second delay.
    EXPECT_EQ(creaks.plays(), 3);
    EXPECT_TRUE(stairs.HasTriggered());
    EXPECT_FALSE(attic.HasTriggered());

    // Without the controller the trigger's own clip still plays.
    world.Destroy(layered->object());
    EXPECT_EQ(LayeredSoundController::Instance(), nullptr);
    MoveTo("player", {10, 0, 0});
    step(2);
    EXPECT_EQ(own.plays(), 3);
}

}  // namespace
