/*
 * Lists the water component's members under their authored names, bound directly as fields, so a
 * value set through this description reaches the member without a setter in between.
 */
#include "engine/graphics/water_surface.hpp"

#include "engine/core/describe.hpp"

namespace Engine {

BW_DESCRIBE(WaterSurface, Component) {
    d.Field("waveHeight", &WaterSurface::waveHeight)
        .Field("opacity", &WaterSurface::opacity)
        .Field("deepColour", &WaterSurface::deepColour)
        .Field("clarity", &WaterSurface::clarity)
        .Field("reachesHorizon", &WaterSurface::reachesHorizon)
        .Field("shore", &WaterSurface::shore)
        .Field("shallowColour", &WaterSurface::shallowColour)
        .Field("shallowWidth", &WaterSurface::shallowWidth);
}

} // namespace Engine
