#pragma once
// What each game folder adds to a program at start: its component classes (for scene files), the
// rules `brevmoor validate` checks them by, the listeners and start-up hooks it joins a run with.
// Register() calls them in order, after the engine's (engine/Register.h); app/main.cpp calls both,
// as does every test program of the game. Call them once each, at start, before the first World.
namespace Brevmoor {

/// Bootstrapper and its check; the run's start-up: the ad SDK, --lang, the saved volume.
void RegisterInfrastructure();
/// The ad service and the ad runner.
void RegisterMeta();
/// Menus, the loading screen, the monologue and task lines, prompts, the touch controls.
void RegisterUI();
/// The first-person controller and the choice of controls.
void RegisterPlayer();
/// The interactor, doors, things to pick up and the places they go.
void RegisterInteraction();
/// Checkpoints, activators, the story's sequences, the save and its check, the reset before a scene starts.
void RegisterGameplay();
/// The language managers, localized texts, the language tools; the manager's check.
void RegisterLocalization();
/// The ambient and layered sounds, sound triggers, indoor zones.
void RegisterAudio();
/// The debug canvas.
void RegisterDebug();
/// Doors and windows that open, the rain, the simple first-person controller.
void RegisterEnvironment();

/// Every folder's, in the order above.
void Register();

}  // namespace Brevmoor
