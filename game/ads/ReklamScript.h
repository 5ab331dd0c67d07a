#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Task.h"

namespace Engine {
class BannerView;
class InterstitialAd;
}  // namespace Engine

/// The one place that talks to advertising: a banner at the top of the screen and a full-screen
/// interstitial kept ready through the ad network, and video ads through the video-ad service.
/// The first one created becomes the instance and survives every scene change; a later copy
/// destroys its own node. The static entry points work on the instance and do nothing without one.
class ReklamScript : public Engine::Component {
public:
    /// Account settings of the studio, set in content.
    std::string androidGameId;
    std::string iosGameId;
    bool testModeVidraAds = false;
    std::string bannerID;
    std::string interstitialID;

    std::shared_ptr<Engine::BannerView> bannerReklam;
    std::shared_ptr<Engine::InterstitialAd> interstitialReklam;

    static void Reflect(Engine::TypeBuilder<ReklamScript>& t);

    /// The live instance, or nullptr.
    static ReklamScript* instance();

    /// Shows the banner, requesting one first when there is none.
    static void BannerGoster();
    /// Hides the banner if there is one.
    static void BannerGizle();
    /// A video ad when one is ready for the default placement, else the interstitial path.
    static void ShowVidraAd();
    /// A video ad when one is ready, else nothing.
    static void ShowVidraAd2();
    /// Makes sure an interstitial is requested and (re)starts the one wait task that shows it.
    static void InsterstitialGoster2();
    /// A button's way to an ad: a video when an interstitial exists, else a request; then the
    /// wait task.
    static void InsterstitialGoster();

    /// Requests a banner (replacing the one held, which is not destroyed).
    void BannerReklamAl();
    /// Destroys the held interstitial and requests a fresh one, subscribed once to its close.
    void InterstitialReklamAl();
    /// The network loaded the banner: show it.
    void BannerReklam_AdLoaded();
    /// The interstitial was closed: request the next one at once.
    void InterstitialDelegate();

    /// Entry-point calls since program start, for tests of the flow.
    static int VideoAdRequests();
    static int BannerRequests();

    /// The wait task's name; at most one runs.
    static constexpr const char* WaitTaskName = "InterstitialWait";

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void RestartWait();
    Engine::Task InterstitialWait();
};
