/*
 * Takes an interstitial from request through loading and showing to closed, with Tick driving the
 * timed steps. Close only marks the event, and the next Tick delivers it to the subscribers. Each
 * showing uses up the load, so another LoadAd is needed before the next Show.
 */
#include "platform/ads/InterstitialAd.h"

#include <algorithm>

#include "platform/ads/AdService.h"

namespace Engine {

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string adUnitId) {
    std::shared_ptr<InterstitialAd> ad(new InterstitialAd(std::move(adUnitId)));
    AdService::Track(ad);
    return ad;
}

void InterstitialAd::SubscribeAdClosed(const void* owner, std::function<void()> handler) {
    _onClosed.emplace_back(owner, std::move(handler));
}

void InterstitialAd::UnsubscribeAdClosed(const void* owner) {
    std::erase_if(_onClosed, [owner](const auto& entry) { return entry.first == owner; });
}

void InterstitialAd::LoadAd(const AdRequest& request) {
    (void)request;
    if (_destroyed) return;
    // A request for an ad that is already loaded starts nothing and keeps the loaded one; a
    // request during loading restarts the wait.
    _loading = !_loaded;
    _elapsed = 0.0f;
}

void InterstitialAd::Show() {
    ++_showRequests;
    if (!IsLoaded() || _showing) return;
    _showing = true;
    ++_shows;
}

void InterstitialAd::Close() {
    if (!_showing) return;
    _showing = false;
    _loaded = false;  // an interstitial is shown once
    _closedPending = true;
}

void InterstitialAd::Destroy() {
    _destroyed = true;
    _showing = false;
    _loading = false;
    // Dropping the pending event means a close just before Destroy is never reported.
    _closedPending = false;
    _onClosed.clear();
}

void InterstitialAd::Tick(float seconds, float loadSeconds) {
    if (_destroyed) return;
    if (_loading) {
        _elapsed += seconds;
        if (_elapsed >= loadSeconds) {
            _loading = false;
            _loaded = true;
        }
    }
    if (_closedPending) {
        _closedPending = false;
        auto handlers = _onClosed;  // a handler may destroy this ad or change the list
        for (auto& [owner, handler] : handlers) handler();
    }
}

}  // namespace Engine
