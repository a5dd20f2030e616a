#include "engine/io/Validate.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>

#include "engine/core/Log.h"
#include "engine/io/AssetFolder.h"
#include "engine/io/JsonText.h"
#include "engine/io/LocalFile.h"
#include "engine/io/SceneFile.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kListPath = "scenes.json";
constexpr const char* kPartsFolder = "scenes/parts";

// Counts one error per line printed. Kinds write to the stream themselves, so Run adds their
// returned counts to this total.
struct Printer {
    std::ostream& out;
    int errors = 0;
    void Error(const std::string& line) {
        out << line << "\n";
        ++errors;
    }
};

// The scene list's entries as the game reads them; problems go to `report` when given.
std::vector<std::string> ListEntries(const std::string& file, const std::string& text, Printer* report) {
    auto error = [&](const std::string& line) {
        if (report) report->Error(line);
    };
    std::vector<std::string> scenes;
    nlohmann::json doc;
    std::string why;
    if (!ParseJsonText(text, doc, why)) {
        error(file + ": " + why);
        return scenes;
    }
    if (!doc.is_array()) {
        error(file + ": expected an array of scene paths");
        return scenes;
    }
    // The game starts from the first entry: without one it cannot start at all.
    if (doc.empty()) error(file + ": the scene list is empty, so the game has no scene to start");
    // Holds scene names, not paths: "a/Menu.json" and "b/Menu.json" clash, because a load by name
    // would find only the first. A clashing entry is reported but still checked as a scene.
    std::set<std::string> names;
    for (size_t i = 0; i < doc.size(); ++i) {
        std::string at = file + ": [" + std::to_string(i) + "]: ";
        if (!doc[i].is_string()) {
            error(at + "expected a scene path");
            continue;
        }
        std::string p = doc[i].get<std::string>();
        if (!AssetFolder::Resolve(p, &why)) {
            error(at + Log::Excerpt(why, 200));
            continue;
        }
        if (!names.insert(SceneNameFromPath(p)).second)
            error(at + "two scenes named '" + Log::Excerpt(SceneNameFromPath(p)) + "'");
        if (!AssetFolder::Exists(p)) {
            error(at + "no such file in the asset folder: " + Log::Excerpt(p));
            continue;
        }
        // Only entries whose file exists get this far, so Run doesn't report a missing scene a
        // second time when it reads the files.
        scenes.push_back(p);
    }
    return scenes;
}

// The asset folder's scene list, for rules that need it (a scene index that exists), or nothing
// when the folder has no readable list.
std::optional<std::vector<std::string>> AssetSceneList() {
    auto text = AssetFolder::ReadText(kListPath);
    // Stays silent about a missing or malformed list; a null list then tells the scene checks that
    // the valid indices are unknown.
    if (!text) return std::nullopt;
    nlohmann::json doc;
    std::string why;
    if (!ParseJsonText(*text, doc, why) || !doc.is_array()) return std::nullopt;
    std::vector<std::string> paths;
    // A bad entry becomes an empty string and is not dropped, so later indices still match the
    // file: in ["a.json", 5, "b.json"], b.json stays at index 2.
    for (auto& e : doc)
        paths.push_back(e.is_string() ? e.get<std::string>() : std::string());
    return paths;
}

// Reports a failed read itself, so the caller just moves on to the next file.
std::optional<std::string> ReadGiven(const std::string& file, Printer& report) {
    auto read = LocalFile::Read(file, Validator::kMaxFileBytes, true);
    if (!read.text) report.Error(file + ": cannot read the file: " + read.error);
    return read.text;
}

void CheckScene(const std::string& name, const std::string& text, const std::vector<std::string>* list,
                Printer& report) {
    for (auto& e : ValidateSceneText(text, name, list))
        report.Error(e.ToString());
}

// The part files of the asset folder's parts folder, as asset paths, in name order.
std::vector<std::string> PartFiles() {
    std::vector<std::string> parts;
    auto folder = AssetFolder::Resolve(kPartsFolder);
    std::error_code ec;
    if (!folder || !fs::is_directory(*folder, ec)) return parts;
    for (auto it = fs::recursive_directory_iterator(*folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json" && it->is_regular_file(ec))
            parts.push_back(std::string(kPartsFolder) + "/" +
                            it->path().lexically_relative(*folder).generic_string());
    std::sort(parts.begin(), parts.end());
    return parts;
}

// Compares whole path components, so "/data/assets2/x" is not inside "/data/assets", as a plain
// text prefix test would claim. Both paths must already be in canonical form. The root itself does
// not count as inside.
bool IsInside(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty()) continue;  // a trailing separator
        if (q == p.end() || *r != *q) return false;
    }
    return q != p.end();
}

}  // namespace

// Order matters: when two kinds claim the same file, the one added first gets it.
void Validator::AddKind(Kind kind) {
    kinds_.push_back(std::move(kind));
}

int Validator::Run(const std::vector<std::string>& files, std::ostream& out) const {
    Printer report{out};
    auto list = AssetSceneList();
    const std::vector<std::string>* listPtr = list ? &*list : nullptr;

    if (files.empty()) {
        std::string why;
        if (auto text = AssetFolder::ReadText(kListPath, &why)) {
            for (auto& scene : ListEntries(kListPath, *text, &report)) {
                if (auto sceneText = AssetFolder::ReadText(scene, &why))
                    CheckScene(scene, *sceneText, listPtr, report);
                else
                    report.Error(scene + ": " + why);
            }
        } else {
            report.Error(AssetFolder::Root() + "/" + kListPath + ": " + why);
        }
        // Parts are checked through the scenes that place them, and each alone, placed or not.
        for (auto& part : PartFiles()) {
            if (auto partText = AssetFolder::ReadText(part, &why))
                CheckScene(part, *partText, listPtr, report);
            else
                report.Error(part + ": " + why);
        }
        for (auto& kind : kinds_)
            if (auto entries = kind.folderFiles(); !entries.empty())
                report.errors += kind.check(entries, out);
        return report.errors;
    }

    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::absolute(AssetFolder::Root(), ec), ec);
    std::vector<std::vector<Entry>> byKind(kinds_.size());
    for (auto& f : files) {
        fs::path p = fs::weakly_canonical(fs::absolute(f, ec), ec);
        bool inside = !ec && IsInside(root, p);
        std::string assetPath = inside ? p.lexically_relative(root).generic_string() : "";
        size_t k = 0;
        for (; k < kinds_.size(); ++k)
            if (inside ? kinds_[k].claimsAssetPath(assetPath) : kinds_[k].claimsFile(p)) break;
        if (k < kinds_.size()) {
            byKind[k].push_back({f, f});
            continue;
        }
        auto text = ReadGiven(f, report);
        if (!text) continue;
        if (inside ? assetPath == kListPath : p.filename() == kListPath)
            ListEntries(f, *text, &report);
        else
            CheckScene(f, *text, listPtr, report);
    }
    for (size_t k = 0; k < kinds_.size(); ++k)
        if (!byKind[k].empty()) report.errors += kinds_[k].check(byKind[k], out);
    return report.errors;
}

int ValidateFiles(const std::vector<std::string>& files, std::ostream& out) {
    return Validator().Run(files, out);
}

}  // namespace Engine
