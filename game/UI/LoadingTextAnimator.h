#pragma once
#include <optional>
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"

namespace Engine {
class TextLabel;
}  // namespace Engine

namespace Project::Scripts::UI {

/// Animated dots on any label: ".", "..", "...", "" and round again.
class LoadingTextAnimator : public Engine::Component {
public:
    static const std::string DOT_0;
    static const std::string DOT_1;
    static const std::string DOT_2;
    static const std::string DOT_3;

    /// Makes the one reusable wait from the current blink speed.
    void onCreated() override;
    /// Starts the dots when _playOnStart is set.
    void onEnabled() override;
    /// Stops the dots and empties the label.
    void onDisabled() override;

    void StartAnimation();
    void StopAnimation();

    static void Describe(Engine::ClassBuilder<LoadingTextAnimator>& c);

    Engine::ComponentRef<Engine::TextLabel> _dotsText;
    float _dotBlinkSpeed = 0.5f;
    bool _playOnStart = true;

private:
    Engine::Routine AnimateDots();
    void Show(const std::string& dots);

    Engine::WaitSeconds _wait;
    bool _isAnimating = false;
};

}  // namespace Project::Scripts::UI
