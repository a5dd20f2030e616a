#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"

#include <SDL.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

namespace Engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)),
      channels_(channels < 1 ? 1 : channels),
      sampleRate_(sampleRate < 1 ? 1 : sampleRate),
      samples_(std::move(samples)) {
    samples_.resize(samples_.size() - samples_.size() % channels_);  // whole frames only
    frames_ = static_cast<long long>(samples_.size()) / channels_;
}

AudioClip::AudioClip(OggKey, std::string name, int channels, int sampleRate, long long frames,
                     std::string ogg)
    : name_(std::move(name)),
      channels_(channels),
      sampleRate_(sampleRate),
      frames_(frames),
      decoded_(false),
      ogg_(std::move(ogg)) {}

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

std::string TooLong() {
    return fmt::format("longer than a clip may be (more than {} samples, 5 minutes of 48 kHz stereo)",
                       AudioClip::kMaxSamples);
}

bool RateAndChannelsFit(int channels, long rate, std::string* error) {
    if (channels < 1 || channels > 2)
        return Fail(error, fmt::format("unsupported channel count {} (1 or 2 are read)", channels));
    if (rate < 1000 || rate > 192000) return Fail(error, fmt::format("unsupported sample rate {}", rate));
    return true;
}

constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;

// The Ogg decoder reads from the bytes in memory, front to back: no seeking, so it never looks
// for the file's length and works through damaged data one page at a time.
struct OggSource {
    std::string_view bytes;
    size_t at = 0;
    static size_t Read(void* out, size_t size, size_t count, void* self) {
        auto* s = static_cast<OggSource*>(self);
        size_t n = size == 0 ? 0 : std::min(count, (s->bytes.size() - s->at) / size);
        std::memcpy(out, s->bytes.data() + s->at, n * size);
        s->at += n * size;
        return n;
    }
};

std::string VorbisError(int code) {
    switch (code) {
        case OV_EREAD:
            return "a read failed";
        case OV_ENOTVORBIS:
            return "no Vorbis stream in it";
        case OV_EVERSION:
            return "a Vorbis version this decoder does not know";
        case OV_EBADHEADER:
            return "a damaged Vorbis header";
        case OV_EFAULT:
            return "the decoder failed";
        case OV_EBADLINK:
            return "a damaged stream link";
        case OV_EINVAL:
            return "an invalid stream";
        case OV_EIMPL:
            return "a feature this decoder does not support";
    }
    return fmt::format("decoder error {}", code);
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
    if (size > size_t(INT_MAX)) {  // SDL_RWFromConstMem takes an int
        Fail(error, TooLong());
        return nullptr;
    }
    // SDL allocates a chunk's declared size before it reads the chunk, and a stream written without
    // knowing its length declares up to 4 GB: the chunk that runs past the end is cut to what is there.
    std::string cut;
    for (size_t at = 12; at + 8 <= size;) {
        uint32_t chunkSize = ReadU32(data + at + 4);
        if (chunkSize > size - at - 8) {
            cut.assign(bytes);
            const auto there = static_cast<uint32_t>(size - at - 8);
            for (int i = 0; i < 4; ++i)
                cut[at + 4 + i] = static_cast<char>(there >> (8 * i));
            data = reinterpret_cast<const unsigned char*>(cut.data());
            break;
        }
        at += 8 + size_t(chunkSize) + (chunkSize & 1);
    }
    // No hint is set (hints are global, and clips decode on worker threads): SDL's defaults are the
    // game's. A cut data chunk keeps its whole frames, the fact chunk is ignored, and chunks are
    // looked for within the RIFF size (to the end of the file when that is 0).
    SDL_AudioSpec wave;
    Uint8* pcm = nullptr;
    Uint32 pcmSize = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, &wave, &pcm, &pcmSize)) {
        Fail(error, fmt::format("not a readable WAV file ({})", SDL_GetError()));
        SDL_ClearError();
        return nullptr;
    }
    struct Freer {
        Uint8* p;
        ~Freer() { SDL_FreeWAV(p); }
    } freer{pcm};
    if (!RateAndChannelsFit(wave.channels, wave.freq, error)) return nullptr;
    // SDL hands back 8-bit unsigned, 16-bit (companded and ADPCM data decoded), 32-bit (24-bit
    // shifted up) or float samples; each becomes 16 bits here, the integers by their top 16 bits.
    int16_t (*convert)(const unsigned char*) = nullptr;
    switch (wave.format) {
        case AUDIO_U8:
            convert = [](const unsigned char* s) { return static_cast<int16_t>((int(s[0]) - 128) << 8); };
            break;
        case AUDIO_S16LSB:
            convert = [](const unsigned char* s) { return static_cast<int16_t>(ReadU16(s)); };
            break;
        case AUDIO_S16MSB:  // decoded ADPCM and companded data on a big-endian machine
            convert = [](const unsigned char* s) { return static_cast<int16_t>(s[0] << 8 | s[1]); };
            break;
        case AUDIO_S32LSB:
            convert = [](const unsigned char* s) { return static_cast<int16_t>(ReadU16(s + 2)); };
            break;
        case AUDIO_F32LSB:
            convert = [](const unsigned char* s) {
                // memcpy, not std::bit_cast: the web build's libc++ 13 lacks it
                const uint32_t bits = ReadU32(s);
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return FromFloat(f);
            };
            break;
        default:
            Fail(error, fmt::format("unexpected sample format {:#x} from the WAV reader", wave.format));
            return nullptr;
    }
    const size_t width = SDL_AUDIO_BITSIZE(wave.format) / 8;
    const size_t count = pcmSize / width;
    if (count > kMaxSamples) {
        Fail(error, TooLong());
        return nullptr;
    }
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = convert(pcm + i * width);
    return std::make_shared<AudioClip>(name, wave.channels, wave.freq, std::move(out));
}

namespace {

struct OggFile {
    OggSource source;
    OggVorbis_File file;
    bool open = false;
    ~OggFile() {
        if (open) ov_clear(&file);
    }
};

/// Opens the stream and reads its headers; false with the reason.
bool OpenOgg(OggFile& f, std::string_view bytes, std::string* error) {
    f.source = OggSource{bytes};
    const ov_callbacks callbacks{&OggSource::Read, nullptr, nullptr, nullptr};
    if (int code = ov_open_callbacks(&f.source, &f.file, nullptr, 0, callbacks); code != 0)
        return Fail(error, fmt::format("not a readable Ogg Vorbis file ({})", VorbisError(code)));
    f.open = true;
    const vorbis_info* info = ov_info(&f.file, -1);
    return info && RateAndChannelsFit(info->channels, info->rate, error);
}

/// Decodes every sample of an open stream.
bool ReadOgg(OggFile& f, std::vector<int16_t>& out, std::string* error) {
    const vorbis_info* info = ov_info(&f.file, -1);
    const int channels = info->channels;
    const long rate = info->rate;
    std::vector<char> block(4096 * sizeof(int16_t) * 2);
    for (int current = -1;;) {
        int link = 0;
        long got = ov_read(&f.file, block.data(), static_cast<int>(block.size()), kBigEndian, 2, 1, &link);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data: the decoder picks up at the next page
        if (got < 0)
            return Fail(error,
                        fmt::format("the sound data is damaged ({})", VorbisError(static_cast<int>(got))));
        if (link != current) {
            // A chained file may change its format from one part to the next: a clip has one.
            const vorbis_info* part = ov_info(&f.file, link);
            if (!part || part->channels != channels || part->rate != rate)
                return Fail(error, "its parts differ in channel count or sample rate");
            current = link;
        }
        const size_t samples = static_cast<size_t>(got) / sizeof(int16_t);
        if (out.size() + samples > AudioClip::kMaxSamples) return Fail(error, TooLong());
        const size_t at = out.size();
        out.resize(at + samples);
        std::memcpy(out.data() + at, block.data(), samples * sizeof(int16_t));
    }
    return true;
}

/// The frames of a file that is one whole stream, every page intact from its first to its last
/// (which ends the stream), nothing before, between or after: the last page's granule position.
/// -1 for anything else (a cut, damaged, chained or padded file is decoded at once, as it comes).
long long WholeStreamFrames(std::string_view bytes) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    struct Clear {
        ogg_sync_state* s;
        ~Clear() { ogg_sync_clear(s); }
    } clear{&sync};
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    if (!buffer) return -1;
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_page page;
    long long granule = -1;
    int serial = 0;
    bool first = true, ended = false;
    for (int got; (got = ogg_sync_pageout(&sync, &page)) != 0;) {
        if (got < 0 || ended) return -1;  // bytes skipped (a bad checksum, junk), or past the end
        if (first != (ogg_page_bos(&page) != 0)) return -1;
        if (first) serial = ogg_page_serialno(&page);
        if (ogg_page_serialno(&page) != serial) return -1;
        first = false;
        if (const long long at = ogg_page_granulepos(&page); at >= 0) {
            if (at < granule) return -1;
            granule = at;
        }
        ended = ogg_page_eos(&page) != 0;
    }
    if (!ended || sync.fill != sync.returned) return -1;  // cut short, or a piece of a page left
    return granule;
}

}  // namespace

AudioClipPtr AudioClip::DecodeOgg(std::string_view bytes, const std::string& name, std::string* error) {
    OggFile f;
    if (!OpenOgg(f, bytes, error)) return nullptr;
    const vorbis_info* info = ov_info(&f.file, -1);
    const int channels = info->channels;
    const int rate = static_cast<int>(info->rate);
    if (const long long frames = WholeStreamFrames(bytes); frames >= 0) {
        if (static_cast<unsigned long long>(frames) * static_cast<unsigned>(channels) > kMaxSamples) {
            Fail(error, TooLong());
            return nullptr;
        }
        return std::make_shared<AudioClip>(OggKey{}, name, channels, rate, frames, std::string(bytes));
    }
    std::vector<int16_t> out;
    if (!ReadOgg(f, out, error)) return nullptr;
    return std::make_shared<AudioClip>(name, channels, rate, std::move(out));
}

bool AudioClip::DecodeNow(std::string* error) const {
    std::call_once(decodeOnce_, [this] {
        if (ogg_.empty()) return;
        OggFile f;
        std::vector<int16_t> out;
        if (OpenOgg(f, ogg_, &decodeError_) && ReadOgg(f, out, &decodeError_)) samples_ = std::move(out);
        // What its last page said, to the frame, whatever the decoder made of it.
        samples_.resize(static_cast<size_t>(frames_) * static_cast<size_t>(channels_));
        if (!decodeError_.empty())
            Log::Error(fmt::format("[Audio] Cannot decode clip '{}': {}; it plays as silence",
                                   path_.empty() ? name_ : path_, decodeError_));
        std::string().swap(ogg_);
        decoded_.store(true, std::memory_order_release);
    });
    if (!decodeError_.empty()) return Fail(error, decodeError_);
    return true;
}

const std::vector<int16_t>& AudioClip::samples() const {
    DecodeNow();
    return samples_;
}

AudioClipPtr AudioClip::Decode(std::string_view bytes, const std::string& name, std::string* error) {
    // Anything without the Ogg signature goes to the WAV reader, so unknown content fails with its
    // RIFF message. Input shorter than four bytes is fine for substr.
    if (bytes.substr(0, 4) == "OggS") return DecodeOgg(bytes, name, error);
    return DecodeWav(bytes, name, error);
}

namespace {
struct Cache {
    struct Entry {
        AudioClipPtr clip;
        std::string error;  // why a file that was there did not decode (clip empty)
    };
    std::mutex mutex;
    std::map<std::string, Entry, std::less<>> entries;
};
Cache& TheCache() {
    static Cache c;
    return c;
}
}  // namespace

AudioClipPtr AudioClip::Load(const std::string& assetPath, std::string* error) {
    Cache& cache = TheCache();
    auto fail = [&](const std::string& reason) -> AudioClipPtr {
        if (error)
            *error = reason;
        else
            Log::Error(fmt::format("[Audio] Cannot load clip '{}': {}", assetPath, reason));
        return nullptr;
    };
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.entries.find(assetPath); it != cache.entries.end())
            return it->second.clip ? it->second.clip : fail(it->second.error);
    }
    std::string reason;
    auto bytes = AssetFolder::ReadText(assetPath, FileLimits::kSound, &reason);
    if (!bytes) return fail(reason);
    std::string name = assetPath.substr(assetPath.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    AudioClipPtr clip = Decode(*bytes, name, &reason);
    std::lock_guard lock(cache.mutex);
    if (!clip) {
        // Decoding a damaged file may take long before it fails: once is enough.
        cache.entries.emplace(assetPath, Cache::Entry{nullptr, reason});
        return fail(reason);
    }
    clip->path_ = assetPath;
    return cache.entries.emplace(assetPath, Cache::Entry{clip, ""}).first->second.clip;
}

void AudioClip::ClearCache(bool all) {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    std::erase_if(cache.entries, [all](auto& entry) {
        return all || !entry.second.clip || entry.second.clip.use_count() == 1;
    });
}

}  // namespace Engine
