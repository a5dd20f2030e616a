#pragma once
// Developer commands: add or remove a language code, list the codes, try every language.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"

namespace Brevmoor::Localization {

class LanguageManager : public Engine::Component {
public:
    std::string newLanguageCode = "es";
    std::string newLanguageName = "Español";

    std::string GetNewLanguageName() const { return newLanguageName; }
    /// "Add New Language"
    void AddNewLanguage();
    /// "Remove Language"
    void RemoveLanguage();
    /// "List Supported Languages"
    void ListSupportedLanguages();
    /// "Test All Languages": each language in turn, then back to the one that was current.
    void TestAllLanguages();

    static void Describe(Engine::ClassBuilder<LanguageManager>& c);
};

}  // namespace Brevmoor::Localization
