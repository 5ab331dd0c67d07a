// The ad component against the stand-in ad network: one surviving instance, the one wait task
// that shows an interstitial, the next interstitial requested on close, video ads when ready.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "game/ads/ReklamScript.h"
#include "platform/ads/AdService.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/VideoAds.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Cursor.h"
#include "platform/scenes/SceneManager.h"

using Engine::Node;

namespace {

class Ads : public ::testing::Test {
protected:
    // Video ad state is static and outlives each test's world, hence the reset on both sides. The
    // loader answers any scene name with a single root, so loading "menu" gives a node "menuRoot"
    // without a scene file.
    void SetUp() override {
        Engine::VideoAds::ResetForTests();
        world.Scenes().SetLoader([](const std::string& name) {
            Engine::LoadedScene scene;
            scene.roots.push_back(std::make_unique<Node>(name + "Root"));
            return std::optional<Engine::LoadedScene>(std::move(scene));
        });
    }
    void TearDown() override {
        // The time scale is global too: a test that pauses the game would otherwise leave the
        // clock stopped for the next one.
        Engine::Time::SetTimeScale(1.0f);
        Engine::VideoAds::ResetForTests();
    }
    // The default delay of 1000 s is far beyond the few seconds a test simulates, so no video
    // becomes ready unless a test passes a shorter time.
    void Network(bool enabled, float videoReadySeconds = 1000.0f) {
        Engine::AdService::Settings s;
        s.enabled = enabled;
        s.videoReadySeconds = videoReadySeconds;
        world.AddService(std::make_unique<Engine::AdService>(world, s));
    }
    // The ids are filled in after the component is attached, so call this before stepping the
    // frames in which it starts. Unit ids follow the node name: "Ads" gives "banner-Ads" and
    // "interstitial-Ads".
    ReklamScript* AddAds(const std::string& node, const std::string& gameId = "1000001") {
        auto* ads = world.CreateNode(node)->AddComponent<ReklamScript>();
        ads->androidGameId = gameId;
        ads->bannerID = "banner-" + node;
        ads->interstitialID = "interstitial-" + node;
        return ads;
    }
    // Sixty frames make one simulated second; the waits below are chosen from that.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0 / 60.0);
    }

    Engine::World world;
};

TEST_F(Ads, NoInstanceMakesEveryEntryPointANoOp) {
    Network(true);
    ReklamScript::BannerGoster();
    ReklamScript::BannerGizle();
    ReklamScript::ShowVidraAd();
    ReklamScript::ShowVidraAd2();
    ReklamScript::InsterstitialGoster();
    ReklamScript::InsterstitialGoster2();
    Frames(2);
    EXPECT_EQ(ReklamScript::instance(), nullptr);
    EXPECT_FALSE(Engine::VideoAds::IsInitialized());
}

TEST_F(Ads, SecondCopyDestroysItsOwnNodeAndInitialisesNothing) {
    Network(true);
    ReklamScript* first = AddAds("SplashAds", "1111111");
    Frames(2);
    ASSERT_EQ(ReklamScript::instance(), first);
    ASSERT_TRUE(world.Scenes().LoadNow("menu"));
    EXPECT_EQ(ReklamScript::instance(), first) << "the instance survives the scene change";
    // The different game id is what would expose a second initialisation: GameId must still read
    // "1111111" afterwards.
    ReklamScript* second = AddAds("MenuAds", "2222222");
    Frames(2);
    EXPECT_EQ(world.FindNode("MenuAds"), nullptr);
    EXPECT_EQ(ReklamScript::instance(), first);
    EXPECT_EQ(Engine::VideoAds::GameId(), "1111111");
    EXPECT_NE(first->bannerReklam, nullptr);
    (void)second;  // removed with its node: not touched again
}

TEST_F(Ads, BannerShowsOnceLoadedAndHides) {
    Network(true);
    ReklamScript* ads = AddAds("Ads");
    Frames(1);
    ASSERT_NE(ads->bannerReklam, nullptr);
    // One frame is enough to create the banner but not to load it. It appears later without any
    // call to BannerGoster.
    EXPECT_FALSE(ads->bannerReklam->IsVisible());
    Frames(60);
    EXPECT_TRUE(ads->bannerReklam->IsVisible());
    EXPECT_EQ(ads->bannerReklam->Position(), Engine::AdPosition::Top);
    EXPECT_EQ(ads->bannerReklam->LastRequest().gender, Engine::AdRequest::Gender::Male);
    ReklamScript::BannerGizle();
    EXPECT_FALSE(ads->bannerReklam->IsVisible());
    ReklamScript::BannerGoster();
    EXPECT_TRUE(ads->bannerReklam->IsVisible());
}

TEST_F(Ads, TwoQuickPausesStartOneWaitAndShowTheInterstitialOnce) {
    Network(true);
    ReklamScript* ads = AddAds("Ads");
    Frames(1);
    auto interstitial = ads->interstitialReklam;
    ASSERT_NE(interstitial, nullptr);
    ASSERT_FALSE(interstitial->IsLoaded());
    // Capture starts after the set-up frame, so the two lines counted below come from the two show
    // calls: the second call still logs, though it starts no new wait.
    Engine::LogCapture log;
    Engine::Time::SetTimeScale(0.0f);  // paused
    ReklamScript::ShowVidraAd();
    Frames(1);
    ReklamScript::ShowVidraAd();
    EXPECT_EQ(ads->interstitialReklam, interstitial) << "the pending interstitial is kept";
    EXPECT_TRUE(ads->IsTaskRunning(ReklamScript::WaitTaskName));
    EXPECT_EQ(log.Infos().size(), 2u);
    EXPECT_TRUE(log.Contains("Ads not ready for default placement"));
    // With the two frames before, this is 152 frames or about 2.5 s, past the 2 s needed for
    // loading plus the wait.
    Frames(150);  // loads after 1.5 s, shows 0.5 s later, even with the game clock stopped
    EXPECT_EQ(interstitial->ShowCount(), 1);
    // Requests are counted as well as shows, so a second wait asking for an ad already on screen
    // would be noticed.
    EXPECT_EQ(interstitial->ShowRequests(), 1) << "one wait task, not two";
    EXPECT_TRUE(interstitial->IsShowing());
    EXPECT_FALSE(ads->IsTaskRunning(ReklamScript::WaitTaskName));
    ASSERT_NE(Engine::AdService::Get()->CloseButton(), nullptr);
}

TEST_F(Ads, ClosingAnInterstitialRequestsTheNextAtOnce) {
    Network(true);
    ReklamScript* ads = AddAds("Ads");
    // 100 frames are about 1.67 s, just over the 1.5 s load time.
    Frames(100);
    auto shown = ads->interstitialReklam;
    ASSERT_TRUE(shown->IsLoaded());
    ReklamScript::InsterstitialGoster2();
    // 40 frames are about 0.67 s, enough for the 0.5 s wait before the show.
    Frames(40);
    ASSERT_TRUE(shown->IsShowing());
    shown->Close();
    Frames(1);
    EXPECT_TRUE(shown->IsDestroyed());
    // The local handle still refers to the closed ad, which lets the test tell it from its
    // replacement.
    ASSERT_NE(ads->interstitialReklam, shown);
    // Exactly one subscription means the next close will request one replacement, not several.
    EXPECT_EQ(ads->interstitialReklam->AdClosedSubscriptions(), 1u);
    EXPECT_FALSE(ads->interstitialReklam->IsLoaded());
    Frames(100);
    EXPECT_TRUE(ads->interstitialReklam->IsLoaded()) << "the fresh one is loading since the close";
    // The replacement has loaded but waits for a show call, so no close button may be on screen.
    EXPECT_EQ(Engine::AdService::Get()->CloseButton(), nullptr);
}

TEST_F(Ads, FullScreenCardFreesALockedCursorUntilItCloses) {
    Network(true);
    ReklamScript* ads = AddAds("Ads");
    Frames(100);
    ReklamScript::InsterstitialGoster2();
    Frames(40);
    ASSERT_TRUE(ads->interstitialReklam->IsShowing());
    // A scene that starts under the card locks the cursor for its game.
    Engine::Cursor::SetLockState(Engine::CursorLockMode::Locked);
    // The lock was set while the card was already up, so it must be undone during a frame, not
    // only when the card opens.
    Frames(1);
    EXPECT_EQ(Engine::Cursor::LockState(), Engine::CursorLockMode::None) << "Close must be reachable";
    EXPECT_TRUE(Engine::Cursor::Visible());
    ads->interstitialReklam->Close();
    Frames(2);
    EXPECT_EQ(Engine::Cursor::LockState(), Engine::CursorLockMode::Locked) << "the game gets its cursor back";
    EXPECT_FALSE(Engine::Cursor::Visible());
    // Cursor state is global and TearDown does not restore it, so the test puts back a free,
    // visible cursor itself.
    Engine::Cursor::SetLockState(Engine::CursorLockMode::None);
    Engine::Cursor::SetVisible(true);
}

TEST_F(Ads, ReadyVideoIsShownInsteadOfTheInterstitial) {
    Network(true, 1.0f);
    ReklamScript* ads = AddAds("Ads");
    // 90 frames are 1.5 s, past the 1 s after which this network has a video ready.
    Frames(90);
    ASSERT_TRUE(Engine::VideoAds::IsReady());
    ReklamScript::ShowVidraAd();
    EXPECT_TRUE(Engine::VideoAds::IsShowing());
    // A ready video takes the place of the interstitial, so the wait task must not have been
    // started.
    EXPECT_FALSE(ads->IsTaskRunning(ReklamScript::WaitTaskName));
    Frames(1);
    Node* close = Engine::AdService::Get()->CloseButton();
    ASSERT_NE(close, nullptr);
    ReklamScript::ShowVidraAd2();  // nothing ready while one shows
    EXPECT_EQ(Engine::VideoAds::ShowCount(), 1);
}

TEST_F(Ads, SwitchedOffNetworkNeverLoadsAnything) {
    // A video would be ready after 0.1 s and the test runs for 5 s, so nothing loading can only be
    // due to the switch, not to too short a wait.
    Network(false, 0.1f);
    ReklamScript* ads = AddAds("Ads");
    Frames(300);
    EXPECT_FALSE(Engine::VideoAds::IsSupported());
    EXPECT_FALSE(Engine::VideoAds::IsInitialized());
    // The banner and interstitial objects are created even with the network off, so they can be
    // queried here; they just never load.
    EXPECT_FALSE(ads->bannerReklam->IsVisible());
    EXPECT_FALSE(ads->interstitialReklam->IsLoaded());
    ReklamScript::ShowVidraAd();
    // Another 5 s gives a wait started by the call ample time to show something, yet neither a
    // show nor an overlay node may result.
    Frames(300);
    EXPECT_EQ(ads->interstitialReklam->ShowCount(), 0);
    EXPECT_EQ(world.FindNode("AdOverlay"), nullptr);
}

}  // namespace
