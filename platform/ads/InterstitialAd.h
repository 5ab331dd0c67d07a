#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/AdRequest.h"

namespace Engine {

/// A full-screen ad of the ad network: requested, loaded after the network's delay, shown over
/// everything until the player closes it. Closed handlers run in the frame loop (the ad
/// service's frame) after the close, never inside the close itself. Main thread only.
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    static std::shared_ptr<InterstitialAd> Create(std::string adUnitId);

    /// Subscribes a handler to the ad-closed event under an owner key (one per owner: a second
    /// subscription of the same owner adds a second call, as events do).
    void SubscribeAdClosed(const void* owner, std::function<void()> handler);
    /// Removes every handler of that owner; nothing happens if it has none.
    void UnsubscribeAdClosed(const void* owner);
    std::size_t AdClosedSubscriptions() const { return _onClosed.size(); }

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return _loaded && !_destroyed; }
    /// Shows the loaded ad full screen; a second Show while showing, or one before it loaded, does
    /// nothing.
    void Show();
    bool IsShowing() const { return _showing; }
    /// The player closed it (the card's button): it hides and the closed handlers run next frame.
    void Close();
    /// Releases it: it never loads, shows or calls anyone again.
    void Destroy();
    bool IsDestroyed() const { return _destroyed; }
    /// Times it was shown.
    int ShowCount() const { return _shows; }
    /// Calls of Show, also those that did nothing (diagnostics: who asked how often).
    int ShowRequests() const { return _showRequests; }
    const std::string& AdUnitId() const { return _adUnitId; }

    /// The ad service's frame: advances the load and runs pending closed handlers.
    void Tick(float seconds, float loadSeconds);

private:
    explicit InterstitialAd(std::string adUnitId) : _adUnitId(std::move(adUnitId)) {}

    std::string _adUnitId;
    std::vector<std::pair<const void*, std::function<void()>>> _onClosed;
    bool _loading = false;
    bool _loaded = false;
    bool _showing = false;
    bool _closedPending = false;
    bool _destroyed = false;
    int _shows = 0;
    int _showRequests = 0;
    float _elapsed = 0.0f;
};

}  // namespace Engine
