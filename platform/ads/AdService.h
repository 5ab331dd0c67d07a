#pragma once

#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Engine {

class BannerView;
class InterstitialAd;
class Node;

/// Our own stand-in for a mobile ad network: banners, interstitials and video ads that load
/// after short delays of real (unscaled) time and are drawn by our UI as plain "advertisement"
/// cards on a canvas above every scene. Its frame runs the network's callbacks (banner loaded,
/// interstitial closed) on the main thread, in BeginFrame after the UI routed this frame's
/// pointers. Without this service, or with it switched off, no ad ever loads and no video is
/// ever ready, which is how tests and `--no-ads` runs see the network.
class AdService : public EngineService {
public:
    struct Settings {
        bool enabled = true;
        /// Seconds from a request to a loaded banner or interstitial.
        float bannerLoadSeconds = 0.5f;
        float interstitialLoadSeconds = 1.5f;
        /// Seconds from initialisation, or from the last video closed, to the next ready video.
        float videoReadySeconds = 4.0f;
    };

    AdService(World& world, Settings settings);
    ~AdService() override;

    void BeginFrame() override;
    void NodeRemoved(Node& node) override;

    /// True while an enabled service exists.
    static bool Enabled();
    /// Ads register here when created, so the service can load and draw them.
    static void Track(const std::shared_ptr<BannerView>& banner);
    static void Track(const std::shared_ptr<InterstitialAd>& ad);

    /// The full-screen card (interstitial or video), while it shows: its close button's node.
    Node* CloseButton() const;
    /// The service of the current world, or nullptr.
    static AdService* Get();

private:
    void Refresh();
    void BuildOverlay();
    void CloseFullScreen();

    World& _world;
    Settings _settings;
    Ref<Node> _overlay;
    Ref<Node> _banner;
    Ref<Node> _bannerText;
    Ref<Node> _card;
    Ref<Node> _cardTitle;
    Ref<Node> _close;
    bool _cursorWasLocked = false;
};

}  // namespace Engine
