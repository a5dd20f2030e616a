// Sound files: any bytes decode to a clip or to a reason, never a crash; a clip's frames and length
// stay consistent (a clip that decodes at its first use holds as many frames as it said it would)
// and it never holds more than a clip may. The content dispatch sends Ogg Vorbis
// to libvorbisfile (Debian's uninstrumented build: the fuzzer sees no coverage inside it, but the
// sanitizers see every allocation it makes and every byte of ours it reads) and the rest to SDL's
// WAV reader (uninstrumented too). Seeded with the build's generated sounds, so mutants are mostly
// of real Ogg.
//
// Every Ogg page carries a checksum, which libogg checks before the Vorbis decoder sees the page:
// nearly every mutant would stop there. A hostile file has right checksums, so each input is
// decoded a second time with its pages' checksums made right.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace {

// The Ogg page checksum: CRC-32, polynomial 0x04C11DB7, not reflected, no initial or final xor.
uint32_t OggCrc(const unsigned char* p, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xFF];
    return crc;
}

// The bytes with the checksum of every whole page found from the start recomputed.
std::string WithRightChecksums(std::string_view bytes) {
    std::string out(bytes);
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    size_t at = 0;
    while (at + 27 <= out.size() && std::memcmp(p + at, "OggS", 4) == 0) {
        const size_t segments = p[at + 26];
        if (at + 27 + segments > out.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += p[at + 27 + i];
        const size_t length = 27 + segments + body;
        if (at + length > out.size()) break;
        std::memset(p + at + 22, 0, 4);
        const uint32_t crc = OggCrc(p + at, length);
        for (int i = 0; i < 4; ++i)
            p[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        at += length;
    }
    return out;
}

void DecodeOne(std::string_view bytes) {
    std::string error;
    auto clip = Engine::AudioClip::Decode(bytes, "fuzz", &error);
    if (!clip) {
        if (error.empty()) std::abort();  // a refusal always says why
        return;
    }
    const bool consistent = (clip->channels() == 1 || clip->channels() == 2) && clip->sampleRate() >= 1 &&
                            clip->samples().size() == static_cast<size_t>(clip->frameCount()) *
                                                          static_cast<size_t>(clip->channels()) &&
                            clip->samples().size() <= Engine::AudioClip::kMaxSamples && clip->length() >= 0;
    if (!consistent) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DecodeOne(bytes);
    if (bytes.starts_with("OggS")) {
        const std::string fixed = WithRightChecksums(bytes);
        if (fixed != bytes) DecodeOne(fixed);
    }
    return 0;
}
