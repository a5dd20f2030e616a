#include "game/Localization/LocalizedText.h"

#include <typeinfo>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/TextLabel.h"
#include "game/Localization/LocalizationManager.h"

namespace Brevmoor::Localization {

void LocalizedText::Describe(Engine::ClassBuilder<LocalizedText>& c) {
    c.Field("localizationKey", &LocalizedText::localizationKey);
    c.Field("updateOnStart", &LocalizedText::updateOnStart);
    c.State("textComponent", &LocalizedText::textComponent);
    c.State("richTextComponent", &LocalizedText::richTextComponent);
    c.StateFn("subscribed", [](const LocalizedText& t) { return t.IsSubscribed(); });
    c.Method("SetLocalizationKey", &LocalizedText::SetLocalizationKey);
    c.Method("UpdateText", &LocalizedText::UpdateText);
    c.Method("DelayedUpdateText", &LocalizedText::DelayedUpdateText);
    c.Method("SubscribeToLanguageChanges", &LocalizedText::SubscribeToLanguageChanges);
}

namespace {
// A rich label is also a TextLabel; the basic one is the component of exactly that type.
Engine::TextLabel* FindBasicLabel(const Engine::SceneObject& o) {
    for (auto* label : o.GetComponents<Engine::TextLabel>())
        if (typeid(*label) == typeid(Engine::TextLabel)) return label;
    return nullptr;
}
}  // namespace

void LocalizedText::onCreated() {
    textComponent = FindBasicLabel(object());
    richTextComponent = object().GetComponent<Engine::RichTextLabel>();
    // A label that goes live with its scene, or while the game is paused (no first frame comes
    // then), shows its text and follows the language from its first drawn frame on.
    Subscribe();
    if (updateOnStart) UpdateText();
}

void LocalizedText::onFirstFrame() {
    if (updateOnStart) {
        UpdateText();
        Invoke("DelayedUpdateText", kRewriteDelay);
    }
    // A manager already there is followed at once: a label that first shows up in an open
    // settings panel would otherwise keep the old language through a change made in its first
    // second and a half. The later call covers a manager that arrives after this frame.
    Subscribe();
    Invoke("SubscribeToLanguageChanges", kSubscribeDelay);
}

void LocalizedText::onEnabled() {
    if (!wasDisabled_) return;
    wasDisabled_ = false;
    Subscribe();
    UpdateText();
}

void LocalizedText::onDisabled() {
    wasDisabled_ = true;
    subscription_.Reset();
}

void LocalizedText::DelayedUpdateText() {
    UpdateText();
}

void LocalizedText::SubscribeToLanguageChanges() {
    Subscribe();
}

void LocalizedText::Subscribe() {
    auto* lm = LocalizationManager::Instance();
    if (!lm || subscription_.active()) return;
    subscription_ = lm->OnLanguageChanged.Subscribe([this] { UpdateText(); });
}

void LocalizedText::UpdateText() {
    auto* lm = LocalizationManager::Instance();
    if (localizationKey.empty() || !lm) return;
    std::string text = lm->GetText(localizationKey);
    if (text.empty()) return;
    if (auto* label = textComponent.get()) label->SetText(text);
    if (auto* label = richTextComponent.get()) label->SetText(text);
}

void LocalizedText::SetLocalizationKey(const std::string& key) {
    localizationKey = key;
    UpdateText();
}

}  // namespace Brevmoor::Localization
