#include "game/Environment/DoorPrompt.h"

#include "game/Environment/DoorOpening.h"
#include "game/Environment/DoorOpeningInterior.h"
#include "game/Localization/LocalizationManager.h"

namespace Brevmoor::Environment {

std::string DoorPrompt(bool opened, const std::string& openKey, const std::string& closeKey) {
    return opened ? Localization::TextOr(closeKey, "Close") : Localization::TextOr(openKey, "Open");
}

std::string NearbyDoorPrompt() {
    if (const auto* door = DoorOpeningInterior::CurrentNearby()) return door->Prompt();
    if (const auto* door = DoorOpening::CurrentNearby()) return door->Prompt();
    return {};
}

}  // namespace Brevmoor::Environment
