#pragma once
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "engine/core/async/Task.h"
#include "engine/scene/SceneManager.h"

namespace Engine {
class TextLabel;
class FadeGroup;
}  // namespace Engine
namespace Brevmoor::Localization {
class LocalizedText;
}

namespace Brevmoor::UI {

/// Carries the player between scenes: shows the panel, loads the scene behind a closed gate, and
/// opens it once the scene is loaded and the interstitial attempt is over.
class LoadingScreen : public Engine::Component {
public:
    /// Hides the panel and sets the loading word's key.
    void onFirstFrame() override;
    /// Starts a load unless one runs (a second request is dropped).
    void LoadScene(std::string sceneName);
    bool IsLoading() const { return isLoading; }
    /// The current (or last) load (invalid before the first); its progress is in `dump` too.
    const Engine::AsyncLoad& currentLoad() const { return load_; }
    float loadProgress() const { return load_.valid() ? load_.progress() : -1.f; }

    static void Describe(Engine::ClassBuilder<LoadingScreen>& c);

    Engine::ComponentRef<Engine::FadeGroup> loadingPanel;
    Engine::ComponentRef<Engine::TextLabel> loadingText;
    Engine::ComponentRef<Engine::TextLabel> dotsText;
    Engine::ComponentRef<Brevmoor::Localization::LocalizedText> localizedLoadingText;
    float dotBlinkSpeed = 0.5f;

private:
    Engine::Task<void> LoadFlowAsync();
    Engine::Routine AnimateDots();
    void ShowDots(const char* dots);
    void EndFlow(bool hidePanel);

    std::string sceneToLoad;
    bool isLoading = false;
    Engine::AsyncLoad load_;
};

}  // namespace Brevmoor::UI
