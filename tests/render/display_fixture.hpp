/*
 * Gives rendering tests a real window and GL device to draw with, and reads the drawn pixels back.
 * SetUp opens the window before it makes the device, and TearDown shuts the device down while the
 * window still exists. Read uses the window, so it works only between the two.
 */
#pragma once

#include "engine/graphics/graphics_device.hpp"
#include "render/gl_graphics_device.hpp"
#include "render/screenshot.hpp"
#include "render/sdl_window.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace Render::Testing {

/// A hidden window with its graphics device made current; skips the test when no display can be
/// opened here.
class DisplayTest : public ::testing::Test {
protected:
    static constexpr glm::ivec2 size{160, 240};

    void SetUp() override {
        WindowSettings settings;
        settings.size = size;
        settings.hidden = true;
        settings.vsync = false;
        settings.resizable = false;
        try {
            window = std::make_unique<SdlWindow>(settings);
        } catch (const WindowError& error) {
            // The skip returns from SetUp with `device` still null. GoogleTest runs TearDown even
            // so, which is why TearDown tests the pointer before Shutdown.
            GTEST_SKIP() << "no display to draw on (" << error.what()
                         << "); these tests run under xvfb-run when it is installed";
        }
        device = std::make_shared<GlGraphicsDevice>();
        Engine::GraphicsDevice::SetCurrent(device);
    }

    void TearDown() override {
        if (device) {
            device->Shutdown();
        }
        Engine::GraphicsDevice::SetCurrent(nullptr);
        window.reset();
    }

    Screenshot Read() const { return ReadFramebuffer(window->DrawableSize()); }

    std::unique_ptr<SdlWindow> window;
    std::shared_ptr<GlGraphicsDevice> device;
};

} // namespace Render::Testing
