#pragma once
// The pieces the scripted sequences are built from: timed fades of an overlay or a text label, the
// camera turn toward a point of interest, the player placement and the closing-lines reel. Each
// Routine here is started by the sequence that owns it (StartRoutine) and stops with it; every
// reference is looked up again each frame, so a target destroyed midway is simply skipped.
//
// Timing shared by every fade and the turn: elapsed += frame time, apply the value at
// elapsed / duration, wait a frame; once elapsed reaches the duration the end value is set
// exactly. The first value is written inside the call that starts the Routine; a duration of zero
// or less sets the end value at once.
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/async/Routine.h"

namespace Engine {
class Component;
class FadeGroup;
class TextLabel;
}  // namespace Engine

namespace Brevmoor::Gameplay::SequenceBlocks {

/// Calls `apply(t)` once a frame with t in 0..1 until `duration` seconds of game time have
/// passed, then `finish()` once.
Engine::Routine Interpolate(float duration, std::function<void(float)> apply, std::function<void()> finish);

/// The overlay's alpha from `startAlpha` to `endAlpha`. With `releaseAtZero`, an overlay that
/// ends fully clear stops catching touches (blocks-input and interactable off).
Engine::Routine FadeScreen(Engine::ComponentRef<Engine::FadeGroup> screen, float startAlpha, float endAlpha,
                           float duration, bool releaseAtZero);
/// A text label's alpha from `startAlpha` to `endAlpha`.
Engine::Routine FadeText(Engine::ComponentRef<Engine::TextLabel> text, float startAlpha, float endAlpha,
                         float duration);

/// Catches input at once, then 0 -> 1. Ends at once without an overlay.
Engine::Routine FadeToBlack(Engine::ComponentRef<Engine::FadeGroup> overlay, float duration);
/// 1 -> 0 (never from the current alpha), then lets input through. Ends at once without an overlay.
Engine::Routine FadeToNormal(Engine::ComponentRef<Engine::FadeGroup> overlay, float duration);

/// Clear and letting input through: a sequence's overlay before its first fade to black.
void ClearOverlay(Engine::FadeGroup* overlay);
/// Opaque and catching input: an overlay that hides what is set up behind it.
void DarkenOverlay(Engine::FadeGroup* overlay);

/// Turns `camera` toward the level direction of `target` (the height difference dropped, so the
/// turn ends with no pitch and no roll). Start and target rotations are taken once, here. At the
/// end the heading is handed to the player's body: the object carrying `playerController`, when
/// the camera sits below it, takes the camera's yaw, the camera keeps only its pitch, and the
/// controller adopts that pitch, so switching the controller on again keeps the new view. With no
/// controller (a scene that never gives the controls back) only the camera turns.
Engine::Routine RotateCameraToTarget(Engine::ObjectRef camera, Engine::ObjectRef target, float duration,
                                     Engine::ComponentRef<Engine::Component> playerController);

/// Moves the player's body onto the target's world position (rotation untouched); nothing when
/// either is missing.
void PlacePlayer(Engine::ObjectRef playerTransform, Engine::ObjectRef targetPosition);

struct LineTimings {
    float fadeIn = 1.f;
    float hold = 3.f;
    float fadeOut = 1.f;
    float delayBetweenLines = 1.f;
};
/// Each present label fades in, holds and fades out, in order; the pause follows every line but
/// the last, present or not. `currentLine` follows the line being played.
Engine::Routine PlayTextLines(std::vector<Engine::ComponentRef<Engine::TextLabel>> lines, LineTimings timings,
                              int& currentLine);
/// Alpha 0 for every present label.
void HideTextLines(const std::vector<Engine::ComponentRef<Engine::TextLabel>>& lines);

}  // namespace Brevmoor::Gameplay::SequenceBlocks
