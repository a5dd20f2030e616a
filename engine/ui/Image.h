#pragma once
// Image: a coloured rectangle, or a sprite (a PNG path in the asset folder) tinted by the colour.
#include <string>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Graphic {
public:
    std::string sprite;  // asset path; empty draws a plain colour

    void SetSprite(std::string path) { sprite = std::move(path); }

    static void Describe(ClassBuilder<Image>& c);
};

}  // namespace Engine
