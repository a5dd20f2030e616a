// Its own process: OpenAL reads ALSOFT_DRIVERS once, at its first use, and ALSA its configuration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/Platform.h"
#include "tests/engine/audio/AudioTestKit.h"

using namespace Engine;

namespace {

/// Everything written to the process's stderr (file descriptor 2) while it lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = dup(2);
        file_ = std::tmpfile();
        dup2(fileno(file_), 2);
    }
    ~StderrCapture() { Finish(); }
    std::string Finish() {
        if (saved_ < 0) return text_;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
        std::rewind(file_);
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, file_))
            text_.append(buf, n);
        std::fclose(file_);
        return text_;
    }

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
    std::string text_;
};

// ALSA without a configuration has no device on any machine, and says so on stderr at length.
class NoAudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = std::filesystem::temp_directory_path() / ("brevmoor-alsa-" + std::to_string(getpid()));
        std::ofstream(config_) << "";
        setenv("ALSA_CONFIG_PATH", config_.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "alsa", 1);
        unsetenv("ALSOFT_LOGLEVEL");
        Audio::Shutdown();
    }
    void TearDown() override {
        Audio::SetMuted(false);
        Audio::Shutdown();
        std::filesystem::remove(config_);
    }
    std::filesystem::path config_;
};

TEST_F(NoAudioDevice, FallsBackToSilenceWithOneWarningOfOursAndNothingElse) {
    if (Tests::kUnderNode)
        GTEST_SKIP() << "stderr is Node's console, not a file descriptor to capture (the web build)";
    StderrCapture err;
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
    const std::string warning = "[Audio] no audio output device opens; sound is silent";
    EXPECT_EQ(log.Messages(LogLevel::Warning), (std::vector<std::string>{warning}));
    EXPECT_EQ(err.Finish(), "0.000 warning " + warning + "\n");
}

TEST_F(NoAudioDevice, MutedFromTheStartOpensNoDeviceAndKeepsTime) {
    StderrCapture err;
    LogCapture log;
    Audio::SetMuted(true);
    World world;
    SceneObject& o = world.CreateObject("Speaker");
    auto* s = o.AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = AudioTest::Tone(0.5);
    s->Play();
    EXPECT_EQ(Audio::Backend().name(), "silent");
    world.StepFrames(29);
    EXPECT_TRUE(s->isPlaying());
    world.StepFrames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(err.Finish(), "");  // no device was tried: ALSA had nothing to say either
}

}  // namespace
