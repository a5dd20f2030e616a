#pragma once
// One line of inner monologue: fades in, holds, fades out. A new line replaces the one on screen.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"

namespace Engine {
class FadeGroup;
class RichTextLabel;
}  // namespace Engine

namespace Brevmoor::UI {

class MonologueUI : public Engine::Component {
public:
    Engine::ComponentRef<Engine::FadeGroup> fadeGroup;
    Engine::ComponentRef<Engine::RichTextLabel> textField;
    float fadeDuration = 0.6f;
    float holdDuration = 3.f;

    /// Stops the line started last and starts this one from a fade-in.
    void ShowMonologue(const std::string& text);

    /// Takes the group on its own object when none is set, and hides it.
    void onCreated() override;

    static void Describe(Engine::ClassBuilder<MonologueUI>& c);

private:
    Engine::Routine RunMonologue(std::string text);
    /// A Routine of its own, so stopping the monologue lets a running fade finish.
    Engine::Routine FadeCanvas(float from, float to, float duration);
    void SetGroup(float alpha, bool takesInput);

    Engine::RoutineHandle currentRoutine;
};

}  // namespace Brevmoor::UI
