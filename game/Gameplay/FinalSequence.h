#pragma once
// Ends the story behind a black screen that is opaque from creation: controls away, the player put
// on the final spot and the view turned toward the look target, the screen clears, the closing
// lines fade in and out one after another, and after a pause the final screen comes on, with the
// cursor free for its buttons and the pause put away (the screen is an end of its own). The
// controls are never given back; RestartGame starts the scene over. Plays each time its object is
// switched on (the hide sequence does so).
#include <vector>

#include "engine/async/Routine.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
template <class T>
class ClassBuilder;
class FadeGroup;
class TextLabel;
}  // namespace Engine

namespace Brevmoor::UI {
class VirtualJoystick;
class SwipeLookController;
class PausePanel;
}  // namespace Brevmoor::UI

namespace Brevmoor::Localization {
class LocalizedText;
}

namespace Brevmoor::Gameplay {

struct ControlSet;

class FinalSequence : public Engine::Component {
public:
    // Text Lines
    std::vector<Engine::ComponentRef<Engine::TextLabel>> textLines;
    /// Entry i receives the key "final.line<i+1>", for as many entries as there are lines.
    std::vector<Engine::ComponentRef<Brevmoor::Localization::LocalizedText>> localizedTextLines;
    float textFadeInDuration = 1.f;
    float textHoldDuration = 3.f;
    float textFadeOutDuration = 1.f;
    float delayBetweenLines = 1.f;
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
    // Controls
    Engine::ComponentRef<Engine::Component> playerController;
    Engine::ComponentRef<Brevmoor::UI::VirtualJoystick> moveJoystick;
    Engine::ComponentRef<Brevmoor::UI::SwipeLookController> lookController;

    /// Gives the controls back, stops the weather and incidental sounds, clears the task line and
    /// loads the current scene again (a plain load: no loading screen, persistent objects kept).
    void RestartGame();

    /// Fills the empty references, makes the overlay opaque and hides the final screen.
    void onCreated() override;
    /// Sets the line keys, then plays the ending.
    void onEnabled() override;
    /// Lets go of the cursor the final screen held free (the screen may outlive a switched-off
    /// sequence, so not before).
    void onDestroyed() override;

    static void Describe(Engine::ClassBuilder<FinalSequence>& c);

private:
    void InitializeLocalizedTexts();
    Engine::Routine PlayFinalSequence();
    ControlSet Controls();
    void DisableControls();
    void EnableControls();
    void ShowFinalScreen();

    int currentLineIndex = 0;
};

}  // namespace Brevmoor::Gameplay
