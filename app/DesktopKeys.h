#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/core/World.h"

namespace Engine {
class Node;
class Text;
}  // namespace Engine

namespace Harnvik {

/// The desktop's own keys, in every scene: F3 shows or hides the frame-time overlay (frames per
/// second now, the 1% low, a graph of the last frames), F11 and Alt+Enter toggle full screen, F12
/// writes a screenshot PNG into `screenshotFolder`. The overlay's nodes are made at the first F3,
/// so a run that never shows it keeps its scenes as they were.
class DesktopKeys : public Engine::EngineService {
public:
    DesktopKeys(Engine::World& world, std::string screenshotFolder);

    void EndFrame() override;

    /// True while the overlay shows.
    bool OverlayShown() const;
    /// The overlay's text ("60 fps  16.7 ms  1% low 55 fps"), empty before the first F3.
    std::string OverlayText() const;

    /// The user's pictures folder: $XDG_PICTURES_DIR, else the one in
    /// $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config/user-dirs.dirs), else ~/Pictures when it
    /// exists; empty when there is none.
    static std::string PicturesFolder();
    /// A new file name in `folder`: "harnvik-<yyyymmdd-hhmmss>.png", with "-N" when taken.
    static std::string ScreenshotPath(const std::string& folder, std::time_t now);

    /// Frames per second of the slowest 1% of `frameMs` (the 99th percentile's frame time).
    template <std::size_t N>
    static double OnePercentLowFps(const std::array<float, N>& frameMs, std::size_t count);

private:
    void BuildOverlay();
    void UpdateOverlay(double frameMs);

    static constexpr std::size_t kHistory = 600;
    static constexpr int kBars = 90;
    Engine::World& _world;
    std::string _screenshotFolder;
    Engine::Node* _overlay = nullptr;
    Engine::Text* _text = nullptr;
    std::array<Engine::Node*, kBars> _bars{};
    std::array<float, kHistory> _frameMs{};
    std::size_t _count = 0;
    std::size_t _next = 0;
    std::chrono::steady_clock::time_point _last{};
    double _shownMs = 0.0;
    double _sinceText = 1.0;
};

}  // namespace Harnvik
