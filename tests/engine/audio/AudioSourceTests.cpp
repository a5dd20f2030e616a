/*
 * Plays generated sine tones through AudioSource and judges the result by the samples that come
 * out. The LoopbackAudio tests use a fixture whose Frame() steps the World and then renders the
 * same span of sound, 735 samples at 60 frames a second, so levels are compared as RMS and silence
 * as peak. The SilentAudio tests install a backend of their own to compare timing, and call
 * Audio::Shutdown() themselves because no fixture does it for them. The last test looks the
 * components up in the reflection registry.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "tests/engine/audio/AudioTestKit.h"

using namespace Engine;
using AudioTest::Rms;
using AudioTest::Tone;

namespace {

// Largest absolute sample, 0 for an empty vector. The silence checks use it because a single click
// shows here in full, while Rms would average it over the frame.
double Peak(const std::vector<float>& v) {
    double p = 0;
    for (float f : v)
        p = std::max(p, double(std::abs(f)));
    return p;
}

AudioSource& MakeSource(World& world, AudioClipPtr clip, bool loop, float volume = 1.f) {
    SceneObject& o = world.CreateObject("Speaker");
    auto* s = o.AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = std::move(clip);
    s->loop = loop;
    s->volume = volume;
    return *s;
}

using LoopbackAudio = AudioTest::LoopbackWorld;

TEST_F(LoopbackAudio, LoopingSourceAtHalfVolumeRendersAtHalfTheClipLevel) {
    AudioSource& s = MakeSource(world, Tone(0.25, 0.8f), true, 0.5f);
    s.Play();
    // Well past the clip's end: a loop that stopped would render silence here.
    std::vector<float> out = Frames(40);
    // A sine's RMS is its amplitude over the square root of 2, here 0.4 / 1.414 = 0.283. One frame
    // holds 7.35 periods of the 441 Hz tone, not a whole number, so the measured value strays a
    // little from that.
    double expected = 0.5 * 0.8 / std::sqrt(2.0);
    EXPECT_NEAR(Rms(out), expected, expected * 0.03);
    EXPECT_TRUE(s.isPlaying());

    s.volume = 0.25f;  // a change while playing lands at the end of the frame
    Frame();
    EXPECT_NEAR(Rms(Frame()), expected / 2, expected * 0.03);
}

TEST_F(LoopbackAudio, ClipThatDoesNotLoopEndsAndStopsPlaying) {
    AudioSource& s = MakeSource(world, Tone(0.2), false);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_GT(Rms(Frame()), 0.1);
    Frames(12);  // 0.217 s rendered
    EXPECT_FALSE(s.isPlaying());
    EXPECT_LT(Peak(Frame()), 1e-4);
}

struct CutCase {
    const char* what;
    void (*cut)(AudioSource&);
};
const CutCase kCuts[] = {
    {"Stop", [](AudioSource& s) { s.Stop(); }},
    {"object inactive", [](AudioSource& s) { s.object().SetActive(false); }},
    {"source disabled", [](AudioSource& s) { s.SetEnabled(false); }},
    {"object destroyed", [](AudioSource& s) { Destroy(s.object()); }},
};

TEST_F(LoopbackAudio, StopAndInactivitySilenceTheOneShotsToo) {
    for (const CutCase& c : kCuts) {
        AudioSource& s = MakeSource(world, Tone(1.0), true);
        s.Play();
        s.PlayOneShot(Tone(1.0, 0.5f, 661.5), 0.5f);
        s.PlayOneShot(Tone(1.0, 0.5f, 882.0));
        // The last case destroys the object, after which s must not be used, so its address is
        // kept and serves only as a lookup key.
        const AudioSource* key = &s;
        EXPECT_EQ(Audio::OneShotCount(key), 2) << c.what;
        EXPECT_GT(Rms(Frame()), 0.1) << c.what;
        c.cut(s);
        // Checked before another frame runs: the count has to drop within the cut itself, and the
        // very next rendered frame must be silent.
        EXPECT_EQ(Audio::OneShotCount(key), 0) << c.what;
        EXPECT_LT(Peak(Frame()), 1e-4) << c.what;
    }
}

TEST_F(LoopbackAudio, OneShotsOnlyLeaveTheMainClipSilent) {
    AudioSource& s = MakeSource(world, Tone(1.0), false);
    s.PlayOneShot(Tone(0.1, 0.5f));
    EXPECT_FALSE(s.isPlaying());  // one-shots are not the source's clip
    EXPECT_GT(Rms(Frame()), 0.1);
    Frames(6);
    EXPECT_EQ(Audio::OneShotCount(&s), 0);  // ended one-shots go back to the pool
    EXPECT_LT(Peak(Frame()), 1e-4);
}

TEST_F(LoopbackAudio, ClipAtPointOutlivesSourcesAndIsNotCutByThem) {
    AudioSource& s = MakeSource(world, Tone(1.0), true);
    s.Play();
    AudioSource::PlayClipAtPoint(Tone(0.5, 0.8f), Vec3(0.f, 0.f, 0.5f), 1.f);
    Destroy(s.object());
    Frame();
    double level = Rms(Frame());
    // The destroyed source played the same 0.8 tone, so a level of 0.566 shows two things at once:
    // the source's voice is gone, and the clip at the point still sounds in full.
    EXPECT_NEAR(level, 0.8 / std::sqrt(2.0), 0.03);  // inside the reference distance: no attenuation
    EXPECT_EQ(Audio::OneShotCount(nullptr), 1);
    Frames(30);
    EXPECT_EQ(Audio::OneShotCount(nullptr), 0);
}

TEST_F(LoopbackAudio, PausedAudioHoldsItsPlaceAndMutedAudioKeepsTime) {
    AudioSource& s = MakeSource(world, Tone(0.5), false);
    s.Play();
    Frames(6);  // 0.1 s played
    // World pause and Audio pause are separate switches, and either must hold the sound by itself.
    // Both are cleared in every pass, whichever was set.
    for (bool byWorld : {true, false}) {
        if (byWorld)
            world.SetPaused(true);
        else
            Audio::SetPaused(true);
        std::vector<float> held = Frames(60);  // a whole second, longer than what is left
        EXPECT_LT(Peak(held), 1e-4);
        EXPECT_TRUE(s.isPlaying()) << "paused by world " << byWorld;
        world.SetPaused(false);
        Audio::SetPaused(false);
        Frame();
        EXPECT_GT(Rms(Frame()), 0.1) << "resumes where it was";
    }
    Audio::SetMuted(true);
    Frame();  // OpenAL ramps the gain down over one update
    EXPECT_LT(Peak(Frame()), 1e-4);
    EXPECT_TRUE(s.isPlaying());
    Frames(20);  // 10 frames before muting + 22 muted > 0.5 s: the clip ran out unheard
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(LoopbackAudio, MasterVolumeScalesTheMixAndMuteStillSilencesIt) {
    AudioSource& s = MakeSource(world, Tone(1.0, 0.8f), true);
    s.Play();
    const double full = Rms(Frames(4));
    struct Case {
        float set;
        float kept;
    };
    // Out of range and not-a-number settings never amplify or invert the mix.
    const Case cases[] = {{0.5f, 0.5f}, {0.f, 0.f},           {2.f, 1.f},
                          {-1.f, 0.f},  {std::nanf(""), 1.f}, {0.25f, 0.25f}};
    // Order matters: 0.25 has to stay last, because the check after the mute expects the volume
    // this loop leaves behind.
    for (const Case& c : cases) {
        Audio::SetMasterVolume(c.set);
        EXPECT_EQ(Audio::MasterVolume(), c.kept) << c.set;
        Frame();  // OpenAL ramps the gain over one update
        EXPECT_NEAR(Rms(Frame()), full * c.kept, full * 0.03) << c.set;
    }
    Audio::SetMuted(true);
    Frame();
    EXPECT_LT(Peak(Frame()), 1e-4);
    Audio::SetMuted(false);
    Frame();
    EXPECT_NEAR(Rms(Frame()), full * 0.25, full * 0.03) << "the volume outlives a mute";
}

TEST_F(LoopbackAudio, SpatialBlendPlacesTheSoundAroundTheListener) {
    // The fixture opened a mono device, where left and right cannot differ. Open(2) installs a
    // stereo one and points loopback at it, which is what Frame() renders from.
    Audio::Shutdown();
    Open(2);
    SceneObject& ears = world.CreateObject("Ears");
    ears.AddComponent<AudioListener>();
    ears.transform().SetPosition(Vec3(10.f, 0.f, 0.f));
    ears.transform().SetEulerAngles(Vec3(0.f, 90.f, 0.f));  // facing +x: world -z is on the right
    AudioSource& s = MakeSource(world, Tone(1.0), true);
    s.transform().SetPosition(Vec3(10.f, 0.f, -2.f));

    struct Case {
        float blend;
        bool rightLouder;
        double minRatio;
    };
    for (Case c : {Case{0.f, false, 1.0}, Case{1.f, true, 3.0}}) {
        s.spatialBlend = c.blend;
        s.Play();
        std::vector<float> out = Frames(3);
        double left = Rms(out, 2, 0), right = Rms(out, 2, 1);
        if (c.rightLouder) {
            EXPECT_GT(right, left * c.minRatio) << "blend " << c.blend;
        } else {
            EXPECT_NEAR(left, right, 1e-3) << "blend " << c.blend;
        }
    }
    // Farther away is quieter: inverse distance beyond the 1 m reference.
    s.transform().SetPosition(Vec3(14.f, 0.f, 0.f));
    // spatialBlend is still 1 from the last case above. The source now lies straight ahead, so
    // both ears hear the same level and channels from different frames can be added. Gains of 1/4
    // at 4 m and 1/2 at 2 m give the ratio 0.5.
    double at4 = Rms(Frames(2), 2, 0) + Rms(Frames(1), 2, 1);
    s.transform().SetPosition(Vec3(12.f, 0.f, 0.f));
    double at2 = Rms(Frames(2), 2, 0) + Rms(Frames(1), 2, 1);
    EXPECT_NEAR(at4 / at2, 0.5, 0.05);
}

TEST_F(LoopbackAudio, PlayOnAwakePlaysWhenTheObjectTurnsActive) {
    // Built by hand since MakeSource clears playOnAwake, which this test leaves at its default.
    // The object is inactive before the component is added, so clip and loop are set by the time
    // it turns active.
    SceneObject& o = world.CreateObject("Radio");
    o.SetActive(false);
    auto* s = o.AddComponent<AudioSource>();
    s->clip = Tone(1.0);
    s->loop = true;
    s->Play();  // an inactive source does not play
    EXPECT_FALSE(s->isPlaying());
    o.SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    o.SetActive(false);
    EXPECT_FALSE(s->isPlaying());
}

// The silent backend must end clips on the same frame a device does, so headless runs and tests
// see the same isPlaying as players do.
TEST(SilentAudio, KeepsTheTimingOfTheDevice) {
    // Counts World steps until a half-second clip stops playing. The cap of 1000 turns a clip that
    // never ends into a failed comparison instead of a hang.
    auto framesUntilEnd = [](bool silent, float dt) {
        World world;
        OpenAlBackend* loopback = nullptr;
        if (silent) {
            Audio::UseSilentBackend();
        } else {
            auto b = OpenAlBackend::OpenLoopback(AudioTest::kRate, 1, nullptr);
            loopback = b.get();
            Audio::UseBackend(std::move(b));
        }
        AudioSource& s = MakeSource(world, Tone(0.5), false);
        s.Play();
        int frames = 0;
        while (s.isPlaying() && frames < 1000) {
            world.Step(dt);
            // A loopback device moves forward only by the samples rendered from it, so the step is
            // followed by the same span of sound. The pointer does not own the backend, which was
            // moved into Audio.
            if (loopback) loopback->Render(static_cast<int>(std::lround(dt * AudioTest::kRate)));
            ++frames;
        }
        Audio::Shutdown();
        return frames;
    };
    for (float dt : {1.f / 60, 1.f / 30, 0.1f}) {
        int device = framesUntilEnd(false, dt), silent = framesUntilEnd(true, dt);
        EXPECT_NEAR(silent, device, 1) << "frame time " << dt;
        // The clip may end one frame early or late; at 0.1 s a frame that means 4 to 6 frames. The
        // extra 1e-4 keeps float rounding from failing a result exactly one frame off.
        EXPECT_NEAR(silent * dt, 0.5, dt + 1e-4) << "frame time " << dt;
    }
}

TEST(SilentAudio, PausedAndLoopingVoices) {
    World world;
    Audio::UseSilentBackend();
    AudioSource& loop = MakeSource(world, Tone(0.5), true);
    AudioSource& once = MakeSource(world, Tone(0.5), false);
    loop.Play();
    once.Play();
    world.SetPaused(true);
    world.StepFrames(120);
    EXPECT_TRUE(once.isPlaying());
    world.SetPaused(false);
    // 0.75 s after the pause, the single clip is over and the loop is 0.25 s into its second
    // round.
    world.StepFrames(45);
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_FALSE(once.isPlaying());
    EXPECT_NEAR(Audio::Backend().Position(0), 0.25, 0.02);  // the loop wrapped
    Audio::Shutdown();
}

TEST(AudioSourceScene, RegisteredWithItsFieldsAndCalls) {
    const ClassInfo* info = Registry::Find("AudioSource");
    ASSERT_TRUE(info);
    std::vector<std::string> names;
    for (auto& f : info->fields)
        names.push_back(f.name);
    // Compares order too, so adding, renaming or reordering a registered field fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"clip", "loop", "volume", "spatialBlend", "playOnAwake"}));
    EXPECT_TRUE(info->FindMethod("Play"));
    EXPECT_TRUE(info->FindMethod("Stop"));
    EXPECT_TRUE(Registry::Find("AudioListener"));
}

}  // namespace
