#include "game/UI/SettingsPanel.h"

#include <string>

#include <fmt/format.h>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/TextLabel.h"
#include "game/Gameplay/PlayerSettings.h"

namespace Brevmoor::UI {

using Brevmoor::Gameplay::PlayerSettings;

void SettingsPanel::Describe(Engine::ClassBuilder<SettingsPanel>& c) {
    c.Field("panel", &SettingsPanel::panel);
    c.Field("sensitivityValue", &SettingsPanel::sensitivityValue);
    c.Field("volumeValue", &SettingsPanel::volumeValue);
    c.Field("invertOnLabel", &SettingsPanel::invertOnLabel);
    c.Field("invertOffLabel", &SettingsPanel::invertOffLabel);
    c.Field("hideWhileOpen", &SettingsPanel::hideWhileOpen);
    c.StateFn("open", [](const SettingsPanel& p) { return p.IsOpen(); });
    c.Method("Open", &SettingsPanel::Open);
    c.Method("Close", &SettingsPanel::Close);
    c.Method("IncreaseSensitivity", &SettingsPanel::IncreaseSensitivity);
    c.Method("DecreaseSensitivity", &SettingsPanel::DecreaseSensitivity);
    c.Method("ToggleInvertLook", &SettingsPanel::ToggleInvertLook);
    c.Method("IncreaseVolume", &SettingsPanel::IncreaseVolume);
    c.Method("DecreaseVolume", &SettingsPanel::DecreaseVolume);
}

Engine::SceneObject* SettingsPanel::PanelObject() {
    return panel ? panel.get() : &object();
}

// Repeats the choice made in PanelObject(), which is not const and so cannot be called here.
bool SettingsPanel::IsOpen() const {
    const Engine::SceneObject* o = panel ? panel.get() : &object();
    return o && o->activeSelf();
}

void SettingsPanel::onCreated() {
    // Its own object holding the panel stays active, so the buttons that open it keep working.
    if (panel) panel->SetActive(false);
    ShowValues();
}

void SettingsPanel::onDestroyed() {
    Engine::Input::HoldCursorFree(this, false);
}

void SettingsPanel::Open() {
    // Its buttons are clicked with the cursor, wherever it is opened from.
    Engine::Input::HoldCursorFree(this, true);
    ShowValues();
    for (const auto& o : hideWhileOpen)
        if (o) o->SetActive(false);
    if (auto* p = PanelObject()) p->SetActive(true);
}

void SettingsPanel::Close() {
    if (auto* p = PanelObject()) p->SetActive(false);
    for (const auto& o : hideWhileOpen)
        if (o) o->SetActive(true);
    Engine::Input::HoldCursorFree(this, false);
}

void SettingsPanel::IncreaseSensitivity() {
    // The step goes to the setter without a range check here; ShowValues then displays what
    // PlayerSettings reports, not the number that was asked for.
    PlayerSettings::SetLookSensitivityTenths(PlayerSettings::LookSensitivityTenths() + 1);
    ShowValues();
}

void SettingsPanel::DecreaseSensitivity() {
    PlayerSettings::SetLookSensitivityTenths(PlayerSettings::LookSensitivityTenths() - 1);
    ShowValues();
}

void SettingsPanel::ToggleInvertLook() {
    PlayerSettings::SetInvertLook(!PlayerSettings::InvertLook());
    ShowValues();
}

void SettingsPanel::IncreaseVolume() {
    PlayerSettings::SetMasterVolumePercent(PlayerSettings::MasterVolumePercent() +
                                           PlayerSettings::kVolumeStepPercent);
    ShowValues();
}

void SettingsPanel::DecreaseVolume() {
    PlayerSettings::SetMasterVolumePercent(PlayerSettings::MasterVolumePercent() -
                                           PlayerSettings::kVolumeStepPercent);
    ShowValues();
}

void SettingsPanel::ShowValues() {
    if (auto* label = sensitivityValue.get()) {
        const int tenths = PlayerSettings::LookSensitivityTenths();
        label->SetText(fmt::format("{}.{}", tenths / 10, tenths % 10));
    }
    if (auto* label = volumeValue.get())
        label->SetText(fmt::format("{}%", PlayerSettings::MasterVolumePercent()));
    const bool inverted = PlayerSettings::InvertLook();
    if (auto* on = invertOnLabel.get()) on->SetActive(inverted);
    if (auto* off = invertOffLabel.get()) off->SetActive(!inverted);
}

}  // namespace Brevmoor::UI
