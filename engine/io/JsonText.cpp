#include "engine/io/JsonText.h"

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
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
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
}  // namespace

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
    if (size_t at = TooDeepAt(text); at != std::string_view::npos) {
        error = Where(text, at) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is 1-based and points just past the offending character.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
        if (auto pos = what.find(": "); pos != std::string::npos) what = what.substr(pos + 2);
        if (auto pos = what.find(": "); what.starts_with("syntax error") && pos != std::string::npos)
            what = what.substr(pos + 2);
        error = Where(text, offset) + ": malformed JSON: " + what;
        return false;
    } catch (const std::exception& e) {
        error = std::string("malformed JSON: ") + e.what();
        return false;
    }
}

}  // namespace Engine
