#include "engine/ui/Image.h"

#include "engine/core/Reflect.h"

namespace Engine {

void Image::Describe(ClassBuilder<Image>& c) {
    c.Field("color", &Image::color);
    c.Field("sprite", &Image::sprite);
    c.Field("raycastTarget", &Image::raycastTarget);
}

}  // namespace Engine
