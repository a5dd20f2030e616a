#include "game/Localization/LanguageManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "game/Localization/LocalizationManager.h"

namespace Brevmoor::Localization {

void LanguageManager::Describe(Engine::ClassBuilder<LanguageManager>& c) {
    c.Field("newLanguageCode", &LanguageManager::newLanguageCode);
    c.Field("newLanguageName", &LanguageManager::newLanguageName);
    c.Method("AddNewLanguage", &LanguageManager::AddNewLanguage);
    c.Method("RemoveLanguage", &LanguageManager::RemoveLanguage);
    c.Method("ListSupportedLanguages", &LanguageManager::ListSupportedLanguages);
    c.Method("TestAllLanguages", &LanguageManager::TestAllLanguages);
}

void LanguageManager::AddNewLanguage() {
    auto* lm = LocalizationManager::Instance();
    if (!lm) return;
    lm->AddSupportedLanguage(newLanguageCode);
    Engine::Log::Info(fmt::format("Added language: {}", newLanguageCode));
}

void LanguageManager::RemoveLanguage() {
    auto* lm = LocalizationManager::Instance();
    if (!lm) return;
    lm->RemoveSupportedLanguage(newLanguageCode);
    Engine::Log::Info(fmt::format("Removed language: {}", newLanguageCode));
}

void LanguageManager::ListSupportedLanguages() {
    auto* lm = LocalizationManager::Instance();
    if (!lm) return;
    std::string joined;
    for (const auto& code : lm->GetSupportedLanguages())
        joined += (joined.empty() ? "" : ", ") + code;
    Engine::Log::Info(fmt::format("Supported languages: {}", joined));
}

void LanguageManager::TestAllLanguages() {
    auto* lm = LocalizationManager::Instance();
    if (!lm) return;
    const std::string remembered = lm->GetCurrentLanguage();
    // A copy: a language-change handler may edit the list.
    const std::vector<std::string> codes = lm->GetSupportedLanguages();
    for (const auto& code : codes) {
        lm->SetLanguage(code);
        Engine::Log::Info(fmt::format("Language {}: '{}'", code, lm->GetText("ui.newGame")));
    }
    lm->SetLanguage(remembered);
}

}  // namespace Brevmoor::Localization
