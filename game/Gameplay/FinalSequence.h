#pragma once
// Ends the story behind a black screen that is opaque from creation: controls away, the player put
// on the final spot and the view turned toward the look target, the screen clears, the closing
// lines fade in and out one after another, and after a pause the final screen comes on, with the
// cursor free for its buttons and the pause put away (the screen is an end of its own). The
// controls are never given back; RestartGame starts the scene over. Plays each time its object is
// switched on (the hide sequence does so).
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"
#include "game/Gameplay/ControlLock.h"
#include "game/Gameplay/TextLineReel.h"

namespace Engine {
class FadeGroup;
}

namespace Brevmoor::UI {
class PausePanel;
}

namespace Brevmoor::Gameplay {

class FinalSequence : public Engine::Component, public TextLineReel, public ControlLock {
public:
    // Text Lines (beside TextLineReel's)
    float initialDelay = 2.f;
    // Screen Fade
    Engine::ComponentRef<Engine::FadeGroup> blackScreen;
    float screenFadeInDuration = 2.f;
    // Player Position
    Engine::ObjectRef playerTransform;
    Engine::ObjectRef targetPosition;
    // Camera Rotation
    Engine::ObjectRef playerCamera;
    Engine::ObjectRef lookTarget;
    float rotationDuration = 1.f;
    // Final Screen
    Engine::ObjectRef finalScreen;
    float delayBeforeFinalScreen = 2.f;
    /// Put away while the final screen shows; found by scene search when empty.
    Engine::ComponentRef<Brevmoor::UI::PausePanel> pausePanel;

    /// Gives the controls back, stops the weather and incidental sounds, clears the task line and
    /// loads the current scene again (a plain load: no loading screen, persistent objects kept).
    void RestartGame();

    /// Fills the empty references, makes the overlay opaque and hides the final screen.
    void onCreated() override;
    /// Gives localized entry i the key "final.line<i+1>", for as many entries as there are lines,
    /// then plays the ending.
    void onEnabled() override;
    /// Lets go of the cursor the final screen held free (the screen may outlive a switched-off
    /// sequence, so not before).
    void onDestroyed() override;

    static void Describe(Engine::ClassBuilder<FinalSequence>& c);

private:
    void InitializeLocalizedTexts();
    Engine::Routine PlayFinalSequence();
    void ShowFinalScreen();
};

}  // namespace Brevmoor::Gameplay
