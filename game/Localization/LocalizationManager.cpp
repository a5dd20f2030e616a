#include "game/Localization/LocalizationManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/files/FileRequest.h"
#include "engine/files/Preferences.h"
#include "engine/scene/ComponentCheck.h"

namespace Brevmoor::Localization {

Engine::LiveInstance<LocalizationManager> LocalizationManager::instance_;

void LocalizationManager::Describe(Engine::ClassBuilder<LocalizationManager>& c) {
    c.Field("defaultLanguage", &LocalizationManager::defaultLanguage);
    c.Field("localizationFolder", &LocalizationManager::localizationFolder);
    c.Field("supportedLanguages", &LocalizationManager::supportedLanguages);
    c.State("currentLanguage", &LocalizationManager::currentLanguage);
    c.State("loading", &LocalizationManager::loading);
    // Lists the codes in sorted order, records taken over from an earlier manager included.
    c.StateFn("loadedLanguages", [](const LocalizationManager& m) {
        std::vector<std::string> codes;
        for (const auto& [code, stored] : m.localizationData)
            codes.push_back(code);
        return codes;
    });
    c.Method("SetLanguage", &LocalizationManager::SetLanguage);
    c.Method("ForceRestoreLanguage", &LocalizationManager::ForceRestoreLanguage);
    c.Method("AddSupportedLanguage", &LocalizationManager::AddSupportedLanguage);
    c.Method("RemoveSupportedLanguage", &LocalizationManager::RemoveSupportedLanguage);
}

void LocalizationManager::onCreated() {
    // Leaving here keeps loadPending_ false, so onEnabled starts no loading for a component that
    // lost the claim.
    if (!instance_.Claim(*this)) return;
    LoadSavedLanguage();
    TakeLoadedRecords();
    // Routines cannot start before the component is enabled, which follows at once.
    loading = true;
    loadPending_ = true;
}

// Looks records up by folder and code without the extension, such as "Localization/en", which must
// stay the same key that LoadLanguageData writes.
void LocalizationManager::TakeLoadedRecords() {
    const auto* loaded = world().FindContext<LoadedRecords>();
    if (!loaded) return;
    for (const auto& code : supportedLanguages) {
        auto it = loaded->byPath.find(localizationFolder + "/" + code);
        if (it != loaded->byPath.end()) localizationData[code] = it->second;
    }
}

void LocalizationManager::onEnabled() {
    if (!loadPending_) return;
    // Cleared before the Routine starts, so a later disable and enable does not begin a second
    // pass.
    loadPending_ = false;
    StartRoutine(InitializeLocalization());
}

void LocalizationManager::onDisabled() {
    // The stopped Routine no longer reaches its own reset of this flag, so it is cleared here.
    loading = false;
}

void LocalizationManager::LoadSavedLanguage() {
    currentLanguage = Engine::Preferences::HasKey(kLanguageKey) ? Engine::Preferences::GetString(kLanguageKey)
                                                                : defaultLanguage;
}

// Child Routines are named before they are awaited: GCC 12 mishandles a temporary with a
// destructor inside a co_await expression.
Engine::Routine LocalizationManager::InitializeLocalization() {
    Engine::Routine all = LoadAllLanguages();
    co_await all;
    loading = false;
}

Engine::Routine LocalizationManager::LoadAllLanguages() {
    // A copy, because Add and RemoveSupportedLanguage may change the list while this Routine is
    // suspended, which would invalidate the loop's iterators. A code added meanwhile is not part
    // of this pass.
    const std::vector<std::string> codes = supportedLanguages;
    for (const auto& code : codes) {
        Engine::Routine load = LoadLanguageData(code);
        co_await load;
    }
}

Engine::Routine LocalizationManager::LoadLanguageData(std::string language) {
    std::string relativePath = localizationFolder + "/" + language + ".json";
    // Codes come from the preferences file and developer commands: only plain names become paths.
    if (!IsSafeLanguageCode(language) || !IsSafeAssetFolder(localizationFolder)) {
        Engine::Log::Error(fmt::format("Failed to load localization file: {}", relativePath));
        co_return;
    }
    Engine::FileRequest request = Engine::FileRequest::Read(relativePath, kMaxLanguageFileBytes);
    while (!request.isDone())
        co_await Engine::NextFrame{};
    if (!request.succeeded()) {
        // A missing file says enough by its path; anything else says why (a folder, too large).
        const std::string& why = request.errorMessage();
        Engine::Log::Error(
            fmt::format("Failed to load localization file: {}{}", relativePath,
                        (request.error() == Engine::FileError::NotFound || !why.starts_with(relativePath)
                             ? ""
                             : why.substr(relativePath.size()))));
        co_return;
    }
    ParseResult parsed = ParseLocalizationData(request.text());
    if (!parsed.data) {
        Engine::Log::Error(fmt::format("Failed to parse localization data for {}: {}: {}", language,
                                       relativePath, parsed.error));
        co_return;
    }
    for (const auto& warning : parsed.warnings)
        Engine::Log::Warning(
            fmt::format("Localization data for {}: {}: {}", language, relativePath, warning));
    for (const auto& key : parsed.duplicateKeys)
        Engine::Log::Warning(
            fmt::format("Localization data for {}: {}: {}: {}", language, relativePath, key, kDuplicateKey));
    Stored stored{std::move(*parsed.data), {}};
    stored.table = stored.data.ToDictionary();
    world().Context<LoadedRecords>().byPath[localizationFolder + "/" + language] = stored;
    localizationData[language] = std::move(stored);
}

// Both a language without a record and a key missing from its table give the key back: without a
// settings record, "settings.title" returns "settings.title". A key that is present with an empty
// text returns the empty text.
std::string LocalizationManager::GetText(const std::string& key) const {
    auto lang = localizationData.find(currentLanguage);
    if (lang == localizationData.end()) return key;
    auto it = lang->second.table.find(key);
    return it == lang->second.table.end() ? key : it->second;
}

std::string TextOr(const std::string& key, const std::string& fallback) {
    const LocalizationManager* manager = LocalizationManager::Instance();
    if (!manager || key.empty()) return fallback;
    std::string text = manager->GetText(key);
    return text.empty() || text == key ? fallback : text;
}

void LocalizationManager::SetLanguage(std::string language) {
    if (language == currentLanguage) return;
    currentLanguage = language;
    Engine::Preferences::SetString(kLanguageKey, language);
    Engine::Preferences::Save();
    // Raised last, so a handler that calls GetText already reads from the new language's table.
    OnLanguageChanged.Invoke();
}

void LocalizationManager::ForceRestoreLanguage() {
    LoadSavedLanguage();
    OnLanguageChanged.Invoke();
}

bool LocalizationManager::IsLanguageSupported(const std::string& language) const {
    return std::find(supportedLanguages.begin(), supportedLanguages.end(), language) !=
           supportedLanguages.end();
}

// Extends the list only; no file is read here. A code already listed is not added twice.
void LocalizationManager::AddSupportedLanguage(const std::string& language) {
    if (!IsLanguageSupported(language)) supportedLanguages.push_back(language);
}

// The record already loaded for the code stays, so GetText can still use it.
void LocalizationManager::RemoveSupportedLanguage(const std::string& language) {
    auto it = std::find(supportedLanguages.begin(), supportedLanguages.end(), language);
    if (it != supportedLanguages.end()) supportedLanguages.erase(it);
}

}  // namespace Brevmoor::Localization

namespace Brevmoor::Localization {

// What the loading refuses at run time, reported by `brevmoor validate` before.
void LocalizationManager::Check(const LocalizationManager& m, Engine::ComponentCheck& check) {
    if (!IsSafeAssetFolder(m.localizationFolder))
        check.Fail("localizationFolder",
                   fmt::format("'{}' is not a folder inside the asset folder (a relative path of "
                               "letters, digits, '.', '-' and '_'), so no language file loads",
                               Engine::Log::Excerpt(m.localizationFolder)));
    auto code = [&](const std::string& field, const std::string& value) {
        if (!IsSafeLanguageCode(value))
            check.Fail(field, fmt::format("'{}' is not a language code (letters, digits, '-' and '_'), so "
                                          "its file never loads",
                                          Engine::Log::Excerpt(value)));
    };
    code("defaultLanguage", m.defaultLanguage);
    for (size_t i = 0; i < m.supportedLanguages.size(); ++i)
        code(fmt::format("supportedLanguages[{}]", i), m.supportedLanguages[i]);
}

}  // namespace Brevmoor::Localization
