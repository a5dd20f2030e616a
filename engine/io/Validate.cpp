#include "engine/io/Validate.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>

#include "engine/io/AssetFolder.h"
#include "engine/io/JsonText.h"
#include "engine/io/SceneFile.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

bool IsLanguageFile(const fs::path& p) {
    return p.parent_path().filename() == "Localization";
}

struct Checker {
    explicit Checker(std::ostream& o) : out(o) {}
    std::ostream& out;
    int errors = 0;
    std::map<std::string, std::set<std::string>> languageKeys;  // file -> keys

    void Error(const std::string& line) {
        out << line << "\n";
        ++errors;
    }

    void Scene(const std::string& file, const std::string& text) {
        for (auto& e : ValidateSceneText(text, file))
            Error(e.ToString());
    }

    void Language(const std::string& file, const std::string& text) {
        nlohmann::json doc;
        std::string why;
        if (!ParseJsonText(text, doc, why)) return Error(file + ": " + why);
        if (!doc.is_object()) return Error(file + ": a language file is a JSON object of texts");
        std::set<std::string> keys;
        Texts(file, doc, "", keys);
        languageKeys[file] = std::move(keys);
    }

    // Texts may be grouped in objects; a text's key is its dotted path ("ui.loading").
    void Texts(const std::string& file, const nlohmann::json& node, const std::string& prefix,
               std::set<std::string>& keys) {
        for (auto& [k, v] : node.items()) {
            std::string key = prefix.empty() ? k : prefix + "." + k;
            if (v.is_object())
                Texts(file, v, key, keys);
            else if (!v.is_string())
                Error(file + ": " + key + ": expected a text, got " + v.type_name());
            else
                keys.insert(key);
        }
    }

    // Returns the asset paths of the list's scenes.
    std::vector<std::string> List(const std::string& file, const std::string& text) {
        std::vector<std::string> scenes;
        nlohmann::json doc;
        std::string why;
        if (!ParseJsonText(text, doc, why)) {
            Error(file + ": " + why);
            return scenes;
        }
        if (!doc.is_array()) {
            Error(file + ": expected an array of scene paths");
            return scenes;
        }
        std::set<std::string> names;
        for (size_t i = 0; i < doc.size(); ++i) {
            std::string at = file + ": [" + std::to_string(i) + "]: ";
            if (!doc[i].is_string()) {
                Error(at + "expected a scene path");
                continue;
            }
            std::string p = doc[i].get<std::string>();
            if (!AssetFolder::Resolve(p, &why)) {
                Error(at + why);
                continue;
            }
            if (!names.insert(SceneNameFromPath(p)).second)
                Error(at + "two scenes named '" + SceneNameFromPath(p) + "'");
            if (!AssetFolder::Exists(p)) {
                Error(at + "no such file in the asset folder: " + p);
                continue;
            }
            scenes.push_back(p);
        }
        return scenes;
    }

    // Every language file offers the same keys: a key missing from one shows raw in that language.
    void CompareLanguages() {
        if (languageKeys.size() < 2) return;
        std::set<std::string> all;
        for (auto& [file, keys] : languageKeys)
            all.insert(keys.begin(), keys.end());
        for (auto& [file, keys] : languageKeys)
            for (auto& k : all)
                if (!keys.count(k)) Error(file + ": missing key '" + k + "' that other language files have");
    }
};
}  // namespace

int ValidateFiles(const std::vector<std::string>& files, std::ostream& out) {
    Checker c(out);
    if (files.empty()) {
        std::string root = AssetFolder::Root();
        std::string why;
        auto list = AssetFolder::ReadText("scenes.json", &why);
        if (!list) {
            c.Error(root + "/scenes.json: " + why);
        } else {
            for (auto& scene : c.List("scenes.json", *list)) {
                if (auto text = AssetFolder::ReadText(scene, &why))
                    c.Scene(scene, *text);
                else
                    c.Error(scene + ": " + why);
            }
        }
        std::error_code ec;
        fs::path lang = fs::path(root) / "Localization";
        if (fs::is_directory(lang, ec)) {
            std::vector<fs::path> langFiles;
            for (auto& entry : fs::directory_iterator(lang, ec))
                if (entry.path().extension() == ".json") langFiles.push_back(entry.path());
            std::sort(langFiles.begin(), langFiles.end());
            for (auto& p : langFiles) {
                std::string text;
                std::string name = "Localization/" + p.filename().string();
                if (ReadFile(p.string(), text))
                    c.Language(name, text);
                else
                    c.Error(name + ": unreadable");
            }
        }
    } else {
        for (auto& f : files) {
            std::string text;
            if (!ReadFile(f, text)) {
                c.Error(f + ": cannot read the file");
                continue;
            }
            fs::path p(f);
            if (IsLanguageFile(p))
                c.Language(f, text);
            else if (p.filename() == "scenes.json")
                c.List(f, text);
            else
                c.Scene(f, text);
        }
    }
    c.CompareLanguages();
    return c.errors;
}

}  // namespace Engine
