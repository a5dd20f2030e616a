// Sound files: any bytes decode to a clip (WAV or Ogg Vorbis, by content) or to a reason, never a
// crash; a clip's frames and length stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto clip = Engine::AudioClip::Decode(bytes, "fuzz", &error);
    if (!clip) return 0;
    const bool consistent = (clip->channels() == 1 || clip->channels() == 2) && clip->sampleRate() >= 1 &&
                            clip->samples().size() % static_cast<size_t>(clip->channels()) == 0 &&
                            clip->length() >= 0;
    if (!consistent) std::abort();
    return 0;
}
