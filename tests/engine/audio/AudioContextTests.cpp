// Each World's audio is its own: sources, one-shots, the clock of a device-less backend and the
// pause belong to one World, and go with it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioContext.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneFile.h"
#include "tests/engine/audio/AudioTestKit.h"

using namespace Engine;
using AudioTest::Rms;
using AudioTest::Tone;

namespace {

// A door that creaks open once (1.5 s, a file the build made) and a radio left on, heard by a
// listener at the origin.
constexpr const char* kRoom = R"({"objects": [
  {"name": "Ears", "id": "ears", "components": [{"type": "AudioListener"}]},
  {"name": "Door", "id": "door", "position": [2, 0, 0],
   "components": [{"type": "AudioSource", "clip": "sounds/door_open.ogg", "spatialBlend": 1}]},
  {"name": "Radio", "id": "radio",
   "components": [{"type": "AudioSource", "clip": "sounds/rain.ogg", "loop": true, "volume": 0.5}]}]})";

void LoadRoom(World& world) {
    SceneLoadResult r = BuildSceneFromText(world, kRoom, "Room.json", "Room", 0);
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].ToString());
    world.SetActiveScene(*r.scene);
    world.ActivateScene(*r.scene);
}

AudioSource& Source(World& world, const char* id) {
    return *world.FindByIdOrPath(id)->GetComponent<AudioSource>();
}

double PlayPosition(World& world, const char* id) {
    return Audio::Backend().Position(Source(world, id).voice().id);
}

class WorldAudio : public ::testing::Test {
protected:
    void SetUp() override { Audio::UseSilentBackend(); }
    void TearDown() override { Audio::Shutdown(); }
};

TEST_F(WorldAudio, TwoWorldsFromOneSceneFileKeepTheirOwnClocksPausesAndOneShots) {
    World a, b;
    LoadRoom(a);
    LoadRoom(b);
    ASSERT_TRUE(Source(a, "door").isPlaying() && Source(b, "door").isPlaying());
    Source(a, "radio").PlayOneShot(Tone(2.0));
    AudioSource::PlayClipAtPoint(Tone(2.0), Vec3(1.f), 1.f);  // in b, the current World

    a.StepFrames(30);  // half a second of a: b's sounds stand still
    b.StepFrames(6);
    EXPECT_NEAR(PlayPosition(a, "door"), 0.5, 1e-3);
    EXPECT_NEAR(PlayPosition(b, "door"), 0.1, 1e-3);
    a.MakeCurrent();
    EXPECT_EQ(Audio::OneShotCount(&Source(a, "radio")), 1);
    EXPECT_EQ(Audio::OneShotCount(nullptr), 0);
    b.MakeCurrent();
    EXPECT_EQ(Audio::OneShotCount(&Source(a, "radio")), 0);
    EXPECT_EQ(Audio::OneShotCount(nullptr), 1);

    // A paused World holds its own voices; the other plays on through the pause.
    a.SetPaused(true);
    for (int i = 0; i < 90; ++i) {
        a.Step(1.f / 60);
        b.Step(1.f / 60);
    }
    EXPECT_TRUE(Source(a, "door").isPlaying());
    EXPECT_NEAR(PlayPosition(a, "door"), 0.5, 1e-3);
    EXPECT_FALSE(Source(b, "door").isPlaying()) << "b's door ended: 1.6 s of b";
    a.MakeCurrent();
    EXPECT_TRUE(Audio::IsPaused());
    b.MakeCurrent();
    EXPECT_FALSE(Audio::IsPaused());

    a.SetPaused(false);
    a.StepFrames(59);
    EXPECT_TRUE(Source(a, "door").isPlaying());
    a.StepFrames(1);
    EXPECT_FALSE(Source(a, "door").isPlaying()) << "ends 1.5 s of its own World's time after it began";
    EXPECT_TRUE(Source(a, "radio").isPlaying());
}

TEST_F(WorldAudio, ADestroyedWorldTakesItsVoicesAndOneShotsWithIt) {
    auto first = std::make_unique<World>();
    LoadRoom(*first);
    AudioSource::PlayClipAtPoint(Tone(5.0), Vec3(0.f), 1.f);
    VoiceId radio = Source(*first, "radio").voice().id;
    first->StepFrames(3);
    ASSERT_TRUE(Audio::Backend().IsPlaying(radio));
    first.reset();
    EXPECT_FALSE(Audio::Backend().IsPlaying(radio));

    World second;
    EXPECT_EQ(Audio::OneShotCount(nullptr), 0) << "the first World's clip at a point left with it";
    LoadRoom(second);
    second.StepFrames(3);
    EXPECT_TRUE(Source(second, "radio").isPlaying());
    EXPECT_NEAR(PlayPosition(second, "door"), 0.05, 1e-3);
}

// On a device the hold is OpenAL's: only the paused World goes quiet.
using LoopbackAudio = AudioTest::LoopbackWorld;

TEST_F(LoopbackAudio, APausedWorldSilencesOnlyItsOwnVoices) {
    World other;
    auto play = [](World& w, float amplitude, double hz) {
        SceneObject& o = w.CreateObject("Speaker");
        auto* s = o.AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = true;
        s->clip = Tone(1.0, amplitude, hz);
        s->Play();
        return s;
    };
    AudioSource* mine = play(world, 0.6f, 441.0);
    AudioSource* theirs = play(other, 0.3f, 882.0);
    auto frame = [&] {
        other.Step(1.f / 60);
        return Frame();  // steps `world`, renders the mix of both
    };
    frame();
    double both = std::sqrt(0.6 * 0.6 + 0.3 * 0.3) / std::sqrt(2.0);
    EXPECT_NEAR(Rms(frame()), both, both * 0.05);

    world.SetPaused(true);
    frame();
    EXPECT_NEAR(Rms(frame()), 0.3 / std::sqrt(2.0), 0.01) << "only the other World is heard";
    EXPECT_TRUE(mine->isPlaying());
    other.SetPaused(true);
    frame();
    EXPECT_LT(Rms(frame()), 1e-4);
    EXPECT_TRUE(theirs->isPlaying());

    world.SetPaused(false);
    other.SetPaused(false);
    frame();
    EXPECT_NEAR(Rms(frame()), both, both * 0.05);
}

}  // namespace
