/*
 * Times frames, shows them as an on-screen graph, and acts on the F3, F11, Alt+Enter and F12 keys.
 * EndFrame drives it: each call stores the time since the previous one in a ring of frame times,
 * then looks at the keys. The ring fills whether or not the overlay is up, so the graph has a past
 * to show at the first F3. BuildOverlay must run before UpdateOverlay, which writes through the
 * node pointers it stores. The static helpers choose the folder and file name for pictures and
 * work out the 1% low.
 */
#include "app/DesktopKeys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/render/RenderService.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Harnvik {
namespace {
namespace fs = std::filesystem;
using Engine::Input;
using Engine::KeyCode;

// One point serves as both anchors, so `size` is the whole size. The default pivot is the top left
// corner, which makes a negative y in `position` a step down from a top anchor.
Engine::RectTransform* Place(Engine::Node* node, Engine::Vector2 anchor, Engine::Vector2 position,
                             Engine::Vector2 size, Engine::Vector2 pivot = {0.0f, 1.0f}) {
    auto* r = node->AddComponent<Engine::RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    r->pivot = pivot;
    return r;
}

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "";
}
}  // namespace

template <std::size_t N>
double DesktopKeys::OnePercentLowFps(const std::array<float, N>& frameMs, std::size_t count) {
    // Until the ring is full only its first `count` entries are real; the zeros after them would
    // pull the result down.
    count = std::min(count, N);
    if (count == 0) return 0.0;
    std::vector<float> sorted(frameMs.begin(), frameMs.begin() + static_cast<std::ptrdiff_t>(count));
    // With 600 frames this is index 594, leaving five slower ones; with 50 it is 49, the slowest.
    const std::size_t at = std::min(count - 1, count * 99 / 100);
    // Only the element at `at` has to be in its sorted place, so a full sort is not needed. It
    // works on a copy because the graph relies on the ring's order.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
    const float ms = sorted[at];
    return ms > 0.0f ? 1000.0 / ms : 0.0;
}
// The template's body is in this source file, so other files can link only to the sizes
// instantiated here. 600 is kHistory; change both together.
template double DesktopKeys::OnePercentLowFps(const std::array<float, 600>&, std::size_t);

DesktopKeys::DesktopKeys(Engine::World& world, std::string screenshotFolder)
    : _world(world), _screenshotFolder(std::move(screenshotFolder)) {}

std::string DesktopKeys::PicturesFolder() {
    const char* xdg = std::getenv("XDG_PICTURES_DIR");
    if (xdg && fs::path(xdg).is_absolute()) return xdg;
    const std::string home = HomeDir();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path dirs =
        (config && fs::path(config).is_absolute() ? fs::path(config) : fs::path(home) / ".config") /
        "user-dirs.dirs";
    std::ifstream in(dirs);
    for (std::string line; std::getline(in, line);) {
        // XDG_PICTURES_DIR="$HOME/Pictures"
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The key test comes first: an empty line fails it, so back() is never called on one.
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With HOME=/home/user, "$HOME/Pictures" becomes "/home/user/Pictures"; 5 is the length of
        // "$HOME".
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (fs::path(value).is_absolute()) return value;
    }
    std::error_code ec;
    if (!home.empty() && fs::is_directory(fs::path(home) / "Pictures", ec)) return home + "/Pictures";
    return {};
}

std::string DesktopKeys::ScreenshotPath(const std::string& folder, std::time_t now) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = folder + "/harnvik-" + stamp;
    std::string path = base + ".png";
    std::error_code ec;
    // The stamp counts whole seconds, so a second picture within one gets "-2", the next "-3". If
    // exists() fails it returns false, which ends the search.
    for (int n = 2; fs::exists(path, ec); ++n) path = base + "-" + std::to_string(n) + ".png";
    return path;
}

bool DesktopKeys::OverlayShown() const { return _overlay && _overlay->ActiveSelf(); }

std::string DesktopKeys::OverlayText() const { return _text ? _text->text : std::string(); }

void DesktopKeys::BuildOverlay() {
    _overlay = _world.CreateNode("FrameTimeOverlay");
    // The overlay has to outlive scene changes, since _overlay, _text and _bars keep plain
    // pointers to its nodes.
    _world.DontDestroyOnLoad(_overlay);
    _overlay->AddComponent<Engine::Canvas>()->sortOrder = 200;
    Engine::Node* back = _world.CreateNode("Back", _overlay);
    // The height adds up to 104: a 4 px gap, 24 of text, 70 for the tallest bar and 6 below. The
    // width is 90 bars at 3 px plus 6 on either side.
    Place(back, {0.0f, 1.0f}, {8.0f, -44.0f}, {static_cast<float>(kBars * 3 + 12), 104.0f});
    auto* shade = back->AddComponent<Engine::Image>();
    shade->color = Engine::Color{0.0f, 0.0f, 0.0f, 0.6f};
    shade->raycastTarget = false;
    Engine::Node* label = _world.CreateNode("Text", back);
    Place(label, {0.0f, 1.0f}, {6.0f, -4.0f}, {static_cast<float>(kBars * 3), 24.0f});
    _text = label->AddComponent<Engine::Text>();
    _text->fontSize = 16;
    _text->alignment = Engine::TextAnchor::MiddleLeft;
    _text->raycastTarget = false;
    for (int i = 0; i < kBars; ++i) {
        Engine::Node* bar = _world.CreateNode("Bar", back);
        // The pivot at the bottom left lets a bar grow upwards when only its height changes.
        Place(bar, {0.0f, 0.0f}, {6.0f + static_cast<float>(i) * 3.0f, 6.0f}, {2.0f, 1.0f}, {0.0f, 0.0f});
        auto* image = bar->AddComponent<Engine::Image>();
        image->raycastTarget = false;
        _bars[static_cast<std::size_t>(i)] = bar;
    }
}

void DesktopKeys::UpdateOverlay(double frameMs) {
    // A running average steadies the figures: at 16 ms shown, one 26 ms frame moves it to 17. The
    // first frame is taken whole.
    _shownMs = _shownMs <= 0.0 ? frameMs : _shownMs * 0.9 + frameMs * 0.1;
    _sinceText += frameMs / 1000.0;
    // The figures change four times a second so they can be read; the graph every frame.
    if (_sinceText >= 0.25) {
        _sinceText = 0.0;
        char line[96];
        std::snprintf(line, sizeof line, "%.0f fps  %.1f ms  1%% low %.0f fps",
                      _shownMs > 0 ? 1000.0 / _shownMs : 0.0, _shownMs, OnePercentLowFps(_frameMs, _count));
        _text->text = line;
    }
    // Bars: 16.7 ms is 25 px, capped at 70; green within 60 fps, amber to 30, red beyond.
    for (int i = 0; i < kBars; ++i) {
        const std::size_t back = static_cast<std::size_t>(kBars - i);
        const bool have = back <= _count;
        // Bar 0 is 90 frames back and the last bar is the newest. kHistory is added before
        // subtracting because the indices are unsigned: _next 5 and back 10 give 595.
        const float ms = have ? _frameMs[(_next + kHistory - back) % kHistory] : 0.0f;
        auto* r = _bars[static_cast<std::size_t>(i)]->GetComponent<Engine::RectTransform>();
        r->sizeDelta = {2.0f, std::clamp(ms * 1.5f, have ? 1.0f : 0.0f, 70.0f)};
        _bars[static_cast<std::size_t>(i)]->GetComponent<Engine::Image>()->color =
            ms <= 17.0f ? Engine::Color{0.3f, 0.85f, 0.35f, 1.0f}
                        : (ms <= 34.0f ? Engine::Color{0.95f, 0.7f, 0.2f, 1.0f}
                                       : Engine::Color{0.9f, 0.25f, 0.2f, 1.0f});
    }
}

void DesktopKeys::EndFrame() {
    const auto now = std::chrono::steady_clock::now();
    // A default time point means no earlier frame, so the first call only sets the start.
    if (_last != std::chrono::steady_clock::time_point{}) {
        const double ms = std::chrono::duration<double, std::milli>(now - _last).count();
        _frameMs[_next] = static_cast<float>(ms);
        _next = (_next + 1) % kHistory;
        _count = std::min(_count + 1, kHistory);
        if (OverlayShown()) UpdateOverlay(ms);
    }
    _last = now;

    if (Input::GetKeyDown(KeyCode::F3)) {
        if (!_overlay) {
            BuildOverlay();
            // Anything from 0.25 up makes the next update write the text, so the overlay never
            // appears with an empty label.
            _sinceText = 1.0;
            UpdateOverlay(_count ? _frameMs[(_next + kHistory - 1) % kHistory] : 0.0);
        } else {
            _overlay->SetActive(!_overlay->ActiveSelf());
        }
    }
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    if (Input::GetKeyDown(KeyCode::F11) || (alt && Input::GetKeyDown(KeyCode::Return)))
        Engine::Screen::SetFullScreen(!Engine::Screen::FullScreen());
    if (Input::GetKeyDown(KeyCode::F12)) {
        auto* render = _world.GetService<Engine::RenderService>();
        std::error_code ec;
        fs::create_directories(_screenshotFolder, ec);
        const std::string path = ScreenshotPath(_screenshotFolder, std::time(nullptr));
        // The renderer names the file it wrote, or says in one line why it could not (headless).
        if (render) render->SaveScreenshot(path);
    }
}

}  // namespace Harnvik
