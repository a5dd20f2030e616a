#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/async/Task.h"
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class TextLabel;
class Button;
class FadeGroup;
}  // namespace Engine

namespace Meta::Ads {

/// The ads-and-data consent dialog. Agree and decline are wired in the scene to OnChoice(1) and
/// OnChoice(0).
class ConsentPopup : public Engine::Component {
public:
    /// Hides the dialog and wires the privacy button.
    void onCreated() override;
    /// Lets go of the cursor a dialog still up held free.
    void onDestroyed() override;

    /// Shows the English texts and completes when the player chooses.
    Engine::Task<void> ShowAndWaitAsync();

    static void Describe(Engine::ClassBuilder<ConsentPopup>& c);
    /// Opens an address in the system browser; tests replace it.
    static std::function<void(const std::string&)> openUrl;
    /// Only http and https addresses leave the game.
    static bool IsWebAddress(const std::string& url);

    Engine::ObjectRef _root;
    Engine::ComponentRef<Engine::FadeGroup> _fadeGroup;
    Engine::ComponentRef<Engine::TextLabel> _titleText;
    Engine::ComponentRef<Engine::TextLabel> _bodyText;
    Engine::ComponentRef<Engine::TextLabel> _footerText;
    Engine::ComponentRef<Engine::Button> _acceptButton;
    Engine::ComponentRef<Engine::Button> _declineButton;
    Engine::ComponentRef<Engine::Button> _privacyButton;
    std::string _privacyUrl = "https://sandbox-ads.brevmoor.invalid/privacy";

private:
    void OnChoice(int choice);
    void Show();
    void Hide();
    void OpenPrivacy();
    void ApplyDefaultCopyEn();
    void ApplyDefaultCopyRu();
    void SetTexts(const char* title, const char* body, const char* footer, const char* agree,
                  const char* decline, const char* privacy);

    std::shared_ptr<Engine::CompletionSource<void>> _tcs;
};

}  // namespace Meta::Ads
