#include "game/UI/LoadingTextAnimator.h"

#include "engine/core/Reflect.h"
#include "engine/ui/TextLabel.h"

namespace Project::Scripts::UI {

const std::string LoadingTextAnimator::DOT_0 = "";
const std::string LoadingTextAnimator::DOT_1 = ".";
const std::string LoadingTextAnimator::DOT_2 = "..";
const std::string LoadingTextAnimator::DOT_3 = "...";

void LoadingTextAnimator::Describe(Engine::ClassBuilder<LoadingTextAnimator>& c) {
    c.Field("_dotsText", &LoadingTextAnimator::_dotsText);
    c.Field("_dotBlinkSpeed", &LoadingTextAnimator::_dotBlinkSpeed);
    c.Field("_playOnStart", &LoadingTextAnimator::_playOnStart);
    c.State("_isAnimating", &LoadingTextAnimator::_isAnimating);
    c.Method("StartAnimation", &LoadingTextAnimator::StartAnimation);
    c.Method("StopAnimation", &LoadingTextAnimator::StopAnimation);
}

void LoadingTextAnimator::onCreated() {
    // AnimateDots uses this stored wait, so changing _dotBlinkSpeed later does not change the
    // pace.
    _wait = Engine::WaitSeconds{_dotBlinkSpeed};
}

void LoadingTextAnimator::onEnabled() {
    if (_playOnStart) StartAnimation();
}

void LoadingTextAnimator::onDisabled() {
    StopAnimation();
}

void LoadingTextAnimator::StartAnimation() {
    // Keeps a second call from starting another loop that writes to the same label.
    if (_isAnimating) return;
    _isAnimating = true;
    StartRoutine(AnimateDots());
}

void LoadingTextAnimator::StopAnimation() {
    _isAnimating = false;
    // Clearing the flag alone would let the loop run to the end of its round, and a restart in
    // that time would leave two loops running. This ends every routine of the component, so a new
    // one added here would stop too.
    StopAllRoutines();
    Show(DOT_0);
}

void LoadingTextAnimator::Show(const std::string& dots) {
    if (auto* label = _dotsText.get()) label->SetText(dots);
}

Engine::Routine LoadingTextAnimator::AnimateDots() {
    if (!_dotsText || !_isAnimating) co_return;
    do {
        Show(DOT_1);
        co_await _wait;
        Show(DOT_2);
        co_await _wait;
        Show(DOT_3);
        co_await _wait;
        Show(DOT_0);
        co_await _wait;
    } while (_isAnimating);
}

}  // namespace Project::Scripts::UI
