#pragma once
// The language record: what one language file holds, and its flat key table.
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/FileLimits.h"

namespace Brevmoor::Localization {

/// Larger files are refused before they are read: a language file is a few kilobytes of text.
constexpr std::size_t kMaxLanguageFileBytes = Engine::FileLimits::kLanguageFile;

struct CheckpointData {
    std::string monologue;
    std::string task;
};

struct LocalizationData {
    struct UI {
        std::string newGame;
        std::string loading;
    };
    struct Intro {
        std::string line1;
        std::string line2;
        std::string line3;
    };
    struct Checkpoints {
        static constexpr std::array<const char*, 6> kNames = {"checkpoint1", "checkpoint2", "checkpoint3",
                                                              "checkpoint4", "checkpoint5", "checkpoint6"};
        std::array<std::optional<CheckpointData>, 6> entries;
    };

    /// The title screen, the settings and the pause panel, looked up as "settings.<name>".
    struct Settings {
        static constexpr std::array<const char*, 13> kNames = {
            "title", "privacy", "quit", "lookSensitivity", "invertLook", "volume",  "language",
            "on",    "off",     "back", "paused",          "resume",     "mainMenu"};
        std::array<std::string, 13> texts;  // by kNames' order
    };

    // An absent member is an absent record: it contributes no keys.
    std::optional<UI> ui;
    std::optional<Intro> intro;
    std::optional<Checkpoints> checkpoints;
    std::optional<Settings> settings;
    /// The closing lines, member name ("line1") to text; looked up as "final.line1".
    std::optional<std::map<std::string, std::string>> final;

    /// Flat key ("ui.loading") to text; a present record gives all its keys, empty or not.
    std::map<std::string, std::string> ToDictionary() const;
};

/// What a duplicate key is told with, by the game and by `brevmoor validate`.
inline constexpr const char* kDuplicateKey = "written more than once; only the last text counts";

struct ParseResult {
    std::optional<LocalizationData> data;
    std::string error;  // set when data is empty
    /// Parts skipped while the rest loaded: a malformed `final`, or a malformed line of it.
    std::vector<std::string> warnings;
    /// Keys written twice in one object ("ui.newGame"): the last text counts, the others are lost.
    std::vector<std::string> duplicateKeys;
};

/// Maps a language file's text onto the record. Text that is not one JSON object, a member of
/// the key set of the wrong type, invalid UTF-8 or an oversized text is a failure with a message
/// (quoting at most a short, escaped excerpt of the text). The closing lines are extras beyond
/// the key set: a `final` of another shape, or a line of it that is not a text, is skipped with
/// a warning and the rest of the file loads.
ParseResult ParseLocalizationData(std::string_view text);

/// A code may become a file name only when it is letters, digits, '-' and '_'.
bool IsSafeLanguageCode(std::string_view code);
/// A folder inside the asset folder: relative, segments of the same characters (plus '.'),
/// never "." or "..".
bool IsSafeAssetFolder(std::string_view folder);

}  // namespace Brevmoor::Localization
