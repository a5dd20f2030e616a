#pragma once
// JSON read as a stream of events (a SAX reader), for files read straight into what they describe
// with no document in between. Two readers give the same events for the same text:
// - ReadJsonEvents: fast, over text in memory. It refuses what is not JSON and also what it leaves
//   to the other reader (nesting deeper than kMaxJsonDepth, a byte order mark, a number its
//   conversion cannot take as it is), so a refusal means "ask ReadJsonEventsExactly", whose
//   verdict (and CheckJsonText's error, the one ParseJsonText gives) is the reference.
// - ReadJsonEventsExactly: nlohmann-json's own SAX parser.
// Numbers come as the JSON library types them: a negative integer as Integer, another integer as
// Unsigned, and an integer beyond 64 bits or any other number as Float.
//
// A handler has: bool Null(), Boolean(bool), Integer(std::int64_t), Unsigned(std::uint64_t),
// Float(double), String(std::string_view), Key(std::string_view), StartObject(), EndObject(),
// StartArray(), EndArray(). A view lives until the call returns. Returning false stops the read.
// Include from .cpp files only (it brings the whole JSON library).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/NumberText.h"
#include "engine/files/JsonText.h"

namespace Engine {

enum class JsonRead { Done, Refused, Stopped };

namespace detail {

template <class H>
class FastJsonReader {
public:
    FastJsonReader(std::string_view text, H& handler)
        : p_(text.data()), end_(text.data() + text.size()), h_(handler) {}

    JsonRead Run() {
        // Each turn reads one value, then the punctuation after it up to the next value.
        for (;;) {
            SkipSpace();
            if (p_ == end_) return JsonRead::Refused;
            JsonRead r = Value();
            if (r != JsonRead::Done) return r;
            for (bool next = false; !next;) {
                SkipSpace();
                if (depth_ == 0) return p_ == end_ ? JsonRead::Done : JsonRead::Refused;
                if (p_ == end_) return JsonRead::Refused;
                const char c = *p_++;
                if (inObject_[depth_ - 1]) {
                    if (c == ',') {
                        if ((r = MemberKey()) != JsonRead::Done) return r;
                        next = true;
                    } else if (c == '}') {
                        --depth_;
                        if (!h_.EndObject()) return JsonRead::Stopped;
                    } else {
                        return JsonRead::Refused;
                    }
                } else if (c == ',') {
                    next = true;
                } else if (c == ']') {
                    --depth_;
                    if (!h_.EndArray()) return JsonRead::Stopped;
                } else {
                    return JsonRead::Refused;
                }
            }
        }
    }

private:
    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // One value; an opened container leaves its first value (or its end) to the caller's loop.
    JsonRead Value() {
        const char c = *p_;
        switch (c) {
            case '{':
                ++p_;
                if (depth_ == kMaxJsonDepth) return JsonRead::Refused;
                inObject_[depth_++] = true;
                if (!h_.StartObject()) return JsonRead::Stopped;
                SkipSpace();
                if (p_ != end_ && *p_ == '}') {
                    ++p_;
                    --depth_;
                    return h_.EndObject() ? JsonRead::Done : JsonRead::Stopped;
                }
                return MemberKeyAndValue();
            case '[':
                ++p_;
                if (depth_ == kMaxJsonDepth) return JsonRead::Refused;
                inObject_[depth_++] = false;
                if (!h_.StartArray()) return JsonRead::Stopped;
                SkipSpace();
                if (p_ != end_ && *p_ == ']') {
                    ++p_;
                    --depth_;
                    return h_.EndArray() ? JsonRead::Done : JsonRead::Stopped;
                }
                if (p_ == end_) return JsonRead::Refused;
                return Value();
            case '"': {
                std::string_view s;
                if (!ReadString(s)) return JsonRead::Refused;
                return h_.String(s) ? JsonRead::Done : JsonRead::Stopped;
            }
            case 't':
                if (!Literal("true")) return JsonRead::Refused;
                return h_.Boolean(true) ? JsonRead::Done : JsonRead::Stopped;
            case 'f':
                if (!Literal("false")) return JsonRead::Refused;
                return h_.Boolean(false) ? JsonRead::Done : JsonRead::Stopped;
            case 'n':
                if (!Literal("null")) return JsonRead::Refused;
                return h_.Null() ? JsonRead::Done : JsonRead::Stopped;
            default:
                return Number();
        }
    }

    JsonRead MemberKeyAndValue() {
        JsonRead r = MemberKey();
        if (r != JsonRead::Done) return r;
        SkipSpace();
        if (p_ == end_) return JsonRead::Refused;
        return Value();
    }

    // `"key" :`, leaving the value to the caller.
    JsonRead MemberKey() {
        SkipSpace();
        std::string_view key;
        if (p_ == end_ || *p_ != '"' || !ReadString(key)) return JsonRead::Refused;
        if (!h_.Key(key)) return JsonRead::Stopped;
        SkipSpace();
        if (p_ == end_ || *p_ != ':') return JsonRead::Refused;
        ++p_;
        return JsonRead::Done;
    }

    bool Literal(const char* word) {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    JsonRead Number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return JsonRead::Refused;
        if (*p_ == '0') {
            ++p_;
        } else if (Digit(*p_)) {
            while (p_ != end_ && Digit(*p_))
                ++p_;
        } else {
            return JsonRead::Refused;
        }
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (p_ == end_ || !Digit(*p_)) return JsonRead::Refused;
            while (p_ != end_ && Digit(*p_))
                ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !Digit(*p_)) return JsonRead::Refused;
            while (p_ != end_ && Digit(*p_))
                ++p_;
        }
        if (integer && p_ - start - (negative ? 1 : 0) <= 18) {
            // Up to 18 digits cannot overflow: the common case, without a conversion call.
            std::uint64_t v = 0;
            for (const char* d = start + (negative ? 1 : 0); d != p_; ++d)
                v = v * 10 + static_cast<std::uint64_t>(*d - '0');
            const bool go = negative ? h_.Integer(-static_cast<std::int64_t>(v)) : h_.Unsigned(v);
            return go ? JsonRead::Done : JsonRead::Stopped;
        }
        if (integer) {
            // An integer beyond 64 bits is a floating number, as the JSON library has it.
            if (negative) {
                std::int64_t v = 0;
                auto [at, ec] = std::from_chars(start, p_, v);
                if (ec == std::errc() && at == p_) return h_.Integer(v) ? JsonRead::Done : JsonRead::Stopped;
            } else {
                std::uint64_t v = 0;
                auto [at, ec] = std::from_chars(start, p_, v);
                if (ec == std::errc() && at == p_) return h_.Unsigned(v) ? JsonRead::Done : JsonRead::Stopped;
            }
        }
        double d = 0;
        if (!ToDouble(start, p_, d) || !std::isfinite(d)) return JsonRead::Refused;
        return h_.Float(d) ? JsonRead::Done : JsonRead::Stopped;
    }

    // Correctly rounded, as the library's strtod is; false for what it leaves to the library.
    static bool ToDouble(const char* from, const char* to, double& d) {
        return ParseNumber(std::string_view(from, static_cast<size_t>(to - from)), d);
    }

    static bool Continuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return c >= low && c <= high;
    }

    // Well-formed UTF-8 as the JSON library checks it; `p` is at the lead byte.
    bool Utf8(const char*& p) const {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        const size_t left = static_cast<size_t>(end_ - p);
        const unsigned char c = u[0];
        size_t n = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (left <= n || !Continuation(u[1], low, high)) return false;
        for (size_t i = 2; i <= n; ++i)
            if (!Continuation(u[i])) return false;
        p += n + 1;
        return true;
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool Hex4(const char*& p, unsigned& out) const {
        if (end_ - p < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            int h = Hex(p[i]);
            if (h < 0) return false;
            out = out * 16 + static_cast<unsigned>(h);
        }
        p += 4;
        return true;
    }

    void Append(unsigned cp) {
        if (cp < 0x80) {
            scratch_ += static_cast<char>(cp);
        } else if (cp < 0x800) {
            scratch_ += static_cast<char>(0xC0 | (cp >> 6));
            scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            scratch_ += static_cast<char>(0xE0 | (cp >> 12));
            scratch_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            scratch_ += static_cast<char>(0xF0 | (cp >> 18));
            scratch_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            scratch_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // `p_` is at the opening quote. Without escapes the view is into the text itself.
    bool ReadString(std::string_view& out) {
        const char* p = ++p_;
        const char* run = p;  // the start of the bytes not yet copied to scratch_
        bool escaped = false;
        while (p != end_) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                if (escaped) {
                    scratch_.append(run, p);
                    out = scratch_;
                } else {
                    out = std::string_view(p_, static_cast<size_t>(p - p_));
                }
                p_ = p + 1;
                return true;
            }
            if (c < 0x20) return false;
            if (c < 0x80 && c != '\\') {
                ++p;
                continue;
            }
            if (c >= 0x80) {
                if (!Utf8(p)) return false;
                continue;
            }
            if (!escaped) {
                escaped = true;
                scratch_.clear();
            }
            scratch_.append(run, p);
            if (++p == end_) return false;
            switch (*p++) {
                case '"':
                    scratch_ += '"';
                    break;
                case '\\':
                    scratch_ += '\\';
                    break;
                case '/':
                    scratch_ += '/';
                    break;
                case 'b':
                    scratch_ += '\b';
                    break;
                case 'f':
                    scratch_ += '\f';
                    break;
                case 'n':
                    scratch_ += '\n';
                    break;
                case 'r':
                    scratch_ += '\r';
                    break;
                case 't':
                    scratch_ += '\t';
                    break;
                case 'u': {
                    unsigned cp = 0;
                    if (!Hex4(p, cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low = 0;
                        if (end_ - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
                        p += 2;
                        if (!Hex4(p, low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    Append(cp);
                    break;
                }
                default:
                    return false;
            }
            run = p;
        }
        return false;
    }

    const char* p_;
    const char* end_;
    H& h_;
    int depth_ = 0;
    bool inObject_[kMaxJsonDepth] = {};
    std::string scratch_;
};

template <class H>
class ExactJsonAdapter : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit ExactJsonAdapter(H& h) : h_(h) {}
    bool null() override { return h_.Null(); }
    bool boolean(bool v) override { return h_.Boolean(v); }
    bool number_integer(number_integer_t v) override { return h_.Integer(v); }
    bool number_unsigned(number_unsigned_t v) override { return h_.Unsigned(v); }
    bool number_float(number_float_t v, const string_t&) override { return h_.Float(v); }
    bool string(string_t& v) override { return h_.String(v); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return h_.StartObject(); }
    bool key(string_t& v) override { return h_.Key(v); }
    bool end_object() override { return h_.EndObject(); }
    bool start_array(std::size_t) override { return h_.StartArray(); }
    bool end_array() override { return h_.EndArray(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        failed = true;
        return false;
    }
    bool failed = false;

private:
    H& h_;
};

}  // namespace detail

template <class H>
JsonRead ReadJsonEvents(std::string_view text, H& handler) {
    return detail::FastJsonReader<H>(text, handler).Run();
}

/// The JSON library's parser; Refused on text that is not JSON (CheckJsonText says why).
template <class H>
JsonRead ReadJsonEventsExactly(std::string_view text, H& handler) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return JsonRead::Refused;
    detail::ExactJsonAdapter<H> adapter(handler);
    bool done = nlohmann::json::sax_parse(text.begin(), text.end(), &adapter);
    if (done) return JsonRead::Done;
    return adapter.failed ? JsonRead::Refused : JsonRead::Stopped;
}

}  // namespace Engine
