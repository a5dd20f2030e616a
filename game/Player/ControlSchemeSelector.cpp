#include "game/Player/ControlSchemeSelector.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Player/MobileFirstPersonController.h"

namespace Brevmoor::Player {

void ControlSchemeSelector::Describe(Engine::ClassBuilder<ControlSchemeSelector>& c) {
    c.Field("touchController", &ControlSchemeSelector::touchController);
    c.Field("desktopController", &ControlSchemeSelector::desktopController);
    c.State("usesTouch", &ControlSchemeSelector::usesTouch);
}

bool ControlSchemeSelector::IsPhone() {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

void ControlSchemeSelector::onCreated() {
    if (!touchController) touchController = object().GetComponent<MobileFirstPersonController>();
    if (!desktopController) desktopController = object().GetComponent<SimpleFPSController>();
    usesTouch = IsPhone() || Engine::Input::touchMode();
    // With one of the two missing, the other serves whatever the input.
    if (!touchController) usesTouch = false;
    // Tested last, so with neither controller present usesTouch ends up true, though chosen and
    // other are then both null and nothing happens.
    if (!desktopController) usesTouch = true;
    Engine::Component* chosen = usesTouch ? static_cast<Engine::Component*>(touchController.get())
                                          : static_cast<Engine::Component*>(desktopController.get());
    Engine::Component* other = usesTouch ? static_cast<Engine::Component*>(desktopController.get())
                                         : static_cast<Engine::Component*>(touchController.get());
    if (chosen) chosen->SetEnabled(true);
    // Null when just one controller exists, since the tests above made that one the chosen.
    if (other) world().Destroy(*other);
}

}  // namespace Brevmoor::Player
