#include "engine/scene/Validate.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/FileLimits.h"
#include "engine/files/JsonText.h"
#include "engine/files/LocalFile.h"
#include "engine/scene/SceneFile.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kListPath = "scenes.json";
constexpr const char* kPartsFolder = "scenes/parts";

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
        error(fmt::format("{}: {}", file, why));
        return scenes;
    }
    if (!doc.is_array()) {
        error(fmt::format("{}: expected an array of scene paths", file));
        return scenes;
    }
    // The game starts from the first entry: without one it cannot start at all.
    if (doc.empty())
        error(fmt::format("{}: the scene list is empty, so the game has no scene to start", file));
    std::set<std::string> names;
    for (size_t i = 0; i < doc.size(); ++i) {
        std::string at = fmt::format("{}: [{}]: ", file, i);
        if (!doc[i].is_string()) {
            error(fmt::format("{}expected a scene path", at));
            continue;
        }
        std::string p = doc[i].get<std::string>();
        if (!AssetFolder::Resolve(p, &why)) {
            error(fmt::format("{}{}", at, Log::Excerpt(why, 200)));
            continue;
        }
        if (!names.insert(SceneNameFromPath(p)).second)
            error(fmt::format("{}two scenes named '{}'", at, Log::Excerpt(SceneNameFromPath(p))));
        if (!AssetFolder::Exists(p)) {
            error(fmt::format("{}no such file in the asset folder: {}", at, Log::Excerpt(p)));
            continue;
        }
        scenes.push_back(p);
    }
    return scenes;
}

// The asset folder's scene list, for rules that need it (a scene index that exists), or nothing
// when the folder has no readable list.
std::optional<std::vector<std::string>> AssetSceneList() {
    auto text = AssetFolder::ReadText(kListPath, FileLimits::kSceneList);
    if (!text) return std::nullopt;
    nlohmann::json doc;
    std::string why;
    if (!ParseJsonText(*text, doc, why) || !doc.is_array()) return std::nullopt;
    std::vector<std::string> paths;
    for (auto& e : doc)
        paths.push_back(e.is_string() ? e.get<std::string>() : std::string());
    return paths;
}

std::string Reason(const LocalFile::ReadResult& failed) {
    return failed.error.empty() ? std::string("not found") : failed.error;
}

std::optional<std::string> ReadGiven(const std::string& file, std::size_t maxBytes, Printer& report) {
    auto read = LocalFile::Read(file, maxBytes, true);
    if (!read.text) report.Error(fmt::format("{}: cannot read the file: {}", file, read.error));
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

bool IsInside(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty()) continue;  // a trailing separator
        if (q == p.end() || *r != *q) return false;
    }
    return q != p.end();
}

}  // namespace

void Validator::AddKind(Kind kind) {
    kinds_.push_back(std::move(kind));
}

int Validator::Run(const std::vector<std::string>& files, std::ostream& out) const {
    Printer report{out};
    auto list = AssetSceneList();
    const std::vector<std::string>* listPtr = list ? &*list : nullptr;

    if (files.empty()) {
        // Read as the game reads them: the same limits, the same refusals.
        if (auto listFile = AssetFolder::Read(kListPath, FileLimits::kSceneList); listFile.text) {
            for (auto& scene : ListEntries(kListPath, *listFile.text, &report)) {
                if (auto read = AssetFolder::Read(scene, FileLimits::kScene); read.text)
                    CheckScene(scene, *read.text, listPtr, report);
                else
                    report.Error(fmt::format("{}: cannot read the file: {}", scene, Reason(read)));
            }
        } else {
            report.Error(fmt::format("{}/{}: cannot read the file: {}", AssetFolder::Root(), kListPath,
                                     Reason(listFile)));
        }
        // Parts are checked through the scenes that place them, and each alone, placed or not.
        for (auto& part : PartFiles()) {
            if (auto read = AssetFolder::Read(part, FileLimits::kScene); read.text)
                CheckScene(part, *read.text, listPtr, report);
            else
                report.Error(fmt::format("{}: cannot read the file: {}", part, Reason(read)));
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
            byKind[k].push_back({f, f, assetPath});
            continue;
        }
        const bool isList = inside ? assetPath == kListPath : p.filename() == kListPath;
        auto text = ReadGiven(f, isList ? FileLimits::kSceneList : FileLimits::kScene, report);
        if (!text) continue;
        if (isList)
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
