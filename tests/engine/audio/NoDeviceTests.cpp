// Its own process: OpenAL reads ALSOFT_DRIVERS once, at its first use.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/audio/AudioTestKit.h"

using namespace Engine;

TEST(NoAudioDevice, FallsBackToSilenceWithOneWarningAndKeepsTime) {
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    LogCapture log;
    World world;
    SceneObject& o = world.CreateObject("Speaker");
    auto* s = o.AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = AudioTest::Tone(0.5);
    s->Play();
    EXPECT_EQ(Audio::Backend().name(), "silent");
    EXPECT_TRUE(s->isPlaying());
    world.StepFrames(29);
    EXPECT_TRUE(s->isPlaying());
    world.StepFrames(1);
    EXPECT_FALSE(s->isPlaying());

    Audio::Shutdown();  // opening again fails again, quietly
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"[Audio] no audio output device opens; sound is silent"}));
    Audio::Shutdown();
}
