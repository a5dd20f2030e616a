/*
 * Turns WAV or Ogg Vorbis bytes into 16-bit interleaved samples and shares loaded clips through a
 * cache keyed by asset path. Load looks in the cache, reads the file, lets Decode pick a decoder
 * from the leading bytes, then stores the result. Decoders report failure as nullptr plus a
 * reason, which Load hands to the caller or logs. The cache mutex guards only the map, not the
 * reading and decoding.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/io/AssetFolder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace Engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)),
      channels_(channels < 1 ? 1 : channels),
      sampleRate_(sampleRate < 1 ? 1 : sampleRate),
      samples_(std::move(samples)) {
    // Seven stereo samples become six: 7 - 7 % 2.
    samples_.resize(samples_.size() - samples_.size() % channels_);  // whole frames only
}

namespace {

uint32_t ReadU32(const unsigned char* p) {
    // Built byte by byte, so neither the alignment of p nor the byte order of the machine matters.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

int16_t FromFloat(float f) {
    // NaN and infinities become silence, as clamp would pass NaN on to the integer conversion.
    if (!std::isfinite(f)) f = 0.f;
    f = std::clamp(f, -1.f, 1.f);
    // Scaling by 32767 keeps both ends in range: 1 gives 32767 and -1 gives -32767.
    return static_cast<int16_t>(std::lrint(f * 32767.f));
}

}  // namespace

AudioClipPtr AudioClip::DecodeWav(std::string_view bytes, const std::string& name, std::string* error) {
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        Fail(error, "not a RIFF WAVE file");
        return nullptr;
    }
    int format = -1, channels = 0, rate = 0, bits = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmSize = 0;
    size_t at = 12;
    // A full chunk header must fit, which also keeps the subtraction for available from wrapping
    // below zero.
    while (at + 8 <= size) {
        uint32_t chunkSize = ReadU32(data + at + 4);
        const unsigned char* body = data + at + 8;
        size_t available = size - at - 8;
        bool isData = std::memcmp(data + at, "data", 4) == 0;
        // Every chunk but data must fit whole, so the fmt reads below stay inside the buffer.
        if (chunkSize > available && !isData) {
            Fail(error, "chunk '" + std::string(bytes.substr(at, 4)) + "' at byte " + std::to_string(at) +
                            " runs past the end of the file");
            return nullptr;
        }
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            if (chunkSize < 16) {
                Fail(error, "fmt chunk too short (" + std::to_string(chunkSize) + " bytes)");
                return nullptr;
            }
            format = ReadU16(body);
            channels = ReadU16(body + 2);
            rate = static_cast<int>(ReadU32(body + 4));
            bits = ReadU16(body + 14);
            // The sub-format code sits in body bytes 24 and 25, hence the minimum of 26.
            if (format == 0xFFFE && chunkSize >= 26) format = ReadU16(body + 24);  // extensible: sub-format
        } else if (isData) {
            // Streams written without knowing their length leave a huge size: take what is there.
            pcm = body;
            pcmSize = std::min<size_t>(chunkSize, available);
        }
        // Chunks are padded to even length: one of 5 bytes at offset 12 puts the next at 12 + 8 +
        // 5 + 1 = 26. An oversized data chunk moves past the end and stops the loop.
        at += 8 + size_t(chunkSize) + (chunkSize & 1);
    }
    // Checked after the walk, so fmt and data may come in either order.
    if (format < 0) {
        Fail(error, "no fmt chunk");
        return nullptr;
    }
    if (!pcm) {
        Fail(error, "no data chunk");
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        Fail(error, "unsupported channel count " + std::to_string(channels) + " (1 or 2 are read)");
        return nullptr;
    }
    // A stored rate too large for int has turned negative by now and is refused here as well.
    if (rate < 1000 || rate > 192000) {
        Fail(error, "unsupported sample rate " + std::to_string(rate));
        return nullptr;
    }
    bool isFloat = format == 3 && bits == 32;
    bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!isFloat && !isInt) {
        Fail(error, "unsupported sample format (code " + std::to_string(format) + ", " +
                        std::to_string(bits) + " bits)");
        return nullptr;
    }
    size_t width = size_t(bits) / 8;
    // A partial sample at the end is dropped by the division.
    size_t count = pcmSize / width;
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* s = pcm + i * width;
        if (isFloat) {
            float f;
            // Copied rather than cast, because the sample may not be aligned for a float.
            std::memcpy(&f, s, 4);
            out[i] = FromFloat(f);
        } else if (bits == 8) {
            // 8-bit WAV is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
            // 32512.
            out[i] = static_cast<int16_t>((int(s[0]) - 128) << 8);
        } else if (bits == 16) {
            out[i] = static_cast<int16_t>(ReadU16(s));
        } else if (bits == 24) {
            // Keeps the upper two of three little-endian bytes; the lowest is cut off, not
            // rounded.
            out[i] = static_cast<int16_t>(s[1] | s[2] << 8);
        } else {
            out[i] = static_cast<int16_t>(s[2] | s[3] << 8);
        }
    }
    return std::make_shared<AudioClip>(name, channels, rate, std::move(out));
}

AudioClipPtr AudioClip::DecodeOgg(std::string_view bytes, const std::string& name, std::string* error) {
    int vorbisError = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &vorbisError, nullptr);
    if (!v) {
        Fail(error, "not a readable Ogg Vorbis file (decoder error " + std::to_string(vorbisError) + ")");
        return nullptr;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.channels > 2) {
        stb_vorbis_close(v);
        Fail(error, "unsupported channel count " + std::to_string(info.channels) + " (1 or 2 are read)");
        return nullptr;
    }
    std::vector<int16_t> out;
    // Sized in samples, not frames: stereo gets 8192 shorts for up to 4096 frames. The decoder
    // takes its limit in shorts but returns frames per channel, hence the multiplication when
    // appending.
    std::vector<short> block(4096 * size_t(info.channels));
    for (;;) {
        int frames = stb_vorbis_get_samples_short_interleaved(v, info.channels, block.data(),
                                                              static_cast<int>(block.size()));
        if (frames <= 0) break;
        out.insert(out.end(), block.begin(), block.begin() + frames * info.channels);
    }
    stb_vorbis_close(v);
    return std::make_shared<AudioClip>(name, info.channels, static_cast<int>(info.sample_rate),
                                       std::move(out));
}

AudioClipPtr AudioClip::Decode(std::string_view bytes, const std::string& name, std::string* error) {
    // Anything without the Ogg signature goes to the WAV reader, so unknown content fails with its
    // RIFF message. Input shorter than four bytes is fine for substr.
    if (bytes.substr(0, 4) == "OggS") return DecodeOgg(bytes, name, error);
    return DecodeWav(bytes, name, error);
}

namespace {
struct Cache {
    std::mutex mutex;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
};
Cache& TheCache() {
    static Cache c;
    return c;
}
}  // namespace

AudioClipPtr AudioClip::Load(const std::string& assetPath, std::string* error) {
    Cache& cache = TheCache();
    {
        // Released before the file is read, so a slow load doesn't block other threads from cached
        // clips.
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.clips.find(assetPath); it != cache.clips.end()) return it->second;
    }
    std::string reason;
    AudioClipPtr clip;
    if (auto bytes = AssetFolder::ReadText(assetPath, &reason)) {
        // "sfx/hit.wav" gives "hit". Without a slash, npos + 1 wraps to 0 and the whole path is
        // used; without a dot nothing is cut.
        std::string name = assetPath.substr(assetPath.find_last_of('/') + 1);
        name = name.substr(0, name.find_last_of('.'));
        clip = Decode(*bytes, name, &reason);
    }
    // Failures aren't cached, so a later call tries the file again.
    if (!clip) {
        if (error)
            *error = reason;
        else
            Log::Error("[Audio] Cannot load clip '" + assetPath + "': " + reason);
        return nullptr;
    }
    // Set before the clip enters the cache, where other threads can reach it.
    clip->path_ = assetPath;
    std::lock_guard lock(cache.mutex);
    // Two threads may decode the same path at once; emplace keeps the first entry and both callers
    // get that clip.
    return cache.clips.emplace(assetPath, clip).first->second;
}

void AudioClip::ClearCache(bool all) {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    // A count of 1 means the cache is the only holder; Load can't hand out another copy meanwhile,
    // as it needs this lock.
    std::erase_if(cache.clips, [all](auto& entry) { return all || entry.second.use_count() == 1; });
}

}  // namespace Engine
