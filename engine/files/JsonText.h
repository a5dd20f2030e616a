#pragma once
// Parsing JSON text from files with errors a person can act on: "line 3, column 14: ...".
// Include from .cpp files only (it brings the whole JSON library).
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Deeper nesting than this is refused before parsing: later recursive walks stay bounded.
constexpr int kMaxJsonDepth = 128;

/// Parses `text` into `out`. On failure returns false and sets `error` to
/// "line L, column C: <what>"; never throws.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

/// The keys that appear twice or more in one object of `text`, in order of their second
/// appearance, as paths ("ui.newGame", "objects[2].name"): the parser keeps the last value, so
/// the earlier ones are lost without a word. Nothing for text that is not JSON.
std::vector<std::string> DuplicateKeys(std::string_view text);

/// Whether ParseJsonText would take `text`, with the same error when not, holding no document.
bool CheckJsonText(std::string_view text, std::string& error);

}  // namespace Engine
