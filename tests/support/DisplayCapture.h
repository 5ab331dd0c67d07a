#pragma once

// The real window and the screenshots of the display tests (run under Xvfb).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/render/RenderService.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

namespace TestSupport {

/// A fixed-size window without vsync, or null when there is no display (or no context of the
/// kind asked for).
inline std::shared_ptr<Engine::Window> OpenTestWindow(int width, int height,
                                                      Engine::GlChoice gl = Engine::GlChoice::Auto) {
    auto window = std::make_shared<Engine::Window>();
    Engine::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.vsync = false;
    settings.resizable = false;
    settings.gl = gl;
    if (!window->Open(settings)) window.reset();
    return window;
}

/// Gives `world` the test window and a renderer drawing into it; returns the renderer, which
/// the world owns.
inline Engine::RenderService* AddWindowRenderer(Engine::World& world, std::shared_ptr<Engine::Window> window,
                                                Engine::RenderService::Settings settings = {}) {
    world.AddService(std::make_unique<Engine::WindowService>(window));
    auto owned = std::make_unique<Engine::RenderService>(std::move(window), settings);
    Engine::RenderService* service = owned.get();
    world.AddService(std::move(owned));
    return service;
}

/// The last drawn frame, read back through a PNG file of this process (suites run at once from
/// other checkouts keep off each other's files). With `picture` and HARNVIK_SCREENSHOT_DIR set,
/// the frame is also kept there as <picture>.png (the README's pictures). Null when the frame
/// could not be written or read.
inline std::shared_ptr<Engine::Texture> CaptureFrame(const std::string& name, bool picture = false) {
    const std::string temp = testing::TempDir() + "/" + name + "-" + std::to_string(getpid()) + ".png";
    if (!Engine::SaveScreenshot(temp)) return nullptr;
    if (const char* dir = std::getenv("HARNVIK_SCREENSHOT_DIR"); picture && dir) {
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(temp, std::string(dir) + "/" + name + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    auto image = Engine::Texture::LoadFile(temp);
    std::filesystem::remove(temp);
    return image;
}

}  // namespace TestSupport
