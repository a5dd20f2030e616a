#pragma once
// What a use at an environment door will do, in the player's language: the prompt shows it while
// the player stands at the door, as the action button toggles it.
#include <string>

namespace Brevmoor::Environment {

/// The text of `openKey` while the door is closed, of `closeKey` while it is open; "Open" or
/// "Close" when the language has no text for it.
std::string DoorPrompt(bool opened, const std::string& openKey, const std::string& closeKey);

/// The prompt of the door a tap on the action button toggles now (the interior door the player
/// stands at, else the outer one), or "" when the player stands at neither.
std::string NearbyDoorPrompt();

}  // namespace Brevmoor::Environment
