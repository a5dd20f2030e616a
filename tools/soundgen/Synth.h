#pragma once
// The game's sounds, synthesized: the same seed gives the same samples on every machine, so no
// audio file is kept in the repository. Mono, 22050 Hz, 16-bit.
#include <cstdint>
#include <string>
#include <vector>

namespace SoundGen {

constexpr int kRate = 22050;

struct Sound {
    std::string file;  // "wind.wav"
    bool loop = false;
    std::vector<float> samples;  // -1..1
};

/// Every sound of the game.
std::vector<Sound> MakeAll();
/// A 16-bit mono RIFF WAV of the samples.
std::string EncodeWav(const std::vector<float>& samples, int rate = kRate);

}  // namespace SoundGen
