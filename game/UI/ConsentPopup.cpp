#include "game/UI/ConsentPopup.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/PrivacyPolicyText.h"

namespace Meta::Ads {

namespace {
// A button's caption is the first label among its children.
void SetCaption(const Engine::ComponentRef<Engine::Button>& button, const std::string& text) {
    Engine::Button* b = button.get();
    if (!b) return;
    for (int i = 0; i < b->transform().childCount(); ++i)
        if (auto* l = b->transform().GetChild(i)->object().GetComponentInChildren<Engine::TextLabel>(true)) {
            l->SetText(text);
            return;
        }
}
}  // namespace

void ConsentPopup::Describe(Engine::ClassBuilder<ConsentPopup>& c) {
    c.Field("_root", &ConsentPopup::_root);
    c.Field("_fadeGroup", &ConsentPopup::_fadeGroup);
    c.Field("_titleText", &ConsentPopup::_titleText);
    c.Field("_bodyText", &ConsentPopup::_bodyText);
    c.Field("_footerText", &ConsentPopup::_footerText);
    c.Field("_acceptButton", &ConsentPopup::_acceptButton);
    c.Field("_declineButton", &ConsentPopup::_declineButton);
    c.Field("_privacyButton", &ConsentPopup::_privacyButton);
    c.Method("OnChoice", &ConsentPopup::OnChoice);
    c.Method("ApplyDefaultCopyRu", &ConsentPopup::ApplyDefaultCopyRu);
    c.Method("ShowAndWaitAsync", &ConsentPopup::ShowAndWaitAsync);
    c.StateFn("waiting", [](const ConsentPopup& p) { return p._tcs && !p._tcs->IsCompleted(); });
    c.State("policyShown", &ConsentPopup::_policyShown);
}

void ConsentPopup::onCreated() {
    if (_root) _root->SetActive(false);
    if (auto* g = _fadeGroup.get()) {
        g->SetAlpha(0.f);
        g->SetInteractable(false);
        g->SetBlocksInput(false);
    }
    if (auto* b = _privacyButton.get()) {
        Engine::ComponentRef<ConsentPopup> self(this);
        b->AddListener([self] {
            if (auto* p = self.get()) p->TogglePolicy();
        });
    }
}

Engine::Task<void> ConsentPopup::ShowAndWaitAsync() {
    _policyShown = false;
    ApplyLocalizedCopy(PrivacyPolicyText::English);
    if (auto* manager = Brevmoor::Localization::LocalizationManager::Instance()) {
        Engine::ComponentRef<ConsentPopup> self(this);
        _languageChanged = manager->OnLanguageChanged.Subscribe([self] {
            if (auto* p = self.get()) p->ApplyLocalizedCopy(PrivacyPolicyText::English);
        });
    }
    Show();
    _tcs = std::make_shared<Engine::CompletionSource<void>>();
    return _tcs->task();
}

void ConsentPopup::OnChoice(int) {
    // Closes first, so whoever awaits the task resumes with the window already hidden. Before the
    // first showing there is no source, and a choice merely hides.
    Hide();
    if (_tcs) _tcs->TrySetResult();
}

void ConsentPopup::onDestroyed() {
    Engine::Input::HoldCursorFree(this, false);
}

void ConsentPopup::Show() {
    // The choice is clicked with the cursor.
    Engine::Input::HoldCursorFree(this, true);
    if (_root) _root->SetActive(true);
    if (auto* g = _fadeGroup.get()) {
        g->SetAlpha(1.f);
        g->SetInteractable(true);
        g->SetBlocksInput(true);
    }
}

void ConsentPopup::Hide() {
    _languageChanged.Reset();
    if (auto* g = _fadeGroup.get()) {
        g->SetAlpha(0.f);
        g->SetInteractable(false);
        g->SetBlocksInput(false);
    }
    if (_root) _root->SetActive(false);
    Engine::Input::HoldCursorFree(this, false);
}

void ConsentPopup::TogglePolicy() {
    _policyShown = !_policyShown;
    ShowView();
}

void ConsentPopup::ShowView() {
    if (auto* l = _bodyText.get()) l->SetText(_policyShown ? _policy : _body);
    SetCaption(_privacyButton, _policyShown ? _backCaption : _privacyCaption);
}

void ConsentPopup::SetTexts(const ConsentCopy& copy) {
    if (auto* l = _titleText.get()) l->SetText(copy.title);
    if (auto* l = _footerText.get()) l->SetText(copy.footer);
    SetCaption(_acceptButton, copy.agree);
    SetCaption(_declineButton, copy.decline);
    _body = copy.body;
    _policy = copy.policy;
    _privacyCaption = copy.privacy;
    _backCaption = copy.back;
    ShowView();
}

void ConsentPopup::ApplyLocalizedCopy(const ConsentCopy& fallback) {
    using Brevmoor::Localization::TextOr;
    const std::string texts[] = {
        TextOr("consent.title", fallback.title),     TextOr("consent.body", fallback.body),
        TextOr("consent.footer", fallback.footer),   TextOr("consent.agree", fallback.agree),
        TextOr("consent.decline", fallback.decline), TextOr("consent.privacy", fallback.privacy),
        TextOr("consent.back", fallback.back),       TextOr("consent.policy", fallback.policy)};
    SetTexts({texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(), texts[4].c_str(),
              texts[5].c_str(), texts[6].c_str(), texts[7].c_str()});
}

void ConsentPopup::ApplyDefaultCopyEn() {
    SetTexts(PrivacyPolicyText::English);
}

void ConsentPopup::ApplyDefaultCopyRu() {
    SetTexts(PrivacyPolicyText::Russian);
}

}  // namespace Meta::Ads
