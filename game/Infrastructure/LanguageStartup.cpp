// `--lang CODE` chooses the language as the selector does: the code is saved at once as the
// player's choice, which the localization manager reads when it starts. Set but not saved, it
// would hold for this run only, and the selector, finding it already current, would never save
// it either. A code that could not name a language file, or names one the asset folder does not
// have, is refused with a warning rather than kept for later runs.
#include <fmt/format.h>

#include "engine/app/CommandLine.h"

#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/Preferences.h"
#include "game/Infrastructure/Startup.h"
#include "game/Localization/LocalizationData.h"
#include "game/Localization/LocalizationManager.h"

namespace Infrastructure {

void ApplyLanguageOption(Engine::World&, const Engine::LaunchOptions& options) {
    if (options.lang.empty()) return;
    if (!Brevmoor::Localization::IsSafeLanguageCode(options.lang)) {
        Engine::Log::Warning(fmt::format(
            "[Language] --lang '{}' is not a language code (letters, digits, '-' and '_'); ignored",
            options.lang));
        return;
    }
    // A code without a file would be saved for good, and every later start would show raw keys.
    // The manager's default folder: the scenes' managers keep it.
    const std::string file = "Localization/" + options.lang + ".json";
    if (!Engine::AssetFolder::Exists(file)) {
        Engine::Log::Warning(
            fmt::format("[Language] --lang '{}': the asset folder has no {}; ignored", options.lang, file));
        return;
    }
    Engine::Preferences::SetString(Brevmoor::Localization::LocalizationManager::kLanguageKey, options.lang);
    Engine::Preferences::Save();
}

}  // namespace Infrastructure
