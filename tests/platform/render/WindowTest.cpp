// The window without a display, and the screen and cursor state that headless runs keep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Cursor.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

namespace {

/// Sets an environment variable for the scope (or removes it) and restores it afterwards.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvVar() {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(WindowTest, NoDisplayGivesOneErrorLineThatSuggestsHeadless) {
    const EnvVar display("DISPLAY", nullptr);
    const EnvVar wayland("WAYLAND_DISPLAY", nullptr);
    // Left to itself SDL falls back to a driver that shows nothing: that counts as no display.
    // Asked for X11 it fails outright.
    for (const char* driver : {static_cast<const char*>(nullptr), "x11"}) {
        const EnvVar requested("SDL_VIDEODRIVER", driver);
        Engine::Window window;
        Engine::LogCapture capture;
        EXPECT_FALSE(window.Open({})) << (driver ? driver : "any driver");
        EXPECT_FALSE(window.IsOpen());
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_NE(capture.Errors()[0].find("--headless"), std::string::npos) << capture.Errors()[0];
        // Calls on a window that never opened do nothing.
        window.PumpEvents();
        window.Present();
        EXPECT_EQ(window.DrawableWidth(), 0);
    }
}

TEST(WindowTest, HeadlessScreenAndCursorKeepWhatWasSet) {
    Engine::Screen::SetResolution(1281, 721, false);
    EXPECT_EQ(Engine::Screen::Width(), 1281);
    EXPECT_EQ(Engine::Screen::Height(), 721);
    Engine::Screen::SetResolution(0, -3, false);
    EXPECT_EQ(Engine::Screen::Width(), 1281) << "nonsense sizes are ignored";
    Engine::Screen::SetSleepTimeout(Engine::Screen::NeverSleep);
    EXPECT_EQ(Engine::Screen::SleepTimeout(), -1);

    Engine::Cursor::SetLockState(Engine::CursorLockMode::Locked);
    Engine::Cursor::SetVisible(false);
    EXPECT_EQ(Engine::Cursor::LockState(), Engine::CursorLockMode::Locked);
    EXPECT_FALSE(Engine::Cursor::Visible());
    Engine::Cursor::SetLockState(Engine::CursorLockMode::None);
    Engine::Cursor::SetVisible(true);
    Engine::Screen::SetResolution(1280, 720, false);
}

TEST(WindowTest, DisplayModesComeOnceEachSmallestFirst) {
    EXPECT_TRUE(Engine::Screen::Resolutions().empty()) << "headless: no display, no modes";
    using R = Engine::Screen::Resolution;
    Engine::Screen::SetBackend(
        {{}, {}, [] {
             return std::vector<R>{{1920, 1080}, {1280, 720}, {1920, 1080}, {1280, 1024}};
         }});
    const auto modes = Engine::Screen::Resolutions();
    Engine::Screen::SetBackend({});
    EXPECT_EQ(modes, (std::vector<R>{{1280, 720}, {1280, 1024}, {1920, 1080}}));
}

}  // namespace
