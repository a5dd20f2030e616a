#pragma once
// A door the player opens and closes through the interactor: its pivot swings about the vertical
// axis between closed (local y 0) and `openAngle`, linearly over `duration`.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "game/Interaction/IInteractable.h"

namespace Brevmoor::Interaction {

class Door : public Engine::Component, public IInteractable {
public:
    /// The object that turns; the door's own object when empty.
    Engine::ObjectRef doorPivot;
    float openAngle = 90.f;
    float duration = 0.5f;
    /// The prompt without a language file's text for the key below.
    std::string promptText = "Open/Close";
    /// What a use will do: the first while the door is closed, the second while it is open.
    std::string openPromptKey = "prompts.open";
    std::string closePromptKey = "prompts.close";

    std::string Prompt() const override;
    /// Toggles the door; nothing once the door's object is inactive.
    void Interact(PlayerInteractor* interactor) override;
    /// The state the door was last sent to (it changes as a swing starts).
    bool IsOpen() const { return isOpen; }
    /// Open or closed at once, without the swing or its sounds (a saved story put back).
    void SetOpenAtOnce(bool open);

    static void Describe(Engine::ClassBuilder<Door>& c);

private:
    void ToggleDoor();
    Engine::Routine AnimateDoor(float fromAngle, float toAngle);
    void SetPivotAngle(float yAngle);

    bool isOpen = false;
    Engine::RoutineHandle animationRoutine;
    float pivotAngle = 0.f;  // the y angle the swing last set
};

}  // namespace Brevmoor::Interaction
