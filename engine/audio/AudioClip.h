#pragma once
// A decoded sound: 16-bit PCM, mono or stereo, kept in memory. Clips named by scene files are
// loaded once through a cache keyed by their path inside the asset folder.
// An Ogg file that is one whole stream with every page intact says its length in its last page:
// such a clip keeps the file and decodes it at the first call of samples(), so a sound that is
// never heard (or heard through the silent backend, which needs only the length) is never decoded.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioClip {
    struct OggKey {};  // only DecodeOgg makes a clip that decodes later

public:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);
    AudioClip(OggKey, std::string name, int channels, int sampleRate, long long frames, std::string ogg);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    /// Interleaved samples, `channels` per frame, always frameCount() of them (any thread). A clip
    /// that decodes later does so here, once; should its data then fail, that is logged and the
    /// clip is silence of its length.
    const std::vector<int16_t>& samples() const;
    /// Decodes a clip that decodes later now; false with the reason when its data fails then.
    bool DecodeNow(std::string* error = nullptr) const;
    long long frameCount() const { return frames_; }
    /// Whether the samples are in memory (a clip that decodes later: once samples() ran).
    bool decoded() const { return decoded_.load(std::memory_order_acquire); }
    double length() const { return static_cast<double>(frameCount()) / sampleRate_; }
    /// The asset path it was loaded from; empty for clips made in code.
    const std::string& path() const { return path_; }

    /// The most samples a clip holds: 5 minutes of 48 kHz stereo (58 MB), far more than any of
    /// the game's sounds. A longer sound is refused, however small its file.
    static constexpr std::size_t kMaxSamples = 5 * 60 * 48000 * 2;

    /// Decodes a RIFF WAV (SDL's reader: PCM 8/16/24/32-bit, 32-bit float, A-law, mu-law, MS and
    /// IMA ADPCM; 1 or 2 channels) or an Ogg Vorbis file (libvorbisfile) by its content. nullptr with a
    /// reason that names the problem: damaged data, an unsupported format, or more than kMaxSamples.
    static AudioClipPtr Decode(std::string_view bytes, const std::string& name, std::string* error);
    static AudioClipPtr DecodeWav(std::string_view bytes, const std::string& name, std::string* error);
    static AudioClipPtr DecodeOgg(std::string_view bytes, const std::string& name, std::string* error);

    /// The clip at a path inside the asset folder (a file of at most FileLimits::kSound), loaded
    /// once and shared; a failure is remembered too, so a damaged file is decoded once. On
    /// failure returns nullptr with the reason in `error`, or, without `error`, logs it naming
    /// the file. Any thread.
    static AudioClipPtr Load(const std::string& assetPath, std::string* error = nullptr);
    /// Forgets cached clips nobody holds any more (and all of them with `all`).
    static void ClearCache(bool all = false);

private:
    std::string name_;
    std::string path_;
    int channels_;
    int sampleRate_;
    long long frames_;
    mutable std::once_flag decodeOnce_;
    mutable std::atomic<bool> decoded_{true};
    mutable std::vector<int16_t> samples_;
    mutable std::string ogg_;          // the file, until decoded
    mutable std::string decodeError_;  // why the later decode failed
};

}  // namespace Engine
