#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

/// The one place that talks to advertising. Its static entry points work on the single live
/// instance and return at once when there is none. Until the ad services are wired, the entry
/// points only keep their places in the flow.
class ReklamScript : public Engine::Component {
public:
    std::string androidGameId;
    std::string iosGameId;
    bool testModeVidraAds = false;
    std::string bannerID;
    std::string interstitialID;

    static void Reflect(Engine::TypeBuilder<ReklamScript>& t);

    /// Show the banner (request one first when there is none).
    static void BannerGoster();
    /// Hide the banner if one exists.
    static void BannerGizle();
    /// Show a video ad when one is ready, otherwise fall back to an interstitial.
    static void ShowVidraAd();
    static void ShowVidraAd2();
    static void InsterstitialGoster();
    static void InsterstitialGoster2();

    /// Calls since program start, for tests of the flow (the stand-in shows nothing).
    static int VideoAdRequests();
    static int BannerRequests();

protected:
    void Awake() override;
    void OnDestroy() override;
};
