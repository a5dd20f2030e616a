#pragma once
// The single source of player-facing text: remembers the player's language, loads one language
// file per supported language when created, and answers lookups of dotted keys ("ui.loading").
// The records it loads are also kept with the World, so a manager made after a game reset has
// every language its predecessor loaded from its first moment (and reads the files again).
#include <map>
#include <string>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/LiveInstance.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "game/Localization/LocalizationData.h"

namespace Engine {
class ComponentCheck;
}  // namespace Engine

namespace Brevmoor::Localization {

class LocalizationManager : public Engine::Component {
public:
    /// The preferences key holding the player's language.
    static constexpr const char* kLanguageKey = "SelectedLanguage";

    std::string defaultLanguage = "en";
    std::string localizationFolder = "Localization";
    std::vector<std::string> supportedLanguages = {"en", "ru", "pt"};

    /// Raised after the current language was changed or restored; handlers run inside the call.
    Engine::Event<> OnLanguageChanged;

    /// The live manager, or nullptr once its object is destroyed.
    static LocalizationManager* Instance() { return instance_.get(); }

    /// The text of `key` in the current language, or `key` itself when there is none.
    std::string GetText(const std::string& key) const;
    /// Makes the code current, saves it and notifies; nothing when it is already current.
    void SetLanguage(std::string language);
    const std::string& GetCurrentLanguage() const { return currentLanguage; }
    /// Re-reads the saved language and notifies, changed or not.
    void ForceRestoreLanguage();
    std::vector<std::string>& GetSupportedLanguages() { return supportedLanguages; }
    bool IsLanguageSupported(const std::string& language) const;
    void AddSupportedLanguage(const std::string& language);
    void RemoveSupportedLanguage(const std::string& language);
    /// Whether a record is stored for the code (tools and tests).
    bool HasLanguageData(const std::string& language) const { return localizationData.count(language) > 0; }
    /// From creation until every supported language's file has been read (or has failed).
    bool IsLoading() const { return loading; }

    /// Becomes the instance (or destroys its own object), reads the saved language, starts loading.
    void onCreated() override;
    /// The first one, straight after creation, starts loading the files.
    void onEnabled() override;
    /// Disabling stops the loading for good: what is stored stays.
    void onDisabled() override;

    static void Describe(Engine::ClassBuilder<LocalizationManager>& c);
    /// What `brevmoor validate` checks beyond the field types (a ComponentCheck rule).
    static void Check(const LocalizationManager& l, Engine::ComponentCheck& check);

private:
    struct Stored {
        LocalizationData data;
        std::map<std::string, std::string> table;  // built once: a record never changes
    };

    // The records loaded in this World, by folder and code, for the managers that follow.
    struct LoadedRecords {
        std::map<std::string, Stored> byPath;
    };

    void LoadSavedLanguage();
    void TakeLoadedRecords();
    Engine::Routine InitializeLocalization();
    Engine::Routine LoadAllLanguages();
    Engine::Routine LoadLanguageData(std::string language);

    std::map<std::string, Stored> localizationData;
    std::string currentLanguage;
    bool loading = false;
    bool loadPending_ = false;

    static Engine::LiveInstance<LocalizationManager> instance_;
};

/// The current language's text for `key`; `fallback` when there is no manager or the language
/// has no text for it (an empty text counts as none, so a label never goes blank).
std::string TextOr(const std::string& key, const std::string& fallback);

}  // namespace Brevmoor::Localization
