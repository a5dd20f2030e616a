#pragma once
// The player's language choice: a dropdown of the supported languages by display name, applied
// at once or by an apply button.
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

    /// Fills the dropdown first, then attaches the handlers, so filling applies nothing.
    void onFirstFrame() override;

    static void Describe(Engine::ClassBuilder<LanguageSelector>& c);

private:
    void InitializeDropdown();
    void SetupButton();
    void SetupAutoApply();
    void OnDropdownValueChanged(int value);
    void ApplyLanguage();

    Engine::Subscription clickSubscription_;
    Engine::Subscription changeSubscription_;
};

}  // namespace Brevmoor::Localization
