#include "game/Register.h"
#include "engine/core/Reflect.h"
#include "engine/scene/ComponentCheck.h"
#include "game/Localization/AndroidLocalizationTest.h"
#include "game/Localization/LanguageDebugger.h"
#include "game/Localization/LanguageManager.h"
#include "game/Localization/LanguageSelector.h"
#include "game/Localization/LocalizationManager.h"
#include "game/Localization/LocalizedText.h"

namespace Brevmoor {

void RegisterLocalization() {
    Engine::Registry::Add<Localization::AndroidLocalizationTest>();
    Engine::Registry::Add<Localization::LanguageDebugger>();
    Engine::Registry::Add<Localization::LanguageManager>();
    Engine::Registry::Add<Localization::LanguageSelector>();
    Engine::Registry::Add<Localization::LocalizationManager>();
    Engine::Registry::Add<Localization::LocalizedText>();
    Engine::ComponentCheck::Register<Localization::LocalizationManager>(
        &Localization::LocalizationManager::Check);
}

}  // namespace Brevmoor
