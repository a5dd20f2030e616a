#include "game/Localization/LanguageDebugger.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/files/Preferences.h"
#include "game/Localization/LocalizationManager.h"

namespace Brevmoor::Localization {

void LanguageDebugger::Describe(Engine::ClassBuilder<LanguageDebugger>& c) {
    c.Method("ForceRestoreLanguage", &LanguageDebugger::ForceRestoreLanguage);
    c.Method("LogCurrentLanguage", &LanguageDebugger::LogCurrentLanguage);
}

void LanguageDebugger::onFirstFrame() {
    auto* lm = LocalizationManager::Instance();
    if (!lm) return;
    subscription_ = lm->OnLanguageChanged.Subscribe([this] { OnLanguageChanged(); });
    Engine::Log::Info(fmt::format("[LanguageDebugger] Current language: {}", lm->GetCurrentLanguage()));
}

void LanguageDebugger::onDestroyed() {
    subscription_.Reset();
}

void LanguageDebugger::OnLanguageChanged() {
    auto* lm = LocalizationManager::Instance();
    Engine::Log::Info(fmt::format("[LanguageDebugger] Language changed to: {}",
                                  (lm ? lm->GetCurrentLanguage() : std::string())));
    Engine::Log::Info(fmt::format("[LanguageDebugger] Stack trace:\n{}", Engine::Log::StackTrace()));
}

void LanguageDebugger::ForceRestoreLanguage() {
    if (auto* lm = LocalizationManager::Instance()) lm->ForceRestoreLanguage();
}

void LanguageDebugger::LogCurrentLanguage() {
    auto* lm = LocalizationManager::Instance();
    if (!lm) return;
    Engine::Log::Info(fmt::format("[LanguageDebugger] Current language: {}", lm->GetCurrentLanguage()));
    Engine::Log::Info(fmt::format("[LanguageDebugger] Saved language: {}",
                                  Engine::Preferences::GetString(LocalizationManager::kLanguageKey, "en")));
}

}  // namespace Brevmoor::Localization
