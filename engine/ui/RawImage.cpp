#include "engine/ui/RawImage.h"

#include "engine/core/Reflect.h"

namespace Engine {

void RawImage::Describe(ClassBuilder<RawImage>& c) {
    c.Field("texture", &RawImage::texture);
    c.Field("color", &RawImage::color);
    c.Field("raycastTarget", &RawImage::raycastTarget);
    c.Method("MarkForRedraw", &RawImage::MarkForRedraw);
}

}  // namespace Engine
