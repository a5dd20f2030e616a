#include "game/Gameplay/PlayerSettings.h"

#include <algorithm>
#include <charconv>
#include <string>

#include <fmt/format.h>

#include "engine/audio/Audio.h"
#include "engine/files/Preferences.h"

namespace Brevmoor::Gameplay {

namespace {

// A whole number as stored; anything else (empty, "1.5", "abc", trailing bytes) is absent.
bool ReadInt(const char* key, int& out) {
    const std::string text = Engine::Preferences::GetString(key);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Text such as "12abc" has already put 12 into out when this fails, so callers must return
    // their default and not the variable.
    return ec == std::errc() && end == text.data() + text.size();
}

void Save(const char* key, const std::string& value) {
    // An unchanged value costs no write.
    if (Engine::Preferences::GetString(key) == value && Engine::Preferences::HasKey(key)) return;
    Engine::Preferences::SetString(key, value);
    Engine::Preferences::Save();
}

int RoundVolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    // Adding half a step rounds to the nearest ten: 44 gives 49 / 10 = 4, so 40, while 45 gives
    // 50.
    return (percent + PlayerSettings::kVolumeStepPercent / 2) / PlayerSettings::kVolumeStepPercent *
           PlayerSettings::kVolumeStepPercent;
}

}  // namespace

int PlayerSettings::LookSensitivityTenths() {
    int tenths = kDefaultSensitivityTenths;
    if (!ReadInt(kLookSensitivityKey, tenths)) return kDefaultSensitivityTenths;
    return std::clamp(tenths, kMinSensitivityTenths, kMaxSensitivityTenths);
}

void PlayerSettings::SetLookSensitivityTenths(int tenths) {
    Save(kLookSensitivityKey,
         fmt::to_string(std::clamp(tenths, kMinSensitivityTenths, kMaxSensitivityTenths)));
}

bool PlayerSettings::InvertLook() {
    return Engine::Preferences::GetString(kInvertLookKey) == "1";
}

void PlayerSettings::SetInvertLook(bool invert) {
    Save(kInvertLookKey, invert ? "1" : "0");
}

int PlayerSettings::MasterVolumePercent() {
    int percent = kDefaultVolumePercent;
    if (!ReadInt(kMasterVolumeKey, percent)) return kDefaultVolumePercent;
    return RoundVolume(percent);
}

void PlayerSettings::SetMasterVolumePercent(int percent) {
    Save(kMasterVolumeKey, fmt::to_string(RoundVolume(percent)));
    ApplySavedVolume();
}

void PlayerSettings::ApplySavedVolume() {
    Engine::Audio::SetMasterVolume(static_cast<float>(MasterVolumePercent()) / 100.f);
}

Engine::Vec2 PlayerSettings::ApplyToLook(Engine::Vec2 look) {
    // At 15 tenths a look of (2, 4) becomes (3, 6), or (3, -6) when inverted.
    look *= LookSensitivity();
    if (InvertLook()) look.y = -look.y;
    return look;
}

}  // namespace Brevmoor::Gameplay
