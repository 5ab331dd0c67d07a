/*
 * Keeps the screen's size, mode, sleep timeout and safe insets in one shared state, and passes
 * requests on to a backend when one is set. With a resize hook the stored size changes only once
 * the window calls ReportSize; without one, SetResolution calls ReportSize itself.
 */
#include "platform/render/Screen.h"

#include <algorithm>
#include <tuple>

namespace Engine {
namespace {
struct State {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    int sleepTimeout = Screen::NeverSleep;
    Screen::Insets safeInsets;
    Screen::Backend backend;
};
State& S() {
    static State state;
    return state;
}
}  // namespace

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
bool Screen::FullScreen() { return S().fullscreen; }
int Screen::SleepTimeout() { return S().sleepTimeout; }

void Screen::SetResolution(int width, int height, bool fullscreen) {
    if (width < 1 || height < 1) return;
    if (S().backend.setResolution) {
        S().backend.setResolution(width, height, fullscreen);
    } else {
        ReportSize(width, height, fullscreen);
    }
}

std::vector<Screen::Resolution> Screen::Resolutions() {
    std::vector<Resolution> out =
        S().backend.resolutions ? S().backend.resolutions() : std::vector<Resolution>{};
    auto less = [](const Resolution& a, const Resolution& b) {
        return std::tie(a.width, a.height) < std::tie(b.width, b.height);
    };
    // Sorting by width, then height puts equal sizes side by side, which std::unique needs:
    // 1920x1080, 1280x720, 1920x1080 becomes 1280x720, 1920x1080.
    std::sort(out.begin(), out.end(), less);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Screen::SetFullScreen(bool fullscreen) { SetResolution(S().width, S().height, fullscreen); }

void Screen::SetSleepTimeout(int seconds) {
    // Stored even with no hook, so a window opened later can read it back and apply it.
    S().sleepTimeout = seconds;
    if (S().backend.setSleepTimeout) S().backend.setSleepTimeout(seconds);
}

void Screen::ReportSize(int width, int height, bool fullscreen) {
    // Each side is checked alone: a report of 0 x 600 keeps the old width and takes the new
    // height.
    if (width >= 1) S().width = width;
    if (height >= 1) S().height = height;
    S().fullscreen = fullscreen;
}

Screen::Insets Screen::SafeAreaInsets() { return S().safeInsets; }

void Screen::SetSafeAreaInsets(Insets insets) {
    auto positive = [](int v) { return v > 0 ? v : 0; };
    S().safeInsets = {positive(insets.left), positive(insets.top), positive(insets.right),
                      positive(insets.bottom)};
}

void Screen::SetBackend(Backend backend) { S().backend = std::move(backend); }

}  // namespace Engine
