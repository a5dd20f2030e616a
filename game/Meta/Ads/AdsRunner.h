#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Task.h"

namespace Engine {
class TextLabel;
}  // namespace Engine

namespace Infrastructure {

/// Requests an interstitial on an interval during play, after an on-screen countdown in the
/// player's language. Runs for as long as its scene lives.
class AdsRunner : public Engine::Component {
public:
    /// Hides the countdown panel.
    void onCreated() override;
    /// Starts the loop.
    void onFirstFrame() override;
    /// Cancels the loop; the panel is hidden on the way out.
    void onDestroyed() override;

    static void Describe(Engine::ClassBuilder<AdsRunner>& c);

    float _interstitialIntervalSec = 120.f;
    int _countdownSec = 5;
    Engine::ObjectRef _countdownPanel;
    Engine::ComponentRef<Engine::TextLabel> _countdownText;
    bool _waitIntervalBeforeFirst = true;

private:
    Engine::Task<void> RunLoopAsync(Engine::CancellationToken token);
    Engine::Task<void> ShowCountdownAsync(int seconds, Engine::CancellationToken token);
    std::string GetCountdownPrefix() const;
    void HideCountdown();

    std::shared_ptr<Engine::CancellationSource> _cts;
};

}  // namespace Infrastructure
