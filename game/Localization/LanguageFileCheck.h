#pragma once
// The language-file checks of `brevmoor validate`: every file loads as the game loads it, holds
// every key of the key set itself, shares every other key with the rest, and the game's font can
// draw every character. Empty texts and skipped closing lines are only warnings: an author may
// leave a line empty on purpose.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/scene/Validate.h"

namespace Brevmoor::Localization {

struct LanguageFileProblem {
    bool isError = true;  // false: a warning
    std::string file;     // as given
    std::string key;      // the flat key, or "" for the whole file
    std::string message;

    /// "error: <file>: <key>: <message>" (the key part left out when empty).
    std::string ToString() const;
};

/// The shipped files: <assetsDir>/Localization/en.json, ru.json and pt.json.
std::vector<std::string> DefaultLanguageFiles(const std::string& assetsDir);
/// The font the game draws its text with: the asset folder's copy, else the system file it is
/// copied from.
std::string DefaultFontFile(const std::string& assetsDir);

/// Checks a set of language files against each other and against the font. A file's language is
/// its base name. The keys of the key set (ui, intro, checkpoints, settings, prompts, consent) are required
/// in every file, as members of the file itself (a group that is present does not stand for its members); any
/// other key ("final.*") present in one file is required in all of them.
std::vector<LanguageFileProblem> CheckLanguageFiles(const std::vector<std::string>& files,
                                                    const std::string& fontFile);

/// The validate command's entry: with no files, the shipped language files of the asset folder;
/// otherwise the given files that are language files. Prints every problem as a line on `out` and
/// returns the number of errors (warnings are printed, not counted).
int ValidateLanguageFiles(const std::vector<std::string>& files, const std::string& assetsDir,
                          std::ostream& out);

/// Language files as a kind of `brevmoor validate`: Localization/*.json of the asset folder (the
/// shipped three and any other), checked together with the asset folder's font.
Engine::Validator::Kind LanguageFileKind();

/// True for a path the validator should treat as a language file (a .json inside a folder
/// named "Localization").
bool IsLanguageFilePath(const std::string& path);

}  // namespace Brevmoor::Localization
