#pragma once
// A decoded sound: 16-bit PCM, mono or stereo, kept in memory. Clips named by scene files are
// loaded once through a cache keyed by their path inside the asset folder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioClip {
public:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    /// Interleaved samples, `channels` per frame.
    const std::vector<int16_t>& samples() const { return samples_; }
    long long frameCount() const { return static_cast<long long>(samples_.size()) / channels_; }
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
    std::vector<int16_t> samples_;
};

}  // namespace Engine
