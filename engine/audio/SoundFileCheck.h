#pragma once
// Sound files as a kind of `brevmoor validate`: every .ogg and .wav of the asset folder, or one
// given by path, read and decoded as the game does (AudioClip), so a sound the game would refuse
// (damaged, too large, too long, not a regular file) is an error naming the file.
#include "engine/scene/Validate.h"

namespace Engine {

Validator::Kind SoundFileKind();

}  // namespace Engine
