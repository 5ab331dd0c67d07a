#pragma once

#include <functional>
#include <vector>

namespace Engine {

/// The screen the game draws to: the window's drawable area, or in a headless run a virtual
/// size (1280 x 720 unless --resolution says otherwise) that cameras and UI layout use alike.
class Screen {
public:
    /// A size in pixels.
    struct Resolution {
        int width = 0;
        int height = 0;
        bool operator==(const Resolution&) const = default;
    };

    /// Sleep timeout value meaning "never let the display sleep".
    static constexpr int NeverSleep = -1;

    /// Width in pixels.
    static int Width();
    /// Height in pixels.
    static int Height();
    /// Asks for a size and mode. With a window the window changes (full screen takes the
    /// desktop's size); headless the virtual size changes at once. Sizes below 1 are ignored.
    static void SetResolution(int width, int height, bool fullscreen);
    /// True while the window covers the screen (headless: what was last asked for).
    static bool FullScreen();
    /// SetResolution with the current size.
    static void SetFullScreen(bool fullscreen);
    /// The full-screen modes of the window's display, each size once, smallest first; empty
    /// headless.
    static std::vector<Resolution> Resolutions();
    /// Seconds of inactivity before the display may sleep; NeverSleep (-1) keeps it awake.
    static int SleepTimeout();
    static void SetSleepTimeout(int seconds);

    /// Pixels along each edge that a notch, a rounded corner or a system bar may cover; the UI
    /// keeps its canvases inside the rest (the safe area). All zero on desktops.
    struct Insets {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    static Insets SafeAreaInsets();
    /// Set by the platform layer where the system reports them, or by --safe-area to try a
    /// phone's layout on a desktop. Negative values count as 0.
    static void SetSafeAreaInsets(Insets insets);

    // ---- for the window (engine-internal) ----
    /// The window reports its current drawable size and mode here.
    static void ReportSize(int width, int height, bool fullscreen);
    /// Hooks through which the requests above reach a window; empty hooks mean headless.
    struct Backend {
        std::function<void(int width, int height, bool fullscreen)> setResolution;
        std::function<void(int seconds)> setSleepTimeout;
        std::function<std::vector<Resolution>()> resolutions;
    };
    static void SetBackend(Backend backend);
};

}  // namespace Engine
