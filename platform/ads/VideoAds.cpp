/*
 * Keeps one process-wide video state that cycles from waiting to ready to showing and back to
 * waiting. Tick moves it to ready, Show uses up the ready video, and Close starts the next wait.
 */
#include "platform/ads/VideoAds.h"

#include "platform/ads/AdService.h"

namespace Engine {
namespace {
struct State {
    bool initialized = false;
    bool testMode = false;
    bool ready = false;
    bool showing = false;
    float untilReady = 0.0f;
    int shows = 0;
    std::string gameId;
};
State& S() {
    static State state;
    return state;
}
}  // namespace

bool VideoAds::IsSupported() { return AdService::Enabled(); }
bool VideoAds::IsInitialized() { return S().initialized; }

void VideoAds::Initialize(const std::string& gameId, bool testMode) {
    State& s = S();
    // A repeated call is ignored, so the first game identifier and test mode stay.
    if (s.initialized) return;
    s.initialized = true;
    s.gameId = gameId;
    s.testMode = testMode;
    s.ready = false;
    s.untilReady = -1.0f;  // the first tick starts the count
}

bool VideoAds::IsReady(std::string_view placement) {
    (void)placement;  // one placement: the default
    return S().initialized && S().ready && !S().showing && AdService::Enabled();
}

void VideoAds::Show(std::string_view placement) {
    if (!IsReady(placement)) return;
    S().ready = false;
    S().showing = true;
    ++S().shows;
}

bool VideoAds::IsShowing() { return S().showing; }

void VideoAds::Close() {
    State& s = S();
    if (!s.showing) return;
    s.showing = false;
    // A negative value marks a wait whose length is not known yet, as only Tick receives it.
    s.untilReady = -1.0f;
}

int VideoAds::ShowCount() { return S().shows; }
const std::string& VideoAds::GameId() { return S().gameId; }
bool VideoAds::TestMode() { return S().testMode; }

void VideoAds::Tick(float seconds, float readySeconds) {
    State& s = S();
    if (!s.initialized || s.ready || s.showing) return;
    // With a delay of 4 and ticks of 0.5, the first tick sets 4 and leaves 3.5, and the eighth
    // reaches 0 and makes the video ready.
    if (s.untilReady < 0.0f) s.untilReady = readySeconds;
    s.untilReady -= seconds;
    if (s.untilReady <= 0.0f) s.ready = true;
}

void VideoAds::ResetForTests() { S() = State(); }

}  // namespace Engine
