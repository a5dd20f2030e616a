/*
 * Turns mono float samples into a whole Ogg Vorbis file held in a string. EncodeOgg sets up
 * libvorbis, writes the three header packets, then feeds the samples in chunks, and after each
 * chunk Drain moves the finished blocks through packets into pages. Encoder owns the library's
 * states for the length of one call. The order is fixed: headers, samples, the end mark, a last
 * flush.
 */
#include "tools/soundgen/OggVorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace SoundGen {
namespace {

// A page only points into the stream's own memory, which later calls reuse, so its bytes are
// copied out at once.
void Append(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// libvorbis's states, cleared in the reverse order of their making whatever happens.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Set once `dsp`, `block` and `stream` are all made; until then, as when the settings are
    // refused, the destructor clears only `info` and `comment`.
    bool analysing = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (analysing) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // The states point at one another and own memory, so a copy would have it freed twice.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    /// Moves every finished block into pages of `out`.
    void Drain(std::string& out) {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // Gives a page only when enough has gathered; the rest waits in the stream for
                // later packets or the closing flush.
                while (ogg_stream_pageout(&stream, &page))
                    Append(out, page);
            }
        }
    }
};

}  // namespace

std::string EncodeOgg(const std::vector<float>& samples, int rate, float quality, std::string* error) {
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, 1, rate, quality) != 0) {
        if (error)
            *error = "the Vorbis encoder refuses " + std::to_string(rate) + " Hz at quality " +
                     std::to_string(quality);
        return {};
    }
    // Must come before the headers are made, since the tags are packed into the second one.
    vorbis_comment_add_tag(&e.comment, "ENCODER", "brevmoor_soundgen");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    ogg_stream_init(&e.stream, 0x42524556);  // fixed: reproducible files
    e.analysing = true;

    std::string out;
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&e.stream, &id);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    ogg_page page;
    // The audio starts on a page of its own, as decoders expect.
    while (ogg_stream_flush(&e.stream, &page))
        Append(out, page);

    constexpr size_t kChunk = 4096;
    // 10000 samples go in as 4096, 4096 and 1808. `n` is never 0 here, which matters because a
    // count of 0 means the end.
    for (size_t at = 0; at < samples.size(); at += kChunk) {
        size_t n = std::min(kChunk, samples.size() - at);
        float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            buffer[0][i] = std::clamp(samples[at + i], -1.f, 1.f);
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
        e.Drain(out);
    }
    // Lets libvorbis give out the blocks it was still holding back and mark the last packet, so
    // another Drain must follow.
    vorbis_analysis_wrote(&e.dsp, 0);  // end of stream
    e.Drain(out);
    while (ogg_stream_flush(&e.stream, &page))
        Append(out, page);
    return out;
}

}  // namespace SoundGen
