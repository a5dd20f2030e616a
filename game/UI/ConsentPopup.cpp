#include "game/UI/ConsentPopup.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/UI/PrivacyPolicyText.h"

namespace Meta::Ads {

std::function<void(const std::string&)> ConsentPopup::openUrl = [](const std::string& url) {
    Engine::App::OpenUrl(url);
};

void ConsentPopup::Describe(Engine::ClassBuilder<ConsentPopup>& c) {
    c.Field("_root", &ConsentPopup::_root);
    c.Field("_fadeGroup", &ConsentPopup::_fadeGroup);
    c.Field("_titleText", &ConsentPopup::_titleText);
    c.Field("_bodyText", &ConsentPopup::_bodyText);
    c.Field("_footerText", &ConsentPopup::_footerText);
    c.Field("_acceptButton", &ConsentPopup::_acceptButton);
    c.Field("_declineButton", &ConsentPopup::_declineButton);
    c.Field("_privacyButton", &ConsentPopup::_privacyButton);
    c.Field("_privacyUrl", &ConsentPopup::_privacyUrl);
    c.Method("OnChoice", &ConsentPopup::OnChoice);
    c.Method("ApplyDefaultCopyRu", &ConsentPopup::ApplyDefaultCopyRu);
    c.Method("ShowAndWaitAsync", &ConsentPopup::ShowAndWaitAsync);
    c.StateFn("waiting", [](const ConsentPopup& p) { return p._tcs && !p._tcs->IsCompleted(); });
}

bool ConsentPopup::IsWebAddress(const std::string& url) {
    return Engine::App::IsOpenableUrl(url);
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
            if (auto* p = self.get()) p->OpenPrivacy();
        });
    }
}

Engine::Task<void> ConsentPopup::ShowAndWaitAsync() {
    ApplyDefaultCopyEn();
    Show();
    _tcs = std::make_shared<Engine::CompletionSource<void>>();
    return _tcs->task();
}

void ConsentPopup::OnChoice(int) {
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
    if (auto* g = _fadeGroup.get()) {
        g->SetAlpha(0.f);
        g->SetInteractable(false);
        g->SetBlocksInput(false);
    }
    if (_root) _root->SetActive(false);
    Engine::Input::HoldCursorFree(this, false);
}

void ConsentPopup::OpenPrivacy() {
    if (_privacyUrl.find_first_not_of(" \t\r\n") == std::string::npos) return;
    if (!IsWebAddress(_privacyUrl)) {
        Engine::Log::Warning("[ConsentPopup] Privacy address is not an http or https address; not opened.");
        return;
    }
    if (openUrl) openUrl(_privacyUrl);
}

void ConsentPopup::SetTexts(const char* title, const char* body, const char* footer, const char* agree,
                            const char* decline, const char* privacy) {
    auto set = [](const Engine::ComponentRef<Engine::TextLabel>& label, const char* text) {
        if (auto* l = label.get()) l->SetText(text);
    };
    auto caption = [](const Engine::ComponentRef<Engine::Button>& button, const char* text) {
        Engine::Button* b = button.get();
        if (!b) return;
        // The caption is the first label among the button's children.
        for (int i = 0; i < b->transform().childCount(); ++i)
            if (auto* l =
                    b->transform().GetChild(i)->object().GetComponentInChildren<Engine::TextLabel>(true)) {
                l->SetText(text);
                return;
            }
    };
    set(_titleText, title);
    set(_bodyText, body);
    set(_footerText, footer);
    caption(_acceptButton, agree);
    caption(_declineButton, decline);
    caption(_privacyButton, privacy);
}

void ConsentPopup::ApplyDefaultCopyEn() {
    SetTexts("Ads & Data Consent", PrivacyPolicyText::English,
             "By tapping \"Agree\", you consent to data processing for advertising.", "Agree", "Decline",
             "Privacy Policy");
}

void ConsentPopup::ApplyDefaultCopyRu() {
    SetTexts("Согласие на рекламу и данные", PrivacyPolicyText::Russian,
             "Нажимая «Согласен», вы даёте согласие на обработку данных для рекламы.", "Согласен",
             "Не согласен", "Политика");
}

}  // namespace Meta::Ads

BREVMOOR_COMPONENT(Meta::Ads::ConsentPopup);
