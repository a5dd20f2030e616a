#include "game/UI/KeyMenu.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

namespace Brevmoor::UI {

using Engine::Input;

void KeyMenu::Describe(Engine::ClassBuilder<KeyMenu>& c) {
    c.Field("buttons", &KeyMenu::buttons);
    c.Field("highlights", &KeyMenu::highlights);
    c.State("highlighted", &KeyMenu::highlighted);
    c.Method("Highlight", &KeyMenu::Highlight);
}

void KeyMenu::Highlight(int index) {
    const int count = static_cast<int>(buttons.size());
    highlighted = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    for (size_t i = 0; i < highlights.size(); ++i)
        if (auto* mark = highlights[i].get()) mark->SetActive(static_cast<int>(i) == highlighted);
}

void KeyMenu::onEnabled() {
    Highlight(0);
}

void KeyMenu::onFrame() {
    const int count = static_cast<int>(buttons.size());
    if (count == 0) return;
    int step = 0;
    if (Input::GetKeyDown("Down") || Input::GetKeyDown("S") || Input::GetKeyDown("Tab")) step = 1;
    if (Input::GetKeyDown("Up") || Input::GetKeyDown("W")) step = -1;
    if (step != 0) Highlight((highlighted + step + count) % count);
    if (!Input::GetKeyDown("Submit")) return;
    // As a tap: a button that is not interactable ignores the key too.
    if (auto* b = buttons[static_cast<size_t>(highlighted)].get()) b->Click();
}

}  // namespace Brevmoor::UI
