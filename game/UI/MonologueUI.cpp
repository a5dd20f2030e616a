#include "game/UI/MonologueUI.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RichTextLabel.h"

namespace Brevmoor::UI {

void MonologueUI::Describe(Engine::ClassBuilder<MonologueUI>& c) {
    c.Field("fadeGroup", &MonologueUI::fadeGroup);
    c.Field("textField", &MonologueUI::textField);
    c.Field("fadeDuration", &MonologueUI::fadeDuration);
    c.Field("holdDuration", &MonologueUI::holdDuration);
    c.StateFn("currentRoutine", [](const MonologueUI& m) { return m.currentRoutine.running(); });
    c.Method("ShowMonologue", &MonologueUI::ShowMonologue);
}

void MonologueUI::onCreated() {
    if (!fadeGroup) fadeGroup = object().GetComponent<Engine::FadeGroup>();
    if (fadeGroup) SetGroup(0.f, false);
}

void MonologueUI::ShowMonologue(const std::string& text) {
    // A generation of 0 is taken to mean that no line was started yet, so the first call has
    // nothing to stop.
    if (currentRoutine.handle().generation != 0) StopRoutine(currentRoutine);
    currentRoutine = StartRoutine(RunMonologue(text));
}

// The text is taken by value because the routine can outlive the caller's string.
Engine::Routine MonologueUI::RunMonologue(std::string text) {
    if (auto* label = textField.get()) label->SetText(text);
    co_await StartRoutine(FadeCanvas(0.f, 1.f, fadeDuration));
    co_await Engine::WaitSeconds{holdDuration};
    co_await StartRoutine(FadeCanvas(1.f, 0.f, fadeDuration));
}

Engine::Routine MonologueUI::FadeCanvas(float from, float to, float duration) {
    if (!fadeGroup) co_return;
    // Input follows the end value, not the current alpha: a fade-in takes input from its start,
    // and a fade-out gives it up while the text is still visible.
    SetGroup(from, to > 0.f);
    float t = 0.f;
    // A duration of zero or less skips the loop, and with it the division, and goes straight to
    // the end value.
    while (t < duration) {
        t += Engine::Time::deltaTime();
        // Halfway through a 0.6 second fade-out, t is 0.3 and alpha is 1 + (0 - 1) * 0.5 = 0.5.
        // The clamp catches the last frame, where t may pass the duration.
        if (auto* group = fadeGroup.get())
            group->SetAlpha(from + (to - from) * std::clamp(t / duration, 0.f, 1.f));
        co_await Engine::NextFrame{};
    }
    SetGroup(to, to > 0.f);
}

void MonologueUI::SetGroup(float alpha, bool takesInput) {
    auto* group = fadeGroup.get();
    if (!group) return;
    group->SetAlpha(alpha);
    group->SetBlocksInput(takesInput);
    group->SetInteractable(takesInput);
}

}  // namespace Brevmoor::UI
