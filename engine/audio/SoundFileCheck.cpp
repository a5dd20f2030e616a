#include "engine/audio/SoundFileCheck.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "engine/audio/AudioClip.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"

namespace Engine {

namespace {
namespace fs = std::filesystem;

bool IsSoundName(const std::string& name) {
    return name.size() > 4 && (name.ends_with(".ogg") || name.ends_with(".wav"));
}
}  // namespace

Validator::Kind SoundFileKind() {
    Validator::Kind kind;
    kind.name = "sound";
    kind.claimsAssetPath = IsSoundName;
    kind.claimsFile = [](const fs::path& file) { return IsSoundName(file.filename().string()); };
    kind.folderFiles = [] {
        std::vector<Validator::Entry> entries;
        const fs::path root = AssetFolder::Root();
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!IsSoundName(it->path().filename().string())) continue;
            std::string rel = it->path().lexically_relative(root).generic_string();
            entries.push_back({rel, it->path().string(), rel});
        }
        std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
        return entries;
    };
    kind.check = [](const std::vector<Validator::Entry>& entries, std::ostream& out) {
        int errors = 0;
        for (auto& e : entries) {
            auto read = e.assetPath.empty() ? LocalFile::Read(e.path, FileLimits::kSound, true)
                                            : AssetFolder::Read(e.assetPath, FileLimits::kSound);
            std::string why;
            if (!read.text) {
                out << e.name << ": cannot read the file: "
                    << (read.error.empty() ? std::string("No such file or directory") : read.error) << "\n";
                ++errors;
            } else if (auto clip = AudioClip::Decode(*read.text, e.name, &why);
                       !clip || !clip->DecodeNow(&why)) {
                out << e.name << ": cannot load the sound: " << why << "\n";
                ++errors;
            }
        }
        return errors;
    };
    return kind;
}

}  // namespace Engine
