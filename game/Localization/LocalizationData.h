#pragma once
// The language record: what one language file holds, and its flat key table.
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/FileLimits.h"

namespace Brevmoor::Localization {

/// Larger files are refused before they are read: a language file is a few kilobytes of text.
constexpr std::size_t kMaxLanguageFileBytes = Engine::FileLimits::kLanguageFile;

struct CheckpointData {
    std::string monologue;
    std::string task;
};

/// A group of plain texts looked up as "<kGroup>.<name>", one for each of `Names::kNames`.
template <class Names>
struct TextGroup {
    static constexpr const char* kGroup = Names::kGroup;
    static constexpr auto kNames = Names::kNames;
    std::array<std::string, kNames.size()> texts;  // by kNames' order
};
struct SettingsNames {
    static constexpr const char* kGroup = "settings";
    static constexpr std::array<const char*, 14> kNames = {
        "title", "privacy", "quit", "lookSensitivity", "invertLook", "volume",   "language",
        "on",    "off",     "back", "paused",          "resume",     "mainMenu", "continue"};
};
struct PromptNames {
    static constexpr const char* kGroup = "prompts";
    static constexpr std::array<const char*, 12> kNames = {
        "takeFlashlight", "takeFuse", "putFuseIn", "lieDown",    "checkCameras", "hide",
        "open",           "close",    "openFront", "closeFront", "openCellar",   "closeCellar"};
};
struct ConsentNames {
    static constexpr const char* kGroup = "consent";
    static constexpr std::array<const char*, 8> kNames = {"title",   "body",    "footer", "agree",
                                                          "decline", "privacy", "back",   "policy"};
};

struct LocalizationData {
    struct UI {
        std::string newGame;
        std::string loading;
        /// What acts on a desktop, shown with the action button.
        std::string actionHint;
    };
    struct Intro {
        std::string line1;
        std::string line2;
        std::string line3;
    };
    struct Checkpoints {
        /// The story's chain, which every language must hold; "fuseBox" is the stretch from the
        /// spare fuse to the fuse box.
        static constexpr std::array<const char*, 7> kNames = {"checkpoint1", "checkpoint2", "checkpoint3",
                                                              "fuseBox",     "checkpoint4", "checkpoint5",
                                                              "checkpoint6"};
        std::array<std::optional<CheckpointData>, kNames.size()> entries;
        /// Checkpoints a scene adds to the chain, by name (letters, digits, '-' and '_'): a
        /// checkpoint is added in data, its texts beside the others'.
        std::map<std::string, CheckpointData> more;
    };

    /// The title screen, the settings and the pause panel.
    using Settings = TextGroup<SettingsNames>;
    /// What a use of the thing in front of the player will do.
    using Prompts = TextGroup<PromptNames>;
    /// The ads-and-data consent dialog and the privacy policy it shows.
    using Consent = TextGroup<ConsentNames>;

    // An absent member is an absent record: it contributes no keys.
    std::optional<UI> ui;
    std::optional<Intro> intro;
    std::optional<Checkpoints> checkpoints;
    std::optional<Settings> settings;
    std::optional<Prompts> prompts;
    std::optional<Consent> consent;
    /// The closing lines, member name ("line1") to text; looked up as "final.line1".
    std::optional<std::map<std::string, std::string>> final;

    /// Flat key ("ui.loading") to text; a present record gives all its keys, empty or not.
    std::map<std::string, std::string> ToDictionary() const;
};

/// Every flat key of the key set, in the files' order ("ui.newGame" to "consent.policy"): what
/// every language file must hold.
std::vector<std::string> KeySet();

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
