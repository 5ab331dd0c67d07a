#include "game/ads/ReklamScript.h"

#include "platform/core/Object.h"

namespace {
Engine::Ref<ReklamScript> g_instance;
int g_videoAdRequests = 0;
int g_bannerRequests = 0;
}  // namespace

void ReklamScript::Reflect(Engine::TypeBuilder<ReklamScript>& t) {
    t.Field("androidGameId", &ReklamScript::androidGameId)
        .Field("iosGameId", &ReklamScript::iosGameId)
        .Field("testModeVidraAds", &ReklamScript::testModeVidraAds)
        .Field("bannerID", &ReklamScript::bannerID)
        .Field("interstitialID", &ReklamScript::interstitialID)
        .Method("InsterstitialGoster", &ReklamScript::InsterstitialGoster);
}

void ReklamScript::Awake() {
    if (!g_instance) g_instance = Engine::Ref<ReklamScript>(this);
}

void ReklamScript::OnDestroy() {
    if (g_instance.Get() == this) g_instance.Reset();
}

void ReklamScript::BannerGoster() {
    ++g_bannerRequests;
    if (!g_instance) return;
}

void ReklamScript::BannerGizle() {
    if (!g_instance) return;
}

void ReklamScript::ShowVidraAd() {
    ++g_videoAdRequests;
    if (!g_instance) return;
}

void ReklamScript::ShowVidraAd2() {
    if (!g_instance) return;
}

void ReklamScript::InsterstitialGoster() {
    if (!g_instance) return;
}

void ReklamScript::InsterstitialGoster2() {
    if (!g_instance) return;
}

int ReklamScript::VideoAdRequests() { return g_videoAdRequests; }
int ReklamScript::BannerRequests() { return g_bannerRequests; }
