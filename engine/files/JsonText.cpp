#include "engine/files/JsonText.h"

#include <cstdio>
#include <set>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace Engine {

namespace {
std::string Where(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;  // count characters, not UTF-8 continuation bytes
        }
    }
    return fmt::format("line {}, column {}", line, column);
}

// Returns the offset of the first bracket that nests too deep, or npos.
size_t TooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// Error texts quote the input: a short excerpt, so a huge or binary token cannot spoil the log.
constexpr size_t kMaxQuotedBytes = 200;
std::string Printable(const std::string& s) {
    return Log::Excerpt(s, kMaxQuotedBytes);
}
// The message ParseJsonText gives for what the JSON library threw (or handed a SAX reader).
std::string Describe(std::string_view text, const nlohmann::detail::exception& e, size_t byte) {
    std::string what = e.what();
    if (e.id >= 400 && e.id < 500) {
        // "number overflow parsing '1e400'": the library gives no position, so find the number.
        auto q1 = what.find('\''), q2 = what.rfind('\'');
        std::string number = q1 != std::string::npos && q2 > q1 ? what.substr(q1 + 1, q2 - q1 - 1) : "";
        size_t at = number.empty() ? std::string_view::npos : text.find(number);
        return (at == std::string_view::npos ? std::string("") : Where(text, at) + ": ") +
               "number out of range: " + Printable(number);
    }
    if (e.id >= 100 && e.id < 200) {
        // byte is 1-based and points just past the offending character.
        size_t offset = byte > 0 ? byte - 1 : 0;
        // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: "
        // and "syntax error while parsing value - " prefixes; the position is ours.
        if (auto pos = what.find(": "); pos != std::string::npos) what = what.substr(pos + 2);
        if (auto pos = what.find(" - "); what.starts_with("syntax error") && pos != std::string::npos)
            what = what.substr(pos + 3);
        return Where(text, offset) + ": malformed JSON: " + Printable(what);
    }
    return "malformed JSON: " + Printable(what);
}

// Reads nothing: only the library's verdict on the text.
struct Verdict : nlohmann::json_sax<nlohmann::json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& e) override {
        error = Describe(text, e, byte);
        return false;
    }
    std::string_view text;
    std::string error;
};

// Follows the parser's events, keeping the keys seen in each open object.
class DuplicateFinder {
public:
    using Json = nlohmann::json;
    std::vector<std::string> found;

    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(Json::number_integer_t) { return Value(); }
    bool number_unsigned(Json::number_unsigned_t) { return Value(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return Value(); }
    bool string(Json::string_t&) { return Value(); }
    bool binary(Json::binary_t&) { return Value(); }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(Json::string_t& k) {
        Frame& f = stack_.back();
        f.key = k;
        if (!f.keys.insert(k).second) found.push_back(ChildPath());
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct Frame {
        bool object;
        std::string path;
        std::set<std::string> keys = {};
        std::string key = {};
        std::size_t index = 0;
    };
    std::string ChildPath() const {
        if (stack_.empty()) return "";
        const Frame& f = stack_.back();
        if (!f.object) return fmt::format("{}[{}]", f.path, f.index);
        std::string name = Log::Excerpt(f.key);
        return f.path.empty() ? name : f.path + "." + name;
    }
    bool Value() {
        if (!stack_.empty() && !stack_.back().object) ++stack_.back().index;
        return true;
    }
    bool Open(bool object) {
        stack_.push_back({object, ChildPath()});
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return Value();
    }
    std::vector<Frame> stack_;
};

// What is refused before the library sees the text.
bool Precheck(std::string_view text, std::string& error) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        error = "line 1, column 1: the file is empty";
        return false;
    }
    if (size_t at = TooDeepAt(text); at != std::string_view::npos) {
        error = fmt::format("{}: nested deeper than {} levels", Where(text, at), kMaxJsonDepth);
        return false;
    }
    return true;
}
}  // namespace

std::vector<std::string> DuplicateKeys(std::string_view text) {
    if (TooDeepAt(text) != std::string_view::npos) return {};
    DuplicateFinder finder;
    try {
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &finder)) return {};
    } catch (const std::exception&) {
        return {};
    }
    return finder.found;
}

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
    if (!Precheck(text, error)) return false;
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        error = Describe(text, e, e.byte);
        return false;
    } catch (const nlohmann::detail::exception& e) {
        error = Describe(text, e, 0);
        return false;
    } catch (const std::exception& e) {
        error = "malformed JSON: " + Printable(e.what());
        return false;
    }
}

bool CheckJsonText(std::string_view text, std::string& error) {
    if (!Precheck(text, error)) return false;
    Verdict verdict;
    verdict.text = text;
    if (nlohmann::json::sax_parse(text.begin(), text.end(), &verdict)) return true;
    error = verdict.error.empty() ? "malformed JSON" : verdict.error;
    return false;
}

}  // namespace Engine
