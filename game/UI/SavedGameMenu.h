#pragma once
// The title screen's way into the story: New Game forgets a saved checkpoint and starts from the
// beginning; Continue, shown below New Game only while a checkpoint is saved (the buttons under
// it move down a row to make room), goes on from it. Both go through the loading screen.
#include <string>
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class UiRect;
}  // namespace Engine

namespace Brevmoor::UI {

class LoadingScreen;

class SavedGameMenu : public Engine::Component {
public:
    Engine::ObjectRef continueButton;
    Engine::ComponentRef<LoadingScreen> loadingScreen;
    std::string gameSceneName = "Game";
    /// Moved by `rowShift` (canvas units, along y) while Continue shows.
    std::vector<Engine::ComponentRef<Engine::UiRect>> rowsBelow;
    float rowShift = -112.f;

    /// Shows Continue when a checkpoint is saved.
    void onFirstFrame() override;
    void NewGame();
    void Continue();

    static void Describe(Engine::ClassBuilder<SavedGameMenu>& c);

private:
    bool shifted = false;
};

}  // namespace Brevmoor::UI
