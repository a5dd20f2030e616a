#include "game/Localization/LanguageSelector.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "game/Localization/LocalizationManager.h"

namespace Brevmoor::Localization {

void LanguageSelector::Describe(Engine::ClassBuilder<LanguageSelector>& c) {
    c.Field("languageDropdown", &LanguageSelector::languageDropdown);
    c.Field("applyButton", &LanguageSelector::applyButton);
    c.Field("languageNames", &LanguageSelector::languageNames);
    c.Field("autoApplyOnChange", &LanguageSelector::autoApplyOnChange);
    c.Method("ApplyLanguage", &LanguageSelector::ApplyLanguage);
}

void LanguageSelector::onCreated() {
    if (LocalizationManager::Instance()) SetUp();
}

void LanguageSelector::onFirstFrame() {
    if (!setUp_) SetUp();
}

void LanguageSelector::SetUp() {
    // Set even when no manager is found, so a first frame without one leaves the dropdown unfilled
    // and is not followed by another try.
    setUp_ = true;
    InitializeDropdown();
    SetupButton();
    SetupAutoApply();
    if (auto* lm = LocalizationManager::Instance())
        languageSubscription_ = lm->OnLanguageChanged.Subscribe([this] { ShowCurrentLanguage(); });
}

void LanguageSelector::ShowCurrentLanguage() {
    auto* dropdown = languageDropdown.get();
    auto* lm = LocalizationManager::Instance();
    if (!dropdown || !lm) return;
    const auto& codes = lm->GetSupportedLanguages();
    auto it = std::find(codes.begin(), codes.end(), lm->GetCurrentLanguage());
    // A current language outside the supported list leaves the selection as it was.
    if (it != codes.end()) dropdown->SetValueWithoutNotify(static_cast<int>(it - codes.begin()));
}

void LanguageSelector::InitializeDropdown() {
    // An unassigned reference falls back to a dropdown on this same object.
    if (!languageDropdown) languageDropdown = object().GetComponent<Engine::Dropdown>();
    auto* dropdown = languageDropdown.get();
    auto* lm = LocalizationManager::Instance();
    if (!dropdown || !lm) return;
    const auto& codes = lm->GetSupportedLanguages();
    std::vector<std::string> options;
    // Names are matched to codes by position, so languageNames must follow the order of the
    // supported list. With codes en, ru, pt, es and the three default names, the fourth option
    // shows "es".
    for (size_t i = 0; i < codes.size(); ++i)
        options.push_back(i < languageNames.size() ? languageNames[i] : codes[i]);
    dropdown->ClearOptions();
    dropdown->AddOptions(options);
    auto it = std::find(codes.begin(), codes.end(), lm->GetCurrentLanguage());
    // An unlisted current language shows the first option. The value handler is not attached yet,
    // so this does not apply it.
    dropdown->SetValue(it == codes.end() ? 0 : static_cast<int>(it - codes.begin()));
}

void LanguageSelector::SetupButton() {
    auto* button = applyButton.get();
    // The button is wired only when changes are not applied at once; otherwise its clicks do
    // nothing here.
    if (button && !autoApplyOnChange)
        clickSubscription_ = button->clickEvent().Subscribe([this] { ApplyLanguage(); });
}

void LanguageSelector::SetupAutoApply() {
    auto* dropdown = languageDropdown.get();
    if (autoApplyOnChange && dropdown)
        changeSubscription_ =
            dropdown->valueChangedEvent().Subscribe([this](int value) { OnDropdownValueChanged(value); });
}

void LanguageSelector::OnDropdownValueChanged(int /*value*/) {
    // The dropdown's index is read again in ApplyLanguage.
    if (autoApplyOnChange) ApplyLanguage();
}

void LanguageSelector::ApplyLanguage() {
    auto* dropdown = languageDropdown.get();
    auto* lm = LocalizationManager::Instance();
    if (!dropdown || !lm) return;
    int index = dropdown->GetValue();
    const auto& codes = lm->GetSupportedLanguages();
    // The supported list can change after the dropdown was filled, so an index outside it is
    // ignored.
    if (index >= 0 && index < static_cast<int>(codes.size()))
        lm->SetLanguage(codes[static_cast<size_t>(index)]);
}

}  // namespace Brevmoor::Localization
