#include "game/UI/ActionButton.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "game/Environment/DoorOpening.h"
#include "game/Environment/DoorOpeningInterior.h"
#include "game/Interaction/IInteractable.h"
#include "game/Interaction/PlayerInteractor.h"
#include "game/Player/ControlSchemeSelector.h"

using Brevmoor::Environment::DoorOpening;
using Brevmoor::Environment::DoorOpeningInterior;
using Brevmoor::Interaction::IInteractable;
using Brevmoor::Interaction::PlayerInteractor;

void ActionButton::Describe(Engine::ClassBuilder<ActionButton>& c) {
    c.Field("button", &ActionButton::button);
    c.Field("fadeGroup", &ActionButton::fadeGroup);
    c.Field("playerInteractor", &ActionButton::playerInteractor);
    c.Field("keyHint", &ActionButton::keyHint);
    c.StateFn("visible", [](const ActionButton& b) { return b.IsCurrentlyVisible(); });
    c.Method("OnClicked", &ActionButton::OnClicked);
}

void ActionButton::onCreated() {
    if (!button) button = object().GetComponent<Engine::Button>();
    if (!fadeGroup) fadeGroup = object().GetComponent<Engine::FadeGroup>();
    // The listener captures a bare this, so its id is kept for onDestroyed to remove it.
    if (auto* b = button.get()) clickListener_ = b->AddListener([this] { OnClicked(); });
    if (!playerInteractor)
        playerInteractor = world().FindFirst<PlayerInteractor>(Engine::Include::ActiveOnly);
}

void ActionButton::onEnabled() {
    if (auto* interactor = playerInteractor.get())
        targetSubscription_ =
            interactor->OnTargetChanged.Subscribe([this](IInteractable* t) { HandleTargetChanged(t); });
    if (auto* hint = keyHint.get())
        hint->SetActive(!Engine::Input::touchMode() && !Brevmoor::Player::ControlSchemeSelector::IsPhone());
    UpdateVisibility();
}

void ActionButton::onDisabled() {
    targetSubscription_.Reset();
}

void ActionButton::onDestroyed() {
    if (auto* b = button.get()) b->RemoveListener(clickListener_);
    targetSubscription_.Reset();
}

void ActionButton::onFrame() {
    UpdateVisibility();
    // A locked cursor points at nothing, so its click is the button's wherever it lands.
    if (!Engine::Input::GetKeyDown("Submit") && !Engine::Input::GetKeyDown(Engine::kViewClickKey)) return;
    // The same path as a tap, so a hidden or disabled button ignores the keys and clicks as well.
    if (auto* b = button.get())
        b->Click();
    else if (IsCurrentlyVisible())
        OnClicked();
}

void ActionButton::HandleTargetChanged(IInteractable*) {
    UpdateVisibility();
}

void ActionButton::OnClicked() {
    // Doors are looked up again at the click rather than remembered. A nearby door uses up the
    // click whatever TryToggle achieves, so the interactor is not tried after it.
    if (auto* door = DoorOpeningInterior::CurrentNearby()) {
        door->TryToggle();
        return;
    }
    if (auto* door = DoorOpening::CurrentNearby()) {
        door->TryToggle();
        return;
    }
    if (auto* interactor = playerInteractor.get()) interactor->TryInteract();
}

void ActionButton::UpdateVisibility() {
    auto* interactor = playerInteractor.get();
    const bool show = DoorOpeningInterior::CurrentNearby() || DoorOpening::CurrentNearby() ||
                      (interactor && interactor->CurrentTarget());
    if (IsCurrentlyVisible() != show) SetVisible(show);
}

bool ActionButton::IsCurrentlyVisible() const {
    // SetVisible writes 0 or 1, so 0.5 separates the two and also gives an answer for an alpha set
    // elsewhere.
    if (auto* group = fadeGroup.get()) return group->alpha > 0.5f;
    if (auto* b = button.get()) return b->object().activeInHierarchy() && !graphicsHidden_;
    return false;
}

void ActionButton::SetVisible(bool visible) {
    if (auto* group = fadeGroup.get()) {
        group->SetAlpha(visible ? 1.f : 0.f);
        group->SetBlocksInput(visible);
        group->SetInteractable(visible);
        return;
    }
    Engine::Button* b = button.get();
    if (!b) return;
    // With its own object switched off, this component would get no more frames to notice a door,
    // and nothing here would bring the button back. Hiding just the graphics keeps it running.
    if (HidingObjectCutsThisOff()) {
        SetGraphicsShown(visible);
        return;
    }
    b->object().SetActive(visible);
}

bool ActionButton::HidingObjectCutsThisOff() const {
    const Engine::Button* b = button.get();
    return b && transform().IsChildOf(b->transform());
}

void ActionButton::SetGraphicsShown(bool shown) {
    Engine::Button* b = button.get();
    // Does nothing when the state is already reached. A second hide would otherwise empty the
    // list, find the graphics already off and leave nothing to restore.
    if (!b || shown == !graphicsHidden_) return;
    graphicsHidden_ = !shown;
    b->SetEnabled(shown);  // a disabled button takes no taps
    if (!shown) {
        hiddenGraphics_.clear();
        for (Engine::Graphic* g : b->object().GetComponentsInChildren<Engine::Graphic>(true)) {
            if (!g->enabled()) continue;  // switched off by the scene: stays off
            g->SetEnabled(false);
            hiddenGraphics_.emplace_back(g);
        }
        return;
    }
    // Restores only what the hide switched off. A graphic whose reference has since become empty
    // is skipped.
    for (auto& ref : hiddenGraphics_)
        if (auto* g = ref.get()) g->SetEnabled(true);
    hiddenGraphics_.clear();
}
