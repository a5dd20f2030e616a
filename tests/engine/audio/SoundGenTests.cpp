#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioClip.h"
#include "tests/TestPaths.h"
#include "tools/soundgen/Synth.h"

namespace {

double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s)
        sum += double(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
}

// A seam (loop) or an abrupt start/end (one-shot) is a click: the jump across it must look like
// any other step between neighbouring samples. `floor` is the smallest jump that counts.
void ExpectNoClick(const std::vector<float>& s, bool loop, const std::string& what, double floor = 0.01) {
    double step = 0;
    for (size_t i = 1; i < s.size(); ++i)
        step += std::abs(s[i] - s[i - 1]);
    double typicalStep = step / double(s.size() - 1);
    double seam = loop ? std::abs(s.back() - s.front()) : std::max(std::abs(s.front()), std::abs(s.back()));
    EXPECT_LE(seam, std::max(4 * typicalStep, floor)) << what;
}

std::vector<float> ToFloat(const std::vector<int16_t>& s) {
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = float(s[i]) / 32767.f;
    return out;
}

TEST(SoundGen, EverySoundIsLoudEnoughAndFreeOfClicks) {
    std::vector<SoundGen::Sound> all = SoundGen::MakeAll();
    EXPECT_EQ(all.size(), 16u);
    for (const SoundGen::Sound& s : all) {
        double peak = 0;
        for (float v : s.samples)
            peak = std::max(peak, double(std::abs(v)));
        EXPECT_GT(Rms(s.samples), 0.02) << s.file << " is nearly silent";
        EXPECT_LE(peak, 0.9) << s.file << " clips";
        if (s.loop) {
            EXPECT_GE(double(s.samples.size()) / SoundGen::kRate, 4.0) << s.file;
            EXPECT_LE(double(s.samples.size()) / SoundGen::kRate, 8.0) << s.file;
        }
        ExpectNoClick(s.samples, s.loop, s.file);
    }
}

// What the game ships: the Ogg Vorbis files the build encoded, read back by the engine's decoder.
TEST(SoundGen, TheBuildsOggFilesDecodeToTheSynthesizedSounds) {
    for (const SoundGen::Sound& s : SoundGen::MakeAll()) {
        std::string path = Tests::AssetsDir() + "/sounds/" + s.file;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path << " is missing: build the brevmoor_sounds target";
        std::stringstream bytes;
        bytes << in.rdbuf();
        ASSERT_EQ(bytes.str().substr(0, 4), "OggS") << path;

        std::string error;
        Engine::AudioClipPtr clip = Engine::AudioClip::Decode(bytes.str(), s.file, &error);
        ASSERT_TRUE(clip) << path << ": " << error;
        EXPECT_EQ(clip->channels(), 1) << s.file;
        EXPECT_EQ(clip->sampleRate(), SoundGen::kRate) << s.file;
        // Exactly as long: a loop that gained or lost samples would stutter at its seam.
        EXPECT_EQ(clip->frameCount(), static_cast<long long>(s.samples.size())) << s.file;
        std::vector<float> decoded = ToFloat(clip->samples());
        EXPECT_NEAR(Rms(decoded) / Rms(s.samples), 1.0, 0.15) << s.file << " changed its level";
        // Vorbis adds its own noise (about -40 dB at this quality) on both sides of the seam.
        ExpectNoClick(decoded, s.loop, s.file + " as decoded", 0.02);
    }
}

TEST(SoundGen, SameSamplesEveryRun) {
    std::vector<SoundGen::Sound> a = SoundGen::MakeAll(), b = SoundGen::MakeAll();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].samples, b[i].samples) << a[i].file;
}

}  // namespace
