/*
 * Holds the process's current graphics device in a function-local static, created on first use and
 * never null.
 */
#include "engine/graphics/graphics_device.hpp"

#include "engine/graphics/headless_graphics_device.hpp"

namespace Engine {
namespace {

std::shared_ptr<GraphicsDevice>& CurrentSlot() {
    static std::shared_ptr<GraphicsDevice> device = std::make_shared<HeadlessGraphicsDevice>();
    return device;
}

} // namespace

std::shared_ptr<GraphicsDevice> GraphicsDevice::Current() {
    return CurrentSlot();
}

void GraphicsDevice::SetCurrent(std::shared_ptr<GraphicsDevice> device) {
    // Null installs a new headless device, whose records start empty, not the earlier one.
    CurrentSlot() = device ? std::move(device) : std::make_shared<HeadlessGraphicsDevice>();
}

} // namespace Engine
