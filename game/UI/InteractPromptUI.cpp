/*
 * Mirrors the interactor's current target into a prompt label and its fade group. Creation
 * resolves the interactor, enabling subscribes to its target-changed event, and disabling drops
 * that subscription. What is on screen therefore depends on the last event handled while the
 * component was listening.
 */
#include "game/UI/InteractPromptUI.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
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
}

void InteractPromptUI::HandleTargetChanged(IInteractable* target) {
    const bool shown = target != nullptr;
    if (auto* group = fadeGroup.get()) {
        // Visibility and input change together, so a prompt that is faded out does not keep taking
        // touches.
        group->SetAlpha(shown ? 1.f : 0.f);
        group->SetInteractable(shown);
        group->SetBlocksInput(shown);
    }
    // The target is dereferenced only when shown is true; a null target empties the label.
    if (auto* label = promptText.get()) label->SetText(shown ? target->Prompt() : std::string());
}

}  // namespace Brevmoor::UI

BREVMOOR_COMPONENT(Brevmoor::UI::InteractPromptUI);
