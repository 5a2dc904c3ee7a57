#include "engine/graphics/water_surface.hpp"

#include "engine/core/describe.hpp"

namespace Engine {

BW_DESCRIBE(WaterSurface, Component) {
    d.Field("waveHeight", &WaterSurface::waveHeight)
        .Field("opacity", &WaterSurface::opacity)
        .Field("deepColor", &WaterSurface::deepColor)
        .Field("clarity", &WaterSurface::clarity)
        .Field("reachesHorizon", &WaterSurface::reachesHorizon)
        .Field("shore", &WaterSurface::shore);
}

} // namespace Engine
