#pragma once
// Shared pieces of the audio tests: clips made in code, WAV bytes, and a World whose audio goes
// to OpenAL's loopback device so the rendered samples can be measured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/backend/OpenAlBackend.h"
#include "engine/audio/backend/SilentBackend.h"
#include "engine/core/World.h"
#include "tests/Platform.h"

namespace AudioTest {

constexpr int kRate = 44100;

/// A sine of `amplitude` (0..1) lasting `seconds`.
inline Engine::AudioClipPtr Tone(double seconds, float amplitude = 0.8f, double hz = 441.0,
                                 int rate = kRate) {
    std::vector<int16_t> s(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
    return std::make_shared<Engine::AudioClip>("tone", 1, rate, std::move(s));
}

inline double Rms(const std::vector<float>& v, int channels = 1, int channel = 0) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = size_t(channel); i < v.size(); i += size_t(channels), ++n)
        sum += double(v[i]) * v[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

/// A RIFF WAV with the given format fields and raw sample bytes.
inline std::string Wav(int format, int channels, int rate, int bits, const std::string& data) {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string fmt = u16(uint16_t(format)) + u16(uint16_t(channels)) + u32(uint32_t(rate)) +
                      u32(uint32_t(rate * channels * bits / 8)) + u16(uint16_t(channels * bits / 8)) +
                      u16(uint16_t(bits));
    std::string body =
        "WAVEfmt " + u32(uint32_t(fmt.size())) + fmt + "data" + u32(uint32_t(data.size())) + data;
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

/// A World with audio on the loopback device (mono unless asked), rendered frame by frame.
class LoopbackWorld : public ::testing::Test {
protected:
    void SetUp() override {
        if (::Tests::kUnderNode) GTEST_SKIP() << "Emscripten's OpenAL (the web build) has no loopback device";
        Open(1);
    }
    void Open(int channels) {
        std::string error;
        auto backend = Engine::OpenAlBackend::OpenLoopback(kRate, channels, &error);
        ASSERT_TRUE(backend) << error;
        loopback = backend.get();
        Engine::Audio::UseBackend(std::move(backend));
    }
    void TearDown() override {
        Engine::Audio::SetPaused(false);
        Engine::Audio::SetMuted(false);
        Engine::Audio::SetMasterVolume(1.f);
        Engine::Audio::Shutdown();
    }
    /// One frame of the World, then that frame's worth of sound.
    std::vector<float> Frame(float dt = 1.f / 60.f) {
        world.Step(dt);
        return loopback->Render(static_cast<int>(std::lround(dt * kRate)));
    }
    /// `frames` frames, keeping only the sound of the last one.
    std::vector<float> Frames(int frames, float dt = 1.f / 60.f) {
        std::vector<float> last;
        for (int i = 0; i < frames; ++i)
            last = Frame(dt);
        return last;
    }

    Engine::World world;
    Engine::OpenAlBackend* loopback = nullptr;
};

}  // namespace AudioTest
