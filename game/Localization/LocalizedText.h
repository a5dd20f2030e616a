#pragma once
// Writes a text key's text, in the current language, into the labels on its object: when created
// and on the first frame, again a second later (the language files arrive a few frames after
// start), and on every language change once subscribed (from its creation when a manager is
// there, else from 1.5 s after its first frame).
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class TextLabel;
class RichTextLabel;
}  // namespace Engine

namespace Brevmoor::Localization {

class LocalizedText : public Engine::Component {
public:
    /// Seconds after the first frame of the second write, and of the subscription.
    static constexpr float kRewriteDelay = 1.f;
    static constexpr float kSubscribeDelay = 1.5f;

    std::string localizationKey;
    bool updateOnStart = true;

    void SetLocalizationKey(const std::string& key);
    void UpdateText();
    bool IsSubscribed() const { return subscription_.active(); }

    /// Finds the labels on this object; with a manager there, writes the text and subscribes.
    void onCreated() override;
    /// After a disable: subscribes again (never twice) and refreshes the labels.
    void onEnabled() override;
    void onFirstFrame() override;
    void onDisabled() override;

    static void Describe(Engine::ClassBuilder<LocalizedText>& c);

private:
    void DelayedUpdateText();
    void SubscribeToLanguageChanges();
    void Subscribe();

    Engine::ComponentRef<Engine::TextLabel> textComponent;
    Engine::ComponentRef<Engine::RichTextLabel> richTextComponent;
    Engine::Subscription subscription_;
    bool wasDisabled_ = false;
};

}  // namespace Brevmoor::Localization
