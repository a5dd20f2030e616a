#pragma once
#include <memory>
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Task.h"

namespace Engine {
class TextLabel;
class Button;
class FadeGroup;
}  // namespace Engine

namespace Meta::Ads {

struct ConsentCopy;

/// The ads-and-data consent dialog, in the player's language. Agree and decline are wired in the
/// scene to OnChoice(1) and OnChoice(0); the privacy button shows the privacy policy in the
/// dialog's body, and shows the dialog's own text again when pressed once more.
class ConsentPopup : public Engine::Component {
public:
    /// Hides the dialog and wires the privacy button.
    void onCreated() override;
    /// Lets go of the cursor a dialog still up held free.
    void onDestroyed() override;

    /// Shows the dialog in the current language (its own English texts where the language files
    /// have none), following a change of language while it shows, and completes when the player
    /// chooses.
    Engine::Task<void> ShowAndWaitAsync();
    /// Whether the body shows the privacy policy.
    bool IsPolicyShown() const { return _policyShown; }

    static void Describe(Engine::ClassBuilder<ConsentPopup>& c);

    Engine::ObjectRef _root;
    Engine::ComponentRef<Engine::FadeGroup> _fadeGroup;
    Engine::ComponentRef<Engine::TextLabel> _titleText;
    Engine::ComponentRef<Engine::TextLabel> _bodyText;
    Engine::ComponentRef<Engine::TextLabel> _footerText;
    Engine::ComponentRef<Engine::Button> _acceptButton;
    Engine::ComponentRef<Engine::Button> _declineButton;
    Engine::ComponentRef<Engine::Button> _privacyButton;

private:
    void OnChoice(int choice);
    void Show();
    void Hide();
    void TogglePolicy();
    void ApplyDefaultCopyEn();
    void ApplyDefaultCopyRu();
    /// The current language's texts, `fallback`'s where it has none.
    void ApplyLocalizedCopy(const ConsentCopy& fallback);
    void SetTexts(const ConsentCopy& copy);
    /// The body and the privacy button's caption for the current view.
    void ShowView();

    std::shared_ptr<Engine::CompletionSource<void>> _tcs;
    Engine::Subscription _languageChanged;
    std::string _body, _policy, _privacyCaption, _backCaption;
    bool _policyShown = false;
};

}  // namespace Meta::Ads
