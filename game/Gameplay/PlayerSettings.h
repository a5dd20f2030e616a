#pragma once
// The player's settings beside the language: how fast the view turns, whether looking up and down
// is inverted, and the master volume. Each lives in Preferences under a key of its own and is read
// where it applies, so a change holds at once: the look inputs read it every frame, the mixer is
// given the volume when it changes and at start. A stored value that is not a number, or out of
// range, reads as the default or the nearest allowed value.
#include "engine/core/Math.h"

namespace Brevmoor::Gameplay {

class PlayerSettings {
public:
    static constexpr const char* kLookSensitivityKey = "LookSensitivity";
    static constexpr const char* kInvertLookKey = "InvertLook";
    static constexpr const char* kMasterVolumeKey = "MasterVolume";

    /// Look sensitivity: a multiplier of every look input, in tenths.
    static constexpr int kMinSensitivityTenths = 2;
    static constexpr int kMaxSensitivityTenths = 30;
    static constexpr int kDefaultSensitivityTenths = 10;
    /// Master volume in percent, in steps of ten.
    static constexpr int kVolumeStepPercent = 10;
    static constexpr int kDefaultVolumePercent = 100;

    static int LookSensitivityTenths();
    static float LookSensitivity() { return static_cast<float>(LookSensitivityTenths()) / 10.f; }
    /// Clamps to the range, saves.
    static void SetLookSensitivityTenths(int tenths);

    static bool InvertLook();
    static void SetInvertLook(bool invert);

    static int MasterVolumePercent();
    /// Clamps to 0..100 in steps of ten, saves and gives the mixer the new volume.
    static void SetMasterVolumePercent(int percent);
    /// Gives the mixer the saved volume (at start).
    static void ApplySavedVolume();

    /// A look input as the player set it up: scaled, and its vertical part turned round when inverted.
    static Engine::Vec2 ApplyToLook(Engine::Vec2 look);
};

}  // namespace Brevmoor::Gameplay
