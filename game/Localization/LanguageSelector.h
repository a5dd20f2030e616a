#pragma once
// The player's language choice: a dropdown of the supported languages by display name, applied
// at once or by an apply button. It shows the language chosen elsewhere too (the title screen's
// dropdown and the settings panel's stay in step).
#include <string>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Dropdown;
class Button;
}  // namespace Engine

namespace Brevmoor::Localization {

class LanguageSelector : public Engine::Component {
public:
    Engine::ComponentRef<Engine::Dropdown> languageDropdown;
    Engine::ComponentRef<Engine::Button> applyButton;
    std::vector<std::string> languageNames = {"English", "Русский", "Português"};
    bool autoApplyOnChange = true;

    /// With a manager there: fills the dropdown first, then attaches the handlers, so filling
    /// applies nothing. A selector that goes live while the game is paused (a pause panel's) has
    /// no first frame until the game runs again, so it does not wait for one.
    void onCreated() override;
    /// Does the same, once, unless creation did.
    void onFirstFrame() override;

    static void Describe(Engine::ClassBuilder<LanguageSelector>& c);

private:
    void SetUp();
    void InitializeDropdown();
    void SetupButton();
    void SetupAutoApply();
    void OnDropdownValueChanged(int value);
    void ApplyLanguage();
    /// Selects the current language's option without applying anything.
    void ShowCurrentLanguage();

    Engine::Subscription clickSubscription_;
    Engine::Subscription changeSubscription_;
    Engine::Subscription languageSubscription_;
    bool setUp_ = false;
};

}  // namespace Brevmoor::Localization
