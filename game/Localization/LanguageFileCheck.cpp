#include "game/Localization/LanguageFileCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "engine/files/AssetFolder.h"
#include "engine/files/LocalFile.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/FontFile.h"
#include "game/Localization/LocalizationData.h"

namespace Brevmoor::Localization {

namespace {

// The font as the game draws it: the renderer's own glyph atlas, so validate and the game agree
// on which font files load and on which characters draw (the rest draw as '?').
class Font {
public:
    bool Load(const std::string& path, std::string& error) {
        // HasGlyph dereferences the atlas without a check, so it may be called only after a
        // successful Load.
        atlas_ = Engine::GlyphAtlas::Build(path, 16, error);
        return atlas_ != nullptr;
    }
    bool HasGlyph(char32_t cp) const { return atlas_->Has(cp); }

private:
    std::unique_ptr<Engine::GlyphAtlas> atlas_;
};

// The texts a language file holds itself, by flat key: the key set's members that are strings,
// and the closing lines that are.
std::map<std::string, std::string> FileTexts(const nlohmann::json& root) {
    std::map<std::string, std::string> texts;
    if (!root.is_object()) return texts;
    for (const std::string& key : KeySet()) {
        const nlohmann::json* at = &root;
        std::istringstream members(key);
        std::string member;
        while (at && std::getline(members, member, '.')) {
            auto it = at->find(member);  // end() for anything but an object
            at = it != at->end() ? &*it : nullptr;
        }
        if (at && at->is_string()) texts[key] = at->get<std::string>();
    }
    if (auto fin = root.find("final"); fin != root.end() && fin->is_object())
        for (auto& [name, value] : fin->items())
            if (value.is_string()) texts["final." + name] = value.get<std::string>();
    if (auto cps = root.find("checkpoints"); cps != root.end() && cps->is_object())
        for (auto& [name, cp] : cps->items())
            for (const char* field : {"monologue", "task"})
                if (cp.is_object() && cp.contains(field) && cp[field].is_string())
                    texts["checkpoints." + name + "." + field] = cp[field].get<std::string>();
    return texts;
}

// The texts of the checkpoints a file adds to the story's chain: both of each are required of it.
std::vector<std::string> AddedCheckpointKeys(const nlohmann::json& root) {
    std::vector<std::string> keys;
    if (!root.is_object()) return keys;
    auto cps = root.find("checkpoints");
    if (cps == root.end() || !cps->is_object()) return keys;
    const auto& chain = LocalizationData::Checkpoints::kNames;
    for (auto& [name, cp] : cps->items())
        if (cp.is_object() && std::find(chain.begin(), chain.end(), name) == chain.end())
            for (const char* field : {"monologue", "task"})
                keys.push_back("checkpoints." + name + "." + field);
    return keys;
}

std::string CodePointName(char32_t cp) {
    char buf[16];
    // Pads to at least four hex digits: 0x42F gives "U+042F" and 0x1F600 gives "U+1F600". Even
    // eight digits with the prefix and the terminator take 11 bytes, which fit the buffer.
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

}  // namespace

std::string LanguageFileProblem::ToString() const {
    std::string s = std::string(isError ? "error" : "warning") + ": " + file + ": ";
    if (!key.empty()) s += key + ": ";
    return s + message;
}

std::vector<std::string> DefaultLanguageFiles(const std::string& assetsDir) {
    std::vector<std::string> files;
    for (const char* code : {"en", "ru", "pt"})
        files.push_back(assetsDir + "/Localization/" + code + ".json");
    return files;
}

std::string DefaultFontFile(const std::string& assetsDir) {
    return Engine::FontFile::PathIn(assetsDir);
}

int ValidateLanguageFiles(const std::vector<std::string>& files, const std::string& assetsDir,
                          std::ostream& out) {
    std::vector<std::string> languageFiles;
    // No files means the shipped set. Files that were given are filtered, so a mixed list of paths
    // can be passed in whole.
    if (files.empty())
        languageFiles = DefaultLanguageFiles(assetsDir);
    else
        for (const auto& f : files)
            if (IsLanguageFilePath(f)) languageFiles.push_back(f);
    // Reached only when files were given and none is a language file; the font is then not loaded
    // and nothing is printed.
    if (languageFiles.empty()) return 0;
    int errors = 0;
    for (const auto& p : CheckLanguageFiles(languageFiles, DefaultFontFile(assetsDir))) {
        out << p.ToString() << "\n";
        // The bool adds 1 for an error and 0 for a warning.
        errors += p.isError;
    }
    return errors;
}

Engine::Validator::Kind LanguageFileKind() {
    Engine::Validator::Kind kind;
    kind.name = "language file";
    kind.claimsAssetPath = [](const std::string& assetPath) {
        // 13 is the length of "Localization/", so the search for a further slash starts right
        // after the prefix. "Localization/en.json" is claimed, "Localization/old/en.json" is not.
        return assetPath.starts_with("Localization/") && assetPath.find('/', 13) == std::string::npos &&
               assetPath.ends_with(".json");
    };
    kind.claimsFile = [](const std::filesystem::path& file) { return IsLanguageFilePath(file.string()); };
    kind.folderFiles = [] {
        // The shipped three, and any other language file a developer added beside them.
        std::string root = Engine::AssetFolder::Root();
        auto files = DefaultLanguageFiles(root);
        std::vector<std::string> others;
        std::error_code ec;
        // The error_code form makes an unreadable or absent folder an empty listing instead of an
        // exception. The shipped three stay in the list either way, so the check still reports
        // those it cannot read.
        for (auto& entry : std::filesystem::directory_iterator(root + "/Localization", ec))
            if (entry.path().extension() == ".json" &&
                std::find(files.begin(), files.end(), entry.path().string()) == files.end())
                others.push_back(entry.path().string());
        // Directory order is unspecified; sorting keeps the output, and the file named as first
        // holder of a key, the same from run to run.
        std::sort(others.begin(), others.end());
        files.insert(files.end(), others.begin(), others.end());
        std::vector<Engine::Validator::Entry> entries;
        for (auto& f : files)
            entries.push_back({f, f});
        return entries;
    };
    kind.check = [](const std::vector<Engine::Validator::Entry>& entries, std::ostream& out) {
        std::vector<std::string> files;
        for (auto& e : entries)
            files.push_back(e.path);
        int errors = 0;
        for (const auto& p : CheckLanguageFiles(files, Engine::FontFile::DefaultPath())) {
            out << p.ToString() << "\n";
            errors += p.isError;
        }
        return errors;
    };
    return kind;
}

bool IsLanguageFilePath(const std::string& path) {
    // Only the immediate parent folder counts: "x/Localization/en.json" passes and
    // "Localization/x/en.json" does not. The file need not exist, as the path is only taken apart.
    std::filesystem::path p(path);
    return p.extension() == ".json" && p.parent_path().filename() == "Localization";
}

std::vector<LanguageFileProblem> CheckLanguageFiles(const std::vector<std::string>& files,
                                                    const std::string& fontFile) {
    std::vector<LanguageFileProblem> problems;
    auto error = [&](const std::string& file, const std::string& key, const std::string& msg) {
        problems.push_back({true, file, key, msg});
    };

    Font font;
    std::string fontError;
    bool haveFont = font.Load(fontFile, fontError);
    if (!haveFont) {
        if (fontError.starts_with(fontFile + ": ")) fontError.erase(0, fontFile.size() + 2);
        error(fontFile, "", "cannot load the font (" + fontError + "), so no character can be checked");
    }

    const std::vector<std::string> requiredKeys = KeySet();
    // The files that parsed, in the order given: the texts each holds itself, and the keys of the
    // checkpoints it adds (reported above when missing).
    struct Table {
        std::string file;
        std::map<std::string, std::string> texts;
        std::set<std::string> added;
    };
    std::vector<Table> tables;
    for (const auto& file : files) {
        auto read = Engine::LocalFile::Read(file, kMaxLanguageFileBytes, true);
        if (!read.text) {
            error(file, "",
                  read.problem == Engine::LocalFile::Problem::TooLarge
                      ? read.error
                      : "cannot read the file: " + read.error);
            continue;
        }
        // What the game would load: a file its mapper refuses is one error, nothing more.
        ParseResult parsed = ParseLocalizationData(*read.text);
        if (!parsed.data) {
            error(file, "", parsed.error);
            continue;
        }
        for (const auto& w : parsed.warnings)
            problems.push_back({false, file, "", w});
        for (const auto& key : parsed.duplicateKeys)
            error(file, key, kDuplicateKey);
        // The record fills a present group's absent members with empty texts, so look at the
        // file's own members: a key absent from it shows raw (or empty) in that language.
        const nlohmann::json root = nlohmann::json::parse(*read.text, nullptr, false);
        auto texts = FileTexts(root);
        for (const std::string& key : requiredKeys)
            if (!texts.count(key)) error(file, key, "missing");
        std::set<std::string> added;
        for (const std::string& key : AddedCheckpointKeys(root)) {
            if (!texts.count(key)) error(file, key, "missing");
            added.insert(key);
        }
        for (const auto& [key, value] : texts) {
            if (value.empty()) {
                problems.push_back({false, file, key, "empty text"});
                continue;
            }
            if (!haveFont) continue;
            std::set<char32_t> reported;
            // The parser has rejected ill-formed UTF-8: the engine's decoder replaces nothing here.
            for (char32_t cp : Engine::DecodeUtf8(value)) {
                if (cp == U'\n' || cp == U'\t' || font.HasGlyph(cp) || !reported.insert(cp).second) continue;
                error(file, key, "the font cannot draw " + CodePointName(cp));
            }
        }
        tables.push_back({file, std::move(texts), std::move(added)});
    }

    // Keys beyond the required set must be shared by every language.
    std::map<std::string, std::string> firstHolder;
    for (const Table& t : tables)
        for (const auto& [key, value] : t.texts)
            firstHolder.emplace(key, t.file);
    const std::set<std::string> required(requiredKeys.begin(), requiredKeys.end());
    for (const Table& t : tables)
        for (const auto& [key, holder] : firstHolder)
            if (!required.count(key) && !t.added.count(key) && !t.texts.count(key))
                error(t.file, key,
                      "missing (present in " + std::filesystem::path(holder).filename().string() + ")");
    return problems;
}

}  // namespace Brevmoor::Localization
