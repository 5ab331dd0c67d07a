// Every canvas of the menu and play scenes (the home screen, level select, weapon preview, the
// HUD, the touch controls, pause, options, the end panels) on a desktop's 16:9 and on phones'
// 19.5:9 and 20:9 screens, with and without a notch: each widget that draws lies on the
// screen's safe area (shades, backgrounds and the crosshair, anchored to the whole screen,
// excepted), no two buttons side by side in one group cover each other, and the crosshair stays
// on the screen's centre, and no text lies under the advertisement banner at the top. Panels are
// checked whether shown or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/GameTypes.h"
#include "game/menus/OptionsStore.h"
#include "game/menus/SaveLoad.h"
#include "platform/EngineServices.h"
#include "platform/ads/AdService.h"
#include "platform/ads/BannerView.h"
#include "platform/core/Application.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/scenes/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiService.h"
#include "tests/support/TempDataFolder.h"

namespace {
using Engine::Rect;

struct Screenful {
    int width, height;
    Engine::Screen::Insets insets;
    const char* what;
};

bool UnderScreenAnchoredRect(const Engine::Node* node) {
    for (; node; node = node->Parent())
        if (const auto* r = node->GetComponent<Engine::RectTransform>(); r && r->anchorToScreen) return true;
    return false;
}

bool UnderNode(const Engine::Node* node, const Engine::Node* ancestor) {
    for (; node; node = node->Parent())
        if (node == ancestor) return true;
    return false;
}

bool UnderRootCanvas(const Engine::Node* node) {
    for (; node; node = node->Parent())
        if (const auto* c = node->GetComponent<Engine::Canvas>(); c && c->IsRootCanvas()) return true;
    return false;
}

void Collect(Engine::Node* node, std::vector<Engine::Node*>& out) {
    out.push_back(node);
    for (Engine::Node* child : node->Children()) Collect(child, out);
}

class SafeAreaLayout : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override {
        Engine::Screen::SetSafeAreaInsets({});
        Engine::Screen::SetResolution(1280, 720, false);
        Harnvik::SaveLoad::ResetForTests();
        Harnvik::OptionsStore::ResetForTests();
        Engine::Application::ResetQuit();
    }
};

TEST_P(SafeAreaLayout, EveryWidgetOnTheSafeAreaAndNoButtonsOverlap) {
    const std::string scene = GetParam();
    for (const Screenful& s : {Screenful{1280, 720, {}, "16:9"}, Screenful{2340, 1080, {}, "19.5:9"},
                               Screenful{2400, 1080, {}, "20:9"},
                               Screenful{2340, 1080, {132, 0, 0, 0}, "19.5:9, notch on the left"},
                               Screenful{2400, 1080, {0, 0, 140, 48}, "20:9, notch right, bar below"}}) {
        SCOPED_TRACE(scene + " at " + std::to_string(s.width) + "x" + std::to_string(s.height) + " " +
                     s.what);
        TestSupport::TempDataFolder data;
        Harnvik::SaveLoad::ResetForTests();
        Engine::Screen::SetResolution(s.width, s.height, false);
        Engine::Screen::SetSafeAreaInsets(s.insets);
        Engine::World world;
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::AddEngineServices(world, nullptr, true);
        // The banner as the ad network shows it, on its own canvas above every scene.
        Engine::AdService::Settings network;
        network.bannerLoadSeconds = 0.0f;
        world.AddService(std::make_unique<Engine::AdService>(world, network));
        const auto banner =
            Engine::BannerView::Create("layout", Engine::AdSize::Banner, Engine::AdPosition::Top);
        banner->LoadAd({});
        banner->Show();
        if (scene == "play") Engine::PlayerPrefs::SetString("CurrentLevel", "1");
        ASSERT_TRUE(world.Scenes().LoadNow(scene));
        for (int i = 0; i < 3; ++i) world.Step(1.0 / 60.0);
        Engine::Node* bannerNode = world.FindNode("AdOverlay/AdBanner");
        ASSERT_TRUE(bannerNode && bannerNode->ActiveInHierarchy()) << "the banner shows";
        const Engine::Node* overlay = bannerNode->Parent();
        const Rect bannerRect = Engine::PlacementOf(bannerNode).ScreenRect();

        const Rect safe = Engine::Canvas::SafeArea(Engine::UiService::ScreenSize());
        std::vector<Engine::Node*> nodes;
        for (const auto& root : world.Roots()) Collect(root.get(), nodes);
        int checked = 0;
        for (Engine::Node* node : nodes) {
            const auto* graphic = node->GetComponent<Engine::Graphic>();
            if (!graphic || graphic->color.a <= 0.0f || !UnderRootCanvas(node) || UnderNode(node, overlay))
                continue;
            const Engine::RectPlacement p = Engine::PlacementOf(node);
            if (!p.valid) continue;
            const Rect r = p.ScreenRect();
            if (r.width <= 0.0f || r.height <= 0.0f) continue;
            // A text the player must read, on a panel or not, is never under the banner.
            if (const auto* text = node->GetComponent<Engine::Text>(); text && !text->text.empty()) {
                const bool covered = r.x < bannerRect.XMax() && bannerRect.x < r.XMax() &&
                                     r.y < bannerRect.YMax() && bannerRect.y < r.YMax();
                EXPECT_FALSE(covered)
                    << node->Path() << " \"" << text->text << "\" at (" << r.x << ", " << r.y << ") "
                    << r.width << "x" << r.height << " lies under the banner (" << bannerRect.x << ", "
                    << bannerRect.y << ") " << bannerRect.width << "x" << bannerRect.height;
            }
            if (UnderScreenAnchoredRect(node)) continue;
            ++checked;
            constexpr float slack = 1.0f;
            EXPECT_TRUE(r.x >= safe.x - slack && r.y >= safe.y - slack && r.XMax() <= safe.XMax() + slack &&
                        r.YMax() <= safe.YMax() + slack)
                << node->Path() << " at (" << r.x << ", " << r.y << ") " << r.width << "x" << r.height
                << " leaves the safe area (" << safe.x << ", " << safe.y << ") " << safe.width << "x"
                << safe.height;
        }
        EXPECT_GT(checked, 10) << "the scene's widgets were found";
        // The crosshair marks where the camera aims, the screen's centre, whatever the insets.
        if (scene == "play") {
            Engine::Node* crosshair = world.FindNode("Canvas/Crosshair");
            ASSERT_NE(crosshair, nullptr);
            const Engine::Vector2 centre = Engine::PlacementOf(crosshair).ScreenRect().Center();
            EXPECT_NEAR(centre.x, s.width * 0.5f, 1.0f);
            EXPECT_NEAR(centre.y, s.height * 0.5f, 1.0f);
        }

        // Buttons of one group (siblings) never cover each other.
        for (Engine::Node* node : nodes) {
            std::vector<std::pair<Engine::Node*, Rect>> buttons;
            for (Engine::Node* child : node->Children())
                if (child->GetComponent<Engine::Selectable>() && UnderRootCanvas(child))
                    buttons.emplace_back(child, Engine::PlacementOf(child).ScreenRect());
            for (std::size_t i = 0; i < buttons.size(); ++i)
                for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                    const Rect& a = buttons[i].second;
                    const Rect& b = buttons[j].second;
                    const bool overlap =
                        a.x < b.XMax() - 1 && b.x < a.XMax() - 1 && a.y < b.YMax() - 1 && b.y < a.YMax() - 1;
                    EXPECT_FALSE(overlap)
                        << buttons[i].first->Path() << " and " << buttons[j].first->Path() << " overlap";
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SafeAreaLayout, ::testing::Values("menu", "play"));

}  // namespace
