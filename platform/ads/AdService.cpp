/*
 * Runs the ad network once a frame: BeginFrame advances the load timers of tracked ads and of the
 * video, then Refresh makes the overlay match what is visible or showing. Ads are found through a
 * process-wide registry rather than through the world. The overlay is built when first needed,
 * then kept and switched on and off. The close button only changes the state of the ads; the card
 * follows at the next Refresh.
 */
#include "platform/ads/AdService.h"

#include <algorithm>
#include <string>

#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/VideoAds.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/render/Cursor.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Engine {
namespace {

// Shared by the static functions and the current service. The weak pointers mean that tracking
// never keeps an ad alive, so its creator must hold it. The lists outlast a service: ads tracked
// before one exists, or under an earlier one, are picked up by the next.
struct Network {
    AdService* service = nullptr;
    bool enabled = false;
    std::vector<std::weak_ptr<BannerView>> banners;
    std::vector<std::weak_ptr<InterstitialAd>> interstitials;
};
Network& Net() {
    static Network network;
    return network;
}

// Removes expired entries, then returns strong references in tracking order. Callers loop over
// this copy, so a handler that creates an ad, and so grows the list, cannot invalidate the loop,
// and an ad released by its own handler lives until the loop ends.
template <class T>
std::vector<std::shared_ptr<T>> Live(std::vector<std::weak_ptr<T>>& list) {
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
    std::vector<std::shared_ptr<T>> out;
    for (auto& w : list)
        if (auto p = w.lock()) out.push_back(std::move(p));
    return out;
}

RectTransform* Place(Node* node, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size) {
    auto* r = node->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}

// The text is not a raycast target, so a label lying over the close button does not take the
// pointer from it.
Node* Label(World& world, Node* parent, const char* name, const std::string& text, int size, Vector2 position,
            Vector2 box) {
    Node* node = world.CreateNode(name, parent);
    Place(node, {0.5f, 0.5f}, {0.5f, 0.5f}, position, box);
    auto* t = node->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return node;
}

}  // namespace

AdService::AdService(World& world, Settings settings) : _world(world), _settings(settings) {
    // The newest service takes over the registry, even while an older one still exists.
    Net().service = this;
    Net().enabled = settings.enabled;
}

AdService::~AdService() {
    // If a newer service has already registered itself, destroying the older one must leave that
    // registration alone.
    if (Net().service == this) {
        Net().service = nullptr;
        Net().enabled = false;
    }
}

bool AdService::Enabled() { return Net().service != nullptr && Net().enabled; }
AdService* AdService::Get() { return Net().service; }

void AdService::Track(const std::shared_ptr<BannerView>& banner) { Net().banners.push_back(banner); }
void AdService::Track(const std::shared_ptr<InterstitialAd>& ad) { Net().interstitials.push_back(ad); }

void AdService::BeginFrame() {
    // With ads switched off the timers stand still and the overlay is never built.
    if (!_settings.enabled) return;
    const float dt = Time::UnscaledDeltaTime();
    for (auto& banner : Live(Net().banners)) banner->Tick(dt, _settings.bannerLoadSeconds);
    for (auto& ad : Live(Net().interstitials)) ad->Tick(dt, _settings.interstitialLoadSeconds);
    VideoAds::Tick(dt, _settings.videoReadySeconds);
    // Comes after the ticks, so a banner that loads in this frame, or an ad shown by a handler, is
    // drawn without waiting another frame.
    Refresh();
}

void AdService::NodeRemoved(Node& node) {
    // Forgetting the root is enough: the next Refresh that has something to draw builds a new
    // overlay and overwrites the references to its children.
    if (_overlay.Get() == &node) _overlay.Reset();
}

Node* AdService::CloseButton() const {
    return _card && _card->ActiveInHierarchy() && _close ? _close.Get() : nullptr;
}

void AdService::Refresh() {
    std::shared_ptr<BannerView> banner;
    // When several banners are visible the one tracked last wins, as there is a single banner
    // node. Interstitials are chosen the same way.
    for (auto& b : Live(Net().banners))
        if (b->IsVisible()) banner = b;
    std::shared_ptr<InterstitialAd> interstitial;
    for (auto& ad : Live(Net().interstitials))
        if (ad->IsShowing()) interstitial = ad;
    const bool video = VideoAds::IsShowing();
    // Leaves early only while no overlay exists. Once built, it must still be updated when nothing
    // shows, or the last banner or card would stay on screen.
    if (!banner && !interstitial && !video && !_overlay) return;
    if (!_overlay) BuildOverlay();

    _banner->SetActive(banner != nullptr);
    if (banner) _bannerText->GetComponent<Text>()->text = "Advertisement  |  banner " + banner->AdUnitId();
    const bool fullScreen = interstitial != nullptr || video;
    // A full-screen ad takes the pointer: a cursor the game locks (also one locked while the
    // card shows, by a scene that starts under it) is freed so the player can reach Close, and
    // locked again when the card goes.
    if (fullScreen) {
        if (Cursor::LockState() != CursorLockMode::None) {
            _cursorWasLocked = true;
            Cursor::SetLockState(CursorLockMode::None);
        }
        Cursor::SetVisible(true);
    } else if (_card->ActiveSelf() && _cursorWasLocked) {
        // The card's own active flag still holds last frame's state here, so this branch runs
        // once, on the frame the card goes. Moving the SetActive call below ahead of this test
        // would stop the cursor from being locked again.
        Cursor::SetLockState(CursorLockMode::Locked);
        Cursor::SetVisible(false);
        _cursorWasLocked = false;
    }
    _card->SetActive(fullScreen);
    if (video)
        _cardTitle->GetComponent<Text>()->text =
            VideoAds::TestMode() ? "Video advertisement (test)" : "Video advertisement";
    else if (interstitial)
        _cardTitle->GetComponent<Text>()->text = "Advertisement";
}

void AdService::CloseFullScreen() {
    // Closes the video and every showing interstitial together, since they share one card.
    // Interstitial handlers do not run inside this click; they wait for the ad's next Tick.
    if (VideoAds::IsShowing()) VideoAds::Close();
    for (auto& ad : Live(Net().interstitials))
        if (ad->IsShowing()) ad->Close();
}

void AdService::BuildOverlay() {
    Node* root = _world.CreateNode("AdOverlay");
    // The overlay has to survive scene changes, because an ad can still be showing across one.
    _world.DontDestroyOnLoad(root);
    root->AddComponent<Canvas>()->sortOrder = 100;
    root->AddComponent<CanvasScaler>();
    _overlay = root;

    Node* banner = _world.CreateNode("AdBanner", root);
    Place(banner, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -40.0f}, {480.0f, 75.0f});
    banner->AddComponent<Image>()->color = Color{0.93f, 0.93f, 0.9f, 1.0f};
    _bannerText = Label(_world, banner, "Text", "Advertisement", 18, {0, 0}, {470, 70});
    _bannerText->GetComponent<Text>()->color = Color{0.2f, 0.2f, 0.22f, 1.0f};
    _banner = banner;

    Node* card = _world.CreateNode("AdCard", root);
    // Anchors at opposite corners with zero extra size stretch the card over its whole parent.
    Place(card, {0, 0}, {1, 1}, {0, 0}, {0, 0})->anchorToScreen = true;  // under a notch too
    card->AddComponent<Image>()->color = Color{0.02f, 0.02f, 0.03f, 0.94f};
    Node* panel = _world.CreateNode("Panel", card);
    Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 420});
    panel->AddComponent<Image>()->color = Color{0.93f, 0.93f, 0.9f, 1.0f};
    _cardTitle = Label(_world, panel, "Title", "Advertisement", 44, {0, 120}, {700, 70});
    _cardTitle->GetComponent<Text>()->color = Color{0.15f, 0.15f, 0.17f, 1.0f};
    Node* body =
        Label(_world, panel, "Body", "This space is kept for an advertisement.", 24, {0, 30}, {680, 60});
    body->GetComponent<Text>()->color = Color{0.3f, 0.3f, 0.33f, 1.0f};
    Node* close = _world.CreateNode("AdClose", panel);
    Place(close, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -120}, {220, 64});
    close->AddComponent<Image>()->color = Color{0.2f, 0.27f, 0.33f, 1.0f};
    // The listener captures this service, so the button may be clicked only while the service
    // lives.
    close->AddComponent<Button>()->AddOnClickListener([this] { CloseFullScreen(); });
    Label(_world, close, "Label", "Close", 28, {0, 0}, {220, 64});
    _close = close;
    _card = card;
}

}  // namespace Engine
