#pragma once
// `brevmoor validate [FILES]`: checks the asset folder's data files without running anything and
// prints every error, each file kind by its own rules, so what the game would refuse is reported
// first. The engine knows the scene list (scenes.json) and scene files; other modules add their
// kinds (the game's language files, the ad sandbox's settings, sounds, fonts). With no files it
// checks the scene list, every scene in it and each kind's files of the asset folder, read as the
// game reads them (AssetFolder: the same size limits and refusals). A file given by path is
// classified by where it sits in the asset folder ("Localization/ru.json"), or, outside it, by
// its folder's and its own name; a file no kind claims is a scene.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Engine {

class Validator {
public:
    struct Entry {
        std::string name;  // as errors name it: as given, or the path inside the asset folder
        std::string path;  // where to read it
        /// Its path inside the asset folder when it is one of the folder's files, read by the
        /// folder's rules as the game reads it (AssetFolder::Read); "" for a file outside.
        std::string assetPath = {};
    };
    struct Kind {
        std::string name;  // "language file"
        /// Claims a file inside the asset folder by its path there ("ads/sandbox.json").
        std::function<bool(const std::string& assetPath)> claimsAssetPath;
        /// Claims a file outside the asset folder by its folder's and its own name.
        std::function<bool(const std::filesystem::path& file)> claimsFile;
        /// The files a run over the whole asset folder checks.
        std::function<std::vector<Entry>()> folderFiles;
        /// Checks the kind's files together, prints one line per problem and returns the errors.
        std::function<int(const std::vector<Entry>& files, std::ostream& out)> check;
    };

    /// Adds a kind, asked before the scene list and scene kinds.
    void AddKind(Kind kind);
    /// Checks the files (or the whole asset folder); returns the number of errors.
    int Run(const std::vector<std::string>& files, std::ostream& out) const;

private:
    std::vector<Kind> kinds_;
};

/// Validator without extra kinds: scene list and scenes only.
int ValidateFiles(const std::vector<std::string>& files, std::ostream& out);

}  // namespace Engine
