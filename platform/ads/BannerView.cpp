/*
 * Keeps a banner's load state apart from its shown state, so Show may come before or after
 * loading; Tick completes the load and then calls the handler.
 */
#include "platform/ads/BannerView.h"

#include "platform/ads/AdService.h"

namespace Engine {

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
    (void)size;  // one size only: the network's standard banner
    std::shared_ptr<BannerView> banner(new BannerView(std::move(adUnitId), position));
    AdService::Track(banner);
    return banner;
}

void BannerView::LoadAd(const AdRequest& request) {
    _request = request;
    // A banner that is already loaded stays visible during a new request, while the wait restarts
    // from zero.
    _loading = true;
    _elapsed = 0.0f;
}

void BannerView::Tick(float seconds, float loadSeconds) {
    if (!_loading) return;
    _elapsed += seconds;
    if (_elapsed < loadSeconds) return;
    _loading = false;
    _loaded = true;
    if (_onAdLoaded) {
        auto handler = _onAdLoaded;  // the handler may replace itself
        handler();
    }
}

}  // namespace Engine
