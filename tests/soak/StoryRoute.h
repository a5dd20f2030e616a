#pragma once
// The routes the soak plays: the main menu into the game, the whole story of the Game scene from
// its intro to the final screen, and the ways out of it (the final screen's buttons, the pause
// button). The story's spots are where tests/playthrough/story.input stands the player before each
// walk, turn and tap (measure-route.sh prints them), so both walk the same way through the house.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "tests/soak/RouteStep.h"

namespace Soak {

class StoryRoute {
public:
    /// The ways out of a round of the story.
    enum class Exit { PauseButton, Restart, MainMenu };

    /// New Game, until the Game scene is active.
    static std::vector<RouteStep> NewGame();
    /// The intro, six checkpoints and their scripted scenes, the ending; done when the final
    /// screen shows.
    static std::vector<RouteStep> Story();
    /// Takes `exit` (the pause button and the pause panel's Main menu, or a final screen's button)
    /// until `scene` (an object of the scene being left) is gone.
    static std::vector<RouteStep> Leave(const std::string& label, Exit exit, Engine::ObjectRef scene);

    // Conditions the routes wait for.
    static Condition SceneActive(std::string name);
    static Condition ControlsOn();
    static Condition ControlsOff();
    static Condition DoorOpen(std::string id);
    /// Switched off or destroyed (a pickup taken, a spot used).
    static Condition Gone(std::string id);
    static Condition Shown(std::string id);
};

}  // namespace Soak
