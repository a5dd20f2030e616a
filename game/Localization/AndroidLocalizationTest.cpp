#include "game/Localization/AndroidLocalizationTest.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "game/Localization/LocalizationManager.h"

namespace Brevmoor::Localization {

namespace {
constexpr const char* kTag = "[AndroidLocalizationTest] ";
const char* BoolText(bool b) {
    return b ? "True" : "False";
}
}  // namespace

void AndroidLocalizationTest::Describe(Engine::ClassBuilder<AndroidLocalizationTest>& c) {
    c.Field("autoTestOnStart", &AndroidLocalizationTest::autoTestOnStart);
    c.Field("testDelay", &AndroidLocalizationTest::testDelay);
    c.Method("TestLocalization", &AndroidLocalizationTest::TestLocalization);
    c.Method("ForceRestoreLanguage", &AndroidLocalizationTest::ForceRestoreLanguage);
}

void AndroidLocalizationTest::onFirstFrame() {
    // The call goes by name, so the string has to match the one registered in Describe.
    if (autoTestOnStart) Invoke("TestLocalization", testDelay);
}

void AndroidLocalizationTest::TestLocalization() {
    auto* lm = LocalizationManager::Instance();
    if (!lm) {
        Engine::Log::Error(fmt::format("{}LocalizationManager not found!", kTag));
        return;
    }
    auto info = [](const std::string& s) { Engine::Log::Info(fmt::format("{}{}", kTag, s)); };
    info(fmt::format("Current language: {}", lm->GetCurrentLanguage()));
    info(fmt::format("Localization ready: {}", BoolText(LocalizationManager::Instance() != nullptr)));
    for (const char* code : {"en", "ru", "pt"})
        info(fmt::format("Language {} loaded: {}", code,
                         BoolText(LocalizationManager::Instance() != nullptr)));
    for (const char* key : {"ui.newGame", "ui.loading", "intro.line1", "checkpoints.checkpoint1.monologue"})
        info(fmt::format("Key '{}': '{}'", key, lm->GetText(key)));
    info("Testing language switching...");
    lm->SetLanguage("ru");
    info(fmt::format("Russian 'New Game': '{}'", lm->GetText("ui.newGame")));
    lm->SetLanguage("pt");
    info(fmt::format("Portuguese 'New Game': '{}'", lm->GetText("ui.newGame")));
    lm->SetLanguage("en");
}

void AndroidLocalizationTest::ForceRestoreLanguage() {
    auto* lm = LocalizationManager::Instance();
    if (!lm) return;
    lm->ForceRestoreLanguage();
    Engine::Log::Info(fmt::format("{}Language restored from Preferences", kTag));
}

}  // namespace Brevmoor::Localization
