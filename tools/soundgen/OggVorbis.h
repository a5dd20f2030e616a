#pragma once
// Ogg Vorbis encoding of the synthesized sounds (libvorbisenc, build time only: the game decodes
// with libvorbisfile). The stream's serial number is fixed, so the same samples give the same bytes.
#include <string>
#include <vector>

namespace SoundGen {

/// A mono Ogg Vorbis stream of the samples (-1..1) at `quality` (libvorbis VBR, -0.1..1); empty
/// with the reason in `error` when the encoder refuses the settings.
std::string EncodeOgg(const std::vector<float>& samples, int rate, float quality, std::string* error);

}  // namespace SoundGen
