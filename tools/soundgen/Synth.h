#pragma once
// The game's sounds, synthesized: the same seed gives the same samples on every machine, so no
// audio file is kept in the repository. Mono, 22050 Hz; the build ships them as Ogg Vorbis.
#include <cstdint>
#include <string>
#include <vector>

namespace SoundGen {

constexpr int kRate = 22050;

struct Sound {
    std::string file;  // "wind.ogg"
    bool loop = false;
    std::vector<float> samples;  // -1..1
};

/// Every sound of the game.
std::vector<Sound> MakeAll();

}  // namespace SoundGen
