#include "game/UI/InteractPromptUI.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/Environment/DoorPrompt.h"
#include "game/Interaction/IInteractable.h"
#include "game/Interaction/PlayerInteractor.h"

namespace Brevmoor::UI {

using Interaction::IInteractable;
using Interaction::PlayerInteractor;

void InteractPromptUI::Describe(Engine::ClassBuilder<InteractPromptUI>& c) {
    c.Field("interactor", &InteractPromptUI::interactor);
    c.Field("fadeGroup", &InteractPromptUI::fadeGroup);
    c.Field("promptText", &InteractPromptUI::promptText);
}

void InteractPromptUI::onCreated() {
    // An interactor set in the scene wins. The search covers active objects only, and if it finds
    // none, onEnabled has nothing to subscribe to.
    if (!interactor) interactor = world().FindFirst<PlayerInteractor>(Engine::Include::ActiveOnly);
}

void InteractPromptUI::onEnabled() {
    if (auto* i = interactor.get())
        targetSubscription_ =
            i->OnTargetChanged.Subscribe([this](IInteractable* t) { HandleTargetChanged(t); });
}

void InteractPromptUI::onDisabled() {
    targetSubscription_.Reset();
    target_ = {};  // changes made while off are not seen
}

void InteractPromptUI::HandleTargetChanged(IInteractable* target) {
    target_ = IInteractable::RefOf(target);
    if (doorShown_) return;  // the door's prompt stays until the player leaves it
    target ? Show(target->Prompt()) : Hide();
}

void InteractPromptUI::onFrame() {
    const std::string door = Environment::NearbyDoorPrompt();
    if (!door.empty()) {
        doorShown_ = true;
        Show(door);
        return;
    }
    IInteractable* target = IInteractable::Resolve(target_);
    if (doorShown_) {
        doorShown_ = false;
        target ? Show(target->Prompt()) : Hide();
    } else if (target) {
        if (auto* label = promptText.get(); label && label->GetText() != target->Prompt())
            label->SetText(target->Prompt());
    }
}

void InteractPromptUI::Show(const std::string& prompt) {
    if (auto* group = fadeGroup.get()) {
        group->SetAlpha(1.f);
        group->SetInteractable(true);
        group->SetBlocksInput(true);
    }
    if (auto* label = promptText.get(); label && label->GetText() != prompt) label->SetText(prompt);
}

void InteractPromptUI::Hide() {
    if (auto* group = fadeGroup.get()) {
        group->SetAlpha(0.f);
        group->SetInteractable(false);
        group->SetBlocksInput(false);
    }
    if (auto* label = promptText.get()) label->SetText(std::string());
}

}  // namespace Brevmoor::UI
