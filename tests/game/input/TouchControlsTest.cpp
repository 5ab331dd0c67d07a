// The touch controls: the movement stick and the look pads fed through the UI's pointer routing,
// and the touch controller with its adapter in a small level with the player from its template.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/common/GameTypes.h"
#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/input/MobileInputController.h"
#include "game/input/MobileInputControllerGN.h"
#include "game/input/Touchpad.h"
#include "game/input/VirtualJoystick.h"
#include "game/menus/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/EngineServices.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/Screen.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiService.h"
#include "tests/support/TempDataFolder.h"

using namespace Harnvik;
using Engine::Node;
using Engine::Vector2;

namespace {
constexpr int kStickFinger = 0;
constexpr int kPadFinger = 1;

// A 200 x 200 stick whose centre is at screen (200, 200), and a pad over the right half.
class StickAndPad : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::RegisterEngineTypes();
        RegisterGameTypes();
        Engine::Screen::SetResolution(1280, 720, false);
        world.AddService(std::make_unique<Engine::UiService>());
        ui = world.GetService<Engine::UiService>();
        ui->SetPointerSource(nullptr);
        Node* canvas = world.CreateNode("Canvas");
        canvas->AddComponent<Engine::RectTransform>();
        canvas->AddComponent<Engine::Canvas>();

        Node* back = world.CreateNode("Stick", canvas);
        auto* rect = back->AddComponent<Engine::RectTransform>();
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->pivot = {1, 0};  // the lower-right corner, as the stick's offsets are measured
        rect->anchoredPosition = {300, 100};
        rect->sizeDelta = {200, 200};
        auto* backImage = back->AddComponent<Engine::Image>();
        Node* knobNode = world.CreateNode("Knob", back);
        knob = knobNode->AddComponent<Engine::RectTransform>();
        knob->sizeDelta = {80, 80};
        auto* knobImage = knobNode->AddComponent<Engine::Image>();
        stick = back->AddComponent<VirtualJoystick>();
        stick->_imgBackground = backImage;
        stick->_imgJoystick = knobImage;

        Node* padNode = world.CreateNode("Pad", canvas);
        auto* padRect = padNode->AddComponent<Engine::RectTransform>();
        padRect->anchorMin = {0.5f, 0};
        padRect->anchorMax = {1, 1};
        padRect->sizeDelta = {0, 0};
        padNode->AddComponent<Engine::Image>();
        pad = padNode->AddComponent<Touchpad>();
        {
            Engine::LogCapture noPlayer;  // a UI without a level: the pad's one line is expected
            world.Step(1.0 / 60.0);
        }
    }
    void Stick(float x, float y) {
        const Vector2 at{200 + x, 200 + y};
        if (ui->IsPointerDown(kStickFinger))
            ui->PointerMove(kStickFinger, at);
        else
            ui->PointerDown(kStickFinger, at);
    }

    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::UiService* ui = nullptr;
    VirtualJoystick* stick = nullptr;
    Engine::RectTransform* knob = nullptr;
    Touchpad* pad = nullptr;
};
}  // namespace

TEST_F(StickAndPad, StickMapsOffsetsOntoTheSquaresEdgeWithDeadBandAndRunZone) {
    struct Case {
        float x, y, wantX, wantY;
        bool run;
    };
    const Case cases[] = {
        {10, 5, 0, 1, false},     {10, -5, 0, -1, false},  {60, 5, 1, 0, false},    {60, 30, 1, 0.5f, false},
        {40, 80, 0.5f, 1, false}, {-60, -30, -1, -0.5f, false}, {30, 30, 1, 1, false},  // a tie: x wins
        {-50, 200, -0.8f, 1, true}, {100, 200, 1, 0.4f, true}, {-150, 200, -1, 0, true},
    };
    for (const Case& c : cases) {
        Stick(c.x, c.y);
        EXPECT_NEAR(stick->HorizontalValue(), c.wantX, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(stick->VerticalValue(), c.wantY, 1e-5f) << c.x << "," << c.y;
        EXPECT_EQ(stick->IsRun(), c.run) << c.x << "," << c.y;
    }
}

TEST_F(StickAndPad, KnobFollowsInsideTheStickAndCentresOnRelease) {
    Stick(60, 30);
    EXPECT_NEAR(knob->anchoredPosition.x, 48.0f, 1e-3f);  // (0.6, 0.3) x 200 x 0.4
    EXPECT_NEAR(knob->anchoredPosition.y, 24.0f, 1e-3f);
    Stick(300, 0);  // far outside: the knob stays on the circle of its reach
    EXPECT_NEAR(knob->anchoredPosition.x, 80.0f, 1e-3f);
    EXPECT_NEAR(knob->anchoredPosition.y, 0.0f, 1e-3f);
    Stick(-50, 200);
    ui->PointerUp(kStickFinger, {150, 400});
    EXPECT_EQ(stick->HorizontalValue(), 0.0f);
    EXPECT_EQ(stick->VerticalValue(), 0.0f);
    EXPECT_FALSE(stick->IsRun());
    EXPECT_EQ(knob->anchoredPosition.x, 0.0f);
    EXPECT_EQ(knob->anchoredPosition.y, 0.0f);
}

TEST_F(StickAndPad, SetUpReportsWidgetsThatTakeNoPointer) {
    Engine::LogCapture capture;
    Engine::World other;
    Node* n = other.CreateNode("Stick");
    auto* image = n->AddComponent<Engine::Image>();
    image->raycastTarget = false;
    auto* s = n->AddComponent<VirtualJoystick>();
    s->_imgBackground = image;
    s->_imgJoystick = image;
    Node* p = other.CreateNode("Pad");
    p->AddComponent<Engine::Image>()->raycastTarget = false;
    p->AddComponent<Touchpad>();
    other.Step(1.0 / 60.0);
    EXPECT_TRUE(capture.Contains("VirtualJoystick (ImgBackground): UI gameObject raycastTarger value has to be true."));
    EXPECT_TRUE(capture.Contains("VirtualJoystick (ImgJoystick): UI gameObject raycastTarget value has to be true."));
    EXPECT_TRUE(capture.Contains("Touchpad: UI gameObject raycast value has to be true."));
    EXPECT_TRUE(capture.Contains("Touchpad: No Player found in the scene."));
}

TEST_F(StickAndPad, PadHandsOutEachDragOnceAtTheSensitivityInForce) {
    ui->PointerDown(kPadFinger, {900, 300});
    EXPECT_TRUE(pad->IsPressed());
    ui->PointerMove(kPadFinger, {910, 295});
    EXPECT_NEAR(pad->HorizontalValue(), 1.22f, 1e-5f);
    EXPECT_NEAR(pad->VertivalValue(), -0.61f, 1e-5f);
    // No new drag: the value was handed out already.
    EXPECT_EQ(pad->HorizontalValue(), 0.0f);
    EXPECT_EQ(pad->VertivalValue(), 0.0f);
    // The same delta again reads 0 too, the rule cannot tell it from no motion.
    ui->PointerMove(kPadFinger, {920, 290});
    EXPECT_EQ(pad->HorizontalValue(), 0.0f);
    EXPECT_EQ(pad->VertivalValue(), 0.0f);

    pad->ScopeActive();
    ui->PointerMove(kPadFinger, {930, 285});
    EXPECT_NEAR(pad->HorizontalValue(), 0.366f, 1e-5f);
    EXPECT_NEAR(pad->VertivalValue(), -0.183f, 1e-5f);
    pad->ScopeDisactivate();
    EXPECT_EQ(pad->CurrentSensitivity(), 20.0f);

    ui->PointerUp(kPadFinger, {930, 285});
    EXPECT_FALSE(pad->IsPressed());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pad->HorizontalValue(), 0.0f);
        EXPECT_EQ(pad->VertivalValue(), 0.0f);
    }
}

TEST_F(StickAndPad, PadTakesTheStoredSensitivitiesWhenAsked) {
    SaveLoad::SetTouchpadSensitivity(10.0f);
    SaveLoad::SetTouchpadAimingSensitivity(3.0f);
    Node* n = world.CreateNode("Stored");
    n->AddComponent<Engine::Image>();
    auto* stored = n->AddComponent<Touchpad>();
    stored->_saveData = true;
    Engine::LogCapture noPlayer;
    world.Step(1.0 / 60.0);
    EXPECT_EQ(stored->CurrentSensitivity(), 10.0f);
    stored->ScopeActive();
    EXPECT_EQ(stored->CurrentSensitivity(), 3.0f);
    SaveLoad::ResetForTests();
}
