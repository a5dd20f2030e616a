#pragma once
// Font files given to `brevmoor validate` (.ttf, .otf): loaded as the renderer loads the UI font
// (GlyphAtlas), so a font the game would refuse is an error naming the file. A run over the whole
// asset folder checks the game's font with the language files, which it must draw.
#include "engine/scene/Validate.h"

namespace Engine {

Validator::Kind FontFileKind();

}  // namespace Engine
