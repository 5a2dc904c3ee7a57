/*
 * Registers the water component and its two fields with the engine's description system.
 */
#include "render/water_surface.hpp"

#include "engine/core/describe.hpp"

BW_DESCRIBE_NAMED(Render::WaterSurface, Engine::Component, "WaterSurface") {
    d.Field("waveHeight", &Render::WaterSurface::waveHeight).Field("opacity", &Render::WaterSurface::opacity);
}
