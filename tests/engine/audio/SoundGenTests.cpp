#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "tools/soundgen/Synth.h"

namespace {

TEST(SoundGen, EverySoundIsAUsableClip) {
    std::vector<SoundGen::Sound> all = SoundGen::MakeAll();
    EXPECT_EQ(all.size(), 16u);
    for (const SoundGen::Sound& s : all) {
        std::string error;
        Engine::AudioClipPtr clip = Engine::AudioClip::Decode(SoundGen::EncodeWav(s.samples), s.file, &error);
        ASSERT_TRUE(clip) << s.file << ": " << error;
        EXPECT_EQ(clip->channels(), 1) << s.file;
        EXPECT_EQ(clip->sampleRate(), 22050) << s.file;
        if (s.loop) {
            EXPECT_GE(clip->length(), 4.0) << s.file;
            EXPECT_LE(clip->length(), 8.0) << s.file;
        }
        double sum = 0, peak = 0, step = 0;
        for (size_t i = 0; i < s.samples.size(); ++i) {
            sum += double(s.samples[i]) * s.samples[i];
            peak = std::max(peak, double(std::abs(s.samples[i])));
            if (i) step += std::abs(s.samples[i] - s.samples[i - 1]);
        }
        EXPECT_GT(std::sqrt(sum / double(s.samples.size())), 0.02) << s.file << " is nearly silent";
        EXPECT_LE(peak, 0.9) << s.file << " clips";
        // A seam (loop) or an abrupt start/end (one-shot) is a click: the jump across it must look
        // like any other step between neighbouring samples.
        double typicalStep = step / double(s.samples.size() - 1);
        double seam = s.loop ? std::abs(s.samples.back() - s.samples.front())
                             : std::max(std::abs(s.samples.front()), std::abs(s.samples.back()));
        EXPECT_LE(seam, std::max(4 * typicalStep, 0.01)) << s.file;
    }
}

TEST(SoundGen, SameSamplesEveryRun) {
    std::vector<SoundGen::Sound> a = SoundGen::MakeAll(), b = SoundGen::MakeAll();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].samples, b[i].samples) << a[i].file;
}

}  // namespace
