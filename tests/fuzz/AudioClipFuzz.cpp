// Sound files: any bytes decode to a clip or to a reason, never a crash; a clip's frames and length
// stay consistent. Ogg Vorbis goes to stb_vorbis, Debian's uninstrumented build: on damaged files it
// asks for allocations of near 2^64 bytes (malloc refuses them, which it handles) and leaks parts of
// its tables, so the sanitizers would report it at once and the fuzzer could not see further. The
// target takes the content dispatch and our own WAV reader; Ogg inputs stop at the dispatch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.starts_with("OggS")) return 0;
    std::string error;
    auto clip = Engine::AudioClip::Decode(bytes, "fuzz", &error);
    if (!clip) return 0;
    const bool consistent = (clip->channels() == 1 || clip->channels() == 2) && clip->sampleRate() >= 1 &&
                            clip->samples().size() % static_cast<size_t>(clip->channels()) == 0 &&
                            clip->length() >= 0;
    if (!consistent) std::abort();
    return 0;
}
