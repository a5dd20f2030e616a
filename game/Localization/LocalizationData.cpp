#include "game/Localization/LocalizationData.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/files/JsonText.h"

namespace Brevmoor::Localization {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxQuotedErrorBytes = 240;

const char* TypeName(const Json& j) {
    return j.type_name();
}

// Null counts as absent, as the record has no defaults to keep.
bool ReadString(const Json& parent, const char* name, std::string& out, const std::string& path,
                std::string& error) {
    // An absent or null member succeeds and leaves out untouched; only a wrong type fails. The
    // error carries the full key, as in "ui.newGame: expected a string, got number".
    auto it = parent.find(name);
    if (it == parent.end() || it->is_null()) return true;
    if (!it->is_string()) {
        error = path + name + ": expected a string, got " + TypeName(*it);
        return false;
    }
    out = it->get<std::string>();
    return true;
}

const Json* FindRecord(const Json& parent, const char* name, const std::string& path, std::string& error,
                       bool& ok) {
    // Null is returned both for an absent record and for one of the wrong type, and ok alone tells
    // them apart. Each call resets it, so the caller must test it before the next call.
    ok = true;
    auto it = parent.find(name);
    if (it == parent.end() || it->is_null()) return nullptr;
    if (!it->is_object()) {
        error = path + name + ": expected an object, got " + TypeName(*it);
        ok = false;
        return nullptr;
    }
    return &*it;
}

template <class Group>
void AddTexts(std::map<std::string, std::string>& table, const std::optional<Group>& group) {
    if (!group) return;
    for (size_t i = 0; i < Group::kNames.size(); ++i)
        table[std::string(Group::kGroup) + "." + Group::kNames[i]] = group->texts[i];
}

template <class Group>
bool ReadTexts(const Json& root, std::optional<Group>& out, std::string& error) {
    bool ok = true;
    const Json* json = FindRecord(root, Group::kGroup, "", error, ok);
    if (!json) return ok;
    Group group;
    const std::string path = std::string(Group::kGroup) + ".";
    for (size_t i = 0; i < Group::kNames.size(); ++i)
        if (!ReadString(*json, Group::kNames[i], group.texts[i], path, error)) return false;
    out = std::move(group);
    return true;
}

template <class Group>
void AddKeys(std::vector<std::string>& keys) {
    for (const char* name : Group::kNames)
        keys.push_back(std::string(Group::kGroup) + "." + name);
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsRequiredCheckpoint(const std::string& name) {
    for (const char* story : LocalizationData::Checkpoints::kNames)
        if (name == story) return true;
    return false;
}

}  // namespace

std::map<std::string, std::string> LocalizationData::ToDictionary() const {
    std::map<std::string, std::string> table;
    if (ui) {
        table["ui.newGame"] = ui->newGame;
        table["ui.loading"] = ui->loading;
        table["ui.actionHint"] = ui->actionHint;
    }
    if (intro) {
        table["intro.line1"] = intro->line1;
        table["intro.line2"] = intro->line2;
        table["intro.line3"] = intro->line3;
    }
    if (checkpoints) {
        for (size_t i = 0; i < Checkpoints::kNames.size(); ++i) {
            const auto& entry = checkpoints->entries[i];
            if (!entry) continue;
            std::string base = std::string("checkpoints.") + Checkpoints::kNames[i];
            table[base + ".monologue"] = entry->monologue;
            table[base + ".task"] = entry->task;
        }
        for (const auto& [name, entry] : checkpoints->more) {
            table["checkpoints." + name + ".monologue"] = entry.monologue;
            table["checkpoints." + name + ".task"] = entry.task;
        }
    }
    AddTexts(table, settings);
    AddTexts(table, prompts);
    AddTexts(table, consent);
    if (final)
        for (const auto& [name, text] : *final)
            table["final." + name] = text;
    return table;
}

ParseResult ParseLocalizationData(std::string_view text) {
    ParseResult result;
    if (text.size() > kMaxLanguageFileBytes) {
        result.error = fmt::format("the file is {} bytes, more than the limit of {}", text.size(),
                                   kMaxLanguageFileBytes);
        return result;
    }
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // Names the line, the column and the cause, and quotes the text read: keep that short.
        result.error = Engine::Log::Excerpt(e.what(), kMaxQuotedErrorBytes);
        return result;
    }
    if (!root.is_object()) {
        result.error = std::string("expected a JSON object, got ") + TypeName(root);
        return result;
    }

    LocalizationData data;
    std::string& error = result.error;
    bool ok = true;
    if (const Json* ui = FindRecord(root, "ui", "", error, ok)) {
        LocalizationData::UI r;
        if (!ReadString(*ui, "newGame", r.newGame, "ui.", error) ||
            !ReadString(*ui, "loading", r.loading, "ui.", error) ||
            !ReadString(*ui, "actionHint", r.actionHint, "ui.", error))
            return result;
        data.ui = r;
    }
    if (!ok) return result;
    if (const Json* intro = FindRecord(root, "intro", "", error, ok)) {
        LocalizationData::Intro r;
        if (!ReadString(*intro, "line1", r.line1, "intro.", error) ||
            !ReadString(*intro, "line2", r.line2, "intro.", error) ||
            !ReadString(*intro, "line3", r.line3, "intro.", error))
            return result;
        data.intro = r;
    }
    if (!ok) return result;
    if (const Json* cps = FindRecord(root, "checkpoints", "", error, ok)) {
        LocalizationData::Checkpoints r;
        auto read = [&](const std::string& name, std::optional<CheckpointData>& out) {
            const Json* cp = FindRecord(*cps, name.c_str(), "checkpoints.", error, ok);
            if (!ok) return false;
            if (!cp) return true;
            CheckpointData d;
            const std::string path = "checkpoints." + name + ".";
            if (!ReadString(*cp, "monologue", d.monologue, path, error) ||
                !ReadString(*cp, "task", d.task, path, error))
                return false;
            out = std::move(d);
            return true;
        };
        for (size_t i = 0; i < r.kNames.size(); ++i)
            if (!read(r.kNames[i], r.entries[i])) return result;
        for (auto& [name, value] : cps->items()) {
            if (IsRequiredCheckpoint(name) || value.is_null()) continue;
            if (!IsSafeLanguageCode(name)) {
                error = "checkpoints." + Engine::Log::Excerpt(name) +
                        ": a checkpoint's name is letters, digits, '-' and '_'";
                return result;
            }
            std::optional<CheckpointData> more;
            if (!read(name, more)) return result;
            r.more[name] = std::move(*more);
        }
        data.checkpoints = r;
    }
    if (!ok) return result;
    if (!ReadTexts(root, data.settings, error) || !ReadTexts(root, data.prompts, error) ||
        !ReadTexts(root, data.consent, error))
        return result;
    if (auto fin = root.find("final"); fin != root.end() && !fin->is_null()) {
        if (!fin->is_object()) {
            result.warnings.push_back(std::string("final: expected an object of texts, got ") +
                                      TypeName(*fin) + "; the closing lines are skipped");
        } else {
            std::map<std::string, std::string> lines;
            for (auto& [name, value] : fin->items()) {
                if (value.is_null()) continue;
                if (!value.is_string()) {
                    result.warnings.push_back("final." + Engine::Log::Excerpt(name) +
                                              ": expected a string, got " + TypeName(value) +
                                              "; the line is skipped");
                    continue;
                }
                lines[name] = value.get<std::string>();
            }
            data.final = std::move(lines);
        }
    }
    result.data = std::move(data);
    result.duplicateKeys = Engine::DuplicateKeys(text);
    return result;
}

std::vector<std::string> KeySet() {
    std::vector<std::string> keys = {"ui.newGame",  "ui.loading",  "ui.actionHint",
                                     "intro.line1", "intro.line2", "intro.line3"};
    for (const char* cp : LocalizationData::Checkpoints::kNames)
        for (const char* field : {"monologue", "task"})
            keys.push_back(std::string("checkpoints.") + cp + "." + field);
    AddKeys<LocalizationData::Settings>(keys);
    AddKeys<LocalizationData::Prompts>(keys);
    AddKeys<LocalizationData::Consent>(keys);
    return keys;
}

bool IsSafeLanguageCode(std::string_view code) {
    if (code.empty()) return false;
    // With neither dot nor slash allowed, a code stays a single plain name: "pt-BR" passes,
    // "../en" and "en.json" do not.
    for (char c : code)
        if (!IsNameChar(c)) return false;
    return true;
}

bool IsSafeAssetFolder(std::string_view folder) {
    if (folder.empty()) return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught. For "a/" the first segment ends at 1 and
    // start becomes 2, equal to the size; one more round finds an empty segment and refuses it.
    while (start <= folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string_view::npos) end = folder.size();
        std::string_view seg = folder.substr(start, end - start);
        // Dots are allowed within a segment, as in "v1.2", so the two special names must be
        // refused outright. The empty case covers a leading or doubled slash.
        if (seg.empty() || seg == "." || seg == "..") return false;
        for (char c : seg)
            if (!IsNameChar(c) && c != '.') return false;
        start = end + 1;
    }
    return true;
}

}  // namespace Brevmoor::Localization
