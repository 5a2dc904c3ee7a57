/*
 * Describes an image's sprite, tint, hit testing and corner radius under fixed field names.
 */
#include "engine/ui/image.hpp"

#include "engine/core/describe.hpp"

namespace Engine {

BW_DESCRIBE(Image, Component) {
    d.Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("hitTestable", &Image::hitTestable)
        .Field("cornerRadius", &Image::cornerRadius);
}

} // namespace Engine
