#pragma once
// The settings dialog, the same on the title screen and in the pause panel: look sensitivity and
// master volume as - / + buttons around their value, inverted look as a toggle showing On or Off,
// and the language (a LanguageSelector inside the panel). A change is saved and holds at once
// (PlayerSettings). While it is open the objects in hideWhileOpen are hidden (the title's buttons,
// the pause panel's own), and shown again when it closes; the cursor is free while it is open.
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class TextLabel;
}

namespace Brevmoor::UI {

class SettingsPanel : public Engine::Component {
public:
    /// Shown while open; none: this component's own object.
    Engine::ObjectRef panel;
    Engine::ComponentRef<Engine::TextLabel> sensitivityValue;
    Engine::ComponentRef<Engine::TextLabel> volumeValue;
    /// The toggle's two captions (localized labels): one is shown, as the setting is.
    Engine::ObjectRef invertOnLabel;
    Engine::ObjectRef invertOffLabel;
    std::vector<Engine::ObjectRef> hideWhileOpen;

    void Open();
    void Close();
    bool IsOpen() const;

    /// One step (0.1) up or down, within 0.2 to 3.
    void IncreaseSensitivity();
    void DecreaseSensitivity();
    void ToggleInvertLook();
    /// One step (10 %) up or down, within 0 to 100 %.
    void IncreaseVolume();
    void DecreaseVolume();

    /// Hides the panel and shows the saved values.
    void onCreated() override;
    /// Lets go of the cursor an open panel held free.
    void onDestroyed() override;

    static void Describe(Engine::ClassBuilder<SettingsPanel>& c);

private:
    Engine::SceneObject* PanelObject();
    void ShowValues();
};

}  // namespace Brevmoor::UI
