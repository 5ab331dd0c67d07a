/*
 * Keeps one ad component alive across scenes and runs the banner, interstitial and video flows
 * through it. Start requests a banner and an interstitial; closing an interstitial requests the
 * next. The static entry points look up the shared instance, and the interstitial ones start a
 * task that waits until the ad has loaded and then shows it.
 */
#include "game/ads/ReklamScript.h"

#include "platform/ads/AdRequest.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/VideoAds.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace {
Engine::Ref<ReklamScript> g_instance;
int g_videoAdRequests = 0;
int g_bannerRequests = 0;

// Seconds between an interstitial found loaded and shown.
constexpr float kShowDelay = 0.5f;
}  // namespace

void ReklamScript::Reflect(Engine::TypeBuilder<ReklamScript>& t) {
    t.Field("androidGameId", &ReklamScript::androidGameId)
        .Field("iosGameId", &ReklamScript::iosGameId)
        .Field("testModeVidraAds", &ReklamScript::testModeVidraAds)
        .Field("bannerID", &ReklamScript::bannerID)
        .Field("interstitialID", &ReklamScript::interstitialID)
        .Method("InsterstitialGoster", &ReklamScript::InsterstitialGoster);
}

ReklamScript* ReklamScript::instance() { return g_instance.Get(); }

// The first component claims the instance and keeps its node across scene changes; a later one
// removes its own node and leaves the instance alone.
void ReklamScript::Awake() {
    if (!g_instance) {
        g_instance = Engine::Ref<ReklamScript>(this);
        Engine::World::Current().DontDestroyOnLoad(&GetNode());
    } else if (g_instance.Get() != this) {
        Engine::World::Current().Destroy(&GetNode());
    }
}

void ReklamScript::Start() {
    // A copy that lost out in Awake stops here, so it requests no ads of its own.
    if (g_instance.Get() != this) return;
    if (Engine::VideoAds::IsSupported() && !Engine::VideoAds::IsInitialized())
        Engine::VideoAds::Initialize(androidGameId, testModeVidraAds);
    BannerReklamAl();
    BannerGoster();
    InterstitialReklamAl();
}

void ReklamScript::OnDestroy() {
    // Without this test, the end of a duplicate would clear the reference to the live instance.
    if (g_instance.Get() != this) return;
    if (interstitialReklam) interstitialReklam->Destroy();
    g_instance.Reset();
}

void ReklamScript::BannerReklamAl() {
    bannerReklam = Engine::BannerView::Create(bannerID, Engine::AdSize::Banner, Engine::AdPosition::Top);
    // The callback can arrive after this component is gone, so it holds a Ref and tests it instead
    // of capturing a bare this.
    bannerReklam->SetOnAdLoaded([ref = Engine::Ref<ReklamScript>(this)] {
        if (ref) ref->BannerReklam_AdLoaded();
    });
    bannerReklam->LoadAd(
        Engine::AdRequest().SetGender(Engine::AdRequest::Gender::Male).TagForChildDirectedTreatment(false));
}

void ReklamScript::InterstitialReklamAl() {
    if (interstitialReklam) interstitialReklam->Destroy();
    interstitialReklam = Engine::InterstitialAd::Create(interstitialID);
    // Removing this subscriber before adding it keeps a single close handler, so one closed ad
    // leads to one new request.
    interstitialReklam->UnsubscribeAdClosed(this);
    interstitialReklam->SubscribeAdClosed(this, [ref = Engine::Ref<ReklamScript>(this)] {
        if (ref) ref->InterstitialDelegate();
    });
    interstitialReklam->LoadAd(Engine::AdRequest());
}

void ReklamScript::BannerReklam_AdLoaded() {
    if (bannerReklam) bannerReklam->Show();
}

void ReklamScript::InterstitialDelegate() { InterstitialReklamAl(); }

void ReklamScript::BannerGoster() {
    // Counted before the instance is looked up, so calls made without an instance are included.
    ++g_bannerRequests;
    ReklamScript* self = g_instance.Get();
    if (!self) return;
    // BannerReklamAl assigns bannerReklam before it returns, which is why the pointer can be used
    // straight after.
    if (!self->bannerReklam) self->BannerReklamAl();
    self->bannerReklam->Show();
}

void ReklamScript::BannerGizle() {
    ReklamScript* self = g_instance.Get();
    if (!self) return;
    if (self->bannerReklam) self->bannerReklam->Hide();
}

void ReklamScript::ShowVidraAd() {
    ++g_videoAdRequests;
    if (!g_instance) return;
    if (Engine::VideoAds::IsReady())
        Engine::VideoAds::Show();
    else
        InsterstitialGoster2();
}

// Unlike ShowVidraAd, this neither adds to the request count nor falls back to an interstitial.
void ReklamScript::ShowVidraAd2() {
    if (!g_instance) return;
    if (Engine::VideoAds::IsReady()) Engine::VideoAds::Show();
}

void ReklamScript::InsterstitialGoster2() {
    ReklamScript* self = g_instance.Get();
    if (!self) return;
    if (!self->interstitialReklam) self->InterstitialReklamAl();
    self->RestartWait();
    Engine::Log::Info("Ads not ready for default placement");
}

void ReklamScript::InsterstitialGoster() {
    ReklamScript* self = g_instance.Get();
    if (!self) return;
    if (self->interstitialReklam)
        ShowVidraAd2();
    else
        self->InterstitialReklamAl();
    self->RestartWait();
    Engine::Log::Info("Ads not ready for default placement");
}

// Stopping the old task first means that repeated requests start the wait over instead of leaving
// several tasks that would each show an ad.
void ReklamScript::RestartWait() {
    StopTask(WaitTaskName);
    StartTask(WaitTaskName, InterstitialWait());
}

// Checks once per frame with no time limit, so it waits as long as loading takes. At 60 frames per
// second the delay after loading is about 30 frames.
Engine::Task ReklamScript::InterstitialWait() {
    for (;;) {
        if (interstitialReklam && interstitialReklam->IsLoaded()) {
            // Real time, not game time: the pause that asked for the ad has stopped the game clock.
            for (float waited = 0.0f; waited < kShowDelay; waited += Engine::Time::UnscaledDeltaTime())
                co_await Engine::NextFrame{};
            // Frames have passed since the check above, so the pointer is tested again before use.
            if (interstitialReklam) interstitialReklam->Show();
            co_return;
        }
        co_await Engine::NextFrame{};
    }
}

int ReklamScript::VideoAdRequests() { return g_videoAdRequests; }
int ReklamScript::BannerRequests() { return g_bannerRequests; }
