#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdRequest.h"

namespace Engine {

/// Banner sizes of the ad network.
enum class AdSize { Banner };
/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom };

/// A banner of the ad network. It loads after a request and shows while it is loaded and shown;
/// the ad-loaded handler runs in the frame loop (the ad service's frame), never inside a call
/// of the caller's. Main thread only.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    /// Creates a banner for an ad unit identifier, not yet loaded or shown.
    static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, AdPosition position);

    /// The handler run once each time a requested banner has loaded (replaces an earlier one).
    void SetOnAdLoaded(std::function<void()> handler) { _onAdLoaded = std::move(handler); }
    /// Requests a banner; it loads after the network's delay (never when ads are switched off).
    void LoadAd(const AdRequest& request);
    void Show() { _shown = true; }
    void Hide() { _shown = false; }

    bool IsLoaded() const { return _loaded; }
    bool IsShown() const { return _shown; }
    /// Drawn: loaded and shown.
    bool IsVisible() const { return _loaded && _shown; }
    const std::string& AdUnitId() const { return _adUnitId; }
    AdPosition Position() const { return _position; }
    const AdRequest& LastRequest() const { return _request; }

    /// The ad service's frame: advances the load and runs the handler once loaded.
    void Tick(float seconds, float loadSeconds);

private:
    BannerView(std::string adUnitId, AdPosition position)
        : _adUnitId(std::move(adUnitId)), _position(position) {}

    std::string _adUnitId;
    AdPosition _position;
    AdRequest _request;
    std::function<void()> _onAdLoaded;
    bool _loading = false;
    bool _loaded = false;
    bool _shown = false;
    float _elapsed = 0.0f;
};

}  // namespace Engine
