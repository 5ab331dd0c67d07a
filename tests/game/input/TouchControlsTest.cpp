// The touch controls: the movement stick and the look pads fed through the UI's pointer routing,
// and the touch controller with its adapter in a small level with the player from its template.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/common/GameTypes.h"
#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/input/ControlScheme.h"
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
// Pointer ids. They differ so that the stick and a pad can be held at the same time; tests that
// need further fingers use 2, 3 and 4.
constexpr int kStickFinger = 0;
constexpr int kPadFinger = 1;

// A 200 x 200 stick whose centre is at screen (200, 200), and a pad over the right half.
class StickAndPad : public ::testing::Test {
protected:
    // The screen size is fixed because the tests send pointer events at literal pixel positions.
    // With no pointer source set, the events are the ones the tests pass to the UI service
    // themselves.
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
        // Both anchors lie on the canvas's lower-left corner and the pivot is the stick's
        // lower-right one. Position (300, 100) with size 200 therefore covers 100 to 300 on both
        // axes, which puts the centre at (200, 200).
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
        // Anchors from half the width to the full width, with no extra size, give x from 640 to
        // 1280 over the whole height of 720.
        padRect->anchorMin = {0.5f, 0};
        padRect->anchorMax = {1, 1};
        padRect->sizeDelta = {0, 0};
        padNode->AddComponent<Engine::Image>();
        pad = padNode->AddComponent<Touchpad>();
        {
            Engine::LogCapture noPlayer;  // a UI without a level: the pad's one line is expected
            // One frame lets the new components run their set-up before a test sends the first
            // pointer event. The capture lives just for this block, so it does not take lines from
            // the tests.
            world.Step(1.0 / 60.0);
        }
    }
    // Moves the stick finger to an offset from the stick's centre. The first call presses and
    // later calls drag the same finger, so a row of offsets runs as one gesture and may leave the
    // stick's rectangle without losing it.
    void Stick(float x, float y) {
        const Vector2 at{200 + x, 200 + y};
        if (ui->IsPointerDown(kStickFinger))
            ui->PointerMove(kStickFinger, at);
        else
            ui->PointerDown(kStickFinger, at);
    }

    // Declared before the world, so the folder exists before the world is built and is removed
    // after the world is gone. The raw pointers below refer to objects the world holds and must
    // not be deleted here.
    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::UiService* ui = nullptr;
    VirtualJoystick* stick = nullptr;
    Engine::RectTransform* knob = nullptr;
    Touchpad* pad = nullptr;
};
}  // namespace

// Touch controls come by themselves only where a touch screen is the only pointer.
TEST(ControlSchemeChoice, TouchWhenAskedOrWhenTheTouchScreenIsTheOnlyPointer) {
    struct Case {
        bool forced, touchScreen, mouse, want;
        const char* what;
    };
    // The rows add up to forced, or a touch screen without a mouse. A touch screen beside a mouse
    // still means keys.
    for (const Case& c : {Case{false, false, true, false, "desktop"},
                          Case{false, true, true, false, "desktop with a touch screen"},
                          Case{false, true, false, true, "phone"},
                          Case{false, false, false, false, "no pointer at all: keys"},
                          Case{true, false, true, true, "--touch on a desktop"}})
        EXPECT_EQ(Harnvik::ControlScheme::ChooseTouch(c.forced, c.touchScreen, c.mouse), c.want) << c.what;
}

TEST_F(StickAndPad, StickMapsOffsetsOntoTheSquaresEdgeWithDeadBandAndRunZone) {
    struct Case {
        float x, y, wantX, wantY;
        bool run;
    };
    // In the middle rows the larger offset becomes 1 and the smaller keeps its ratio: (60, 30)
    // gives 30 / 60 = 0.5, and (40, 80) gives 40 / 80 = 0.5 the other way round. A small offset of
    // 5 beside 60 reads 0. The three rows 200 above the centre are in the run zone and follow a
    // different scale: (-50, 200) gives -0.8, not -0.25.
    const Case cases[] = {
        {10, 5, 0, 1, false},       {10, -5, 0, -1, false},    {60, 5, 1, 0, false},
        {60, 30, 1, 0.5f, false},   {40, 80, 0.5f, 1, false},  {-60, -30, -1, -0.5f, false},
        {30, 30, 1, 1, false},  // a tie: x wins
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
    // An offset of 300 is three times the half width of 100 and is cut to length 1, so the knob
    // stops at 1 x 200 x 0.4 = 80.
    Stick(300, 0);  // far outside: the knob stays on the circle of its reach
    EXPECT_NEAR(knob->anchoredPosition.x, 80.0f, 1e-3f);
    EXPECT_NEAR(knob->anchoredPosition.y, 0.0f, 1e-3f);
    // Goes into the run zone first, so the release has to clear the run flag as well as the two
    // axes. The finger comes up outside the stick's rectangle, and the release must still reach
    // the stick.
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
    // A separate world without a player or a canvas. One image serves as both background and knob,
    // so a single switched-off raycastTarget must bring out both of the stick's lines.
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
    // The messages are compared as they stand, spelling included, so a change to their wording in
    // the components has to be made here too.
    EXPECT_TRUE(capture.Contains(
        "VirtualJoystick (ImgBackground): UI gameObject raycastTarger value has to be true."));
    EXPECT_TRUE(
        capture.Contains("VirtualJoystick (ImgJoystick): UI gameObject raycastTarget value has to be true."));
    EXPECT_TRUE(capture.Contains("Touchpad: UI gameObject raycast value has to be true."));
    EXPECT_TRUE(capture.Contains("Touchpad: No Player found in the scene."));
}

TEST_F(StickAndPad, PadHandsOutEachDragOnceAtTheSensitivityInForce) {
    // At the starting sensitivity of 20 a pixel is worth 0.122, so a drag of (10, -5) reads as
    // 1.22 and -0.61. Reading an axis uses its value up, and the next read gives 0 until a new
    // drag arrives.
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

    // The drag is (10, -5) once more, yet it counts again now that the aiming sensitivity is in
    // force: 10 x 0.0366 = 0.366 and -5 x 0.0366 = -0.183.
    pad->ScopeActive();
    ui->PointerMove(kPadFinger, {930, 285});
    EXPECT_NEAR(pad->HorizontalValue(), 0.366f, 1e-5f);
    EXPECT_NEAR(pad->VertivalValue(), -0.183f, 1e-5f);
    pad->ScopeDisactivate();
    EXPECT_EQ(pad->CurrentSensitivity(), 20.0f);

    ui->PointerUp(kPadFinger, {930, 285});
    EXPECT_FALSE(pad->IsPressed());
    // Read twice, so that neither the first read after the release nor a later one brings back an
    // old drag.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pad->HorizontalValue(), 0.0f);
        EXPECT_EQ(pad->VertivalValue(), 0.0f);
    }
}

// The stored values differ from the 20 a pad otherwise starts with, and from each other, so a
// mix-up of the two would show.
TEST_F(StickAndPad, PadTakesTheStoredSensitivitiesWhenAsked) {
    SaveLoad::SetTouchpadSensitivity(10.0f);
    SaveLoad::SetTouchpadAimingSensitivity(3.0f);
    Node* n = world.CreateNode("Stored");
    n->AddComponent<Engine::Image>();
    auto* stored = n->AddComponent<Touchpad>();
    // Must be set before the step below, since the pad's set-up runs in that frame and decides
    // there whether to take the stored values.
    stored->_saveData = true;
    Engine::LogCapture noPlayer;
    world.Step(1.0 / 60.0);
    EXPECT_EQ(stored->CurrentSensitivity(), 10.0f);
    stored->ScopeActive();
    EXPECT_EQ(stored->CurrentSensitivity(), 3.0f);
    // This fixture has no TearDown of its own, so the test clears the stored settings itself to
    // keep them from later tests.
    SaveLoad::ResetForTests();
}

namespace {
// A level-1 yard played by touch: flat ground, the touch controller with its adapter, a canvas
// with the stick, two pads, the kill counter, the scope button, two car buttons and the three
// control groups, the player from its template and a camera rig.
class TouchLevel : public ::testing::Test {
protected:
    // The level number is stored before anything is built, so the level starts as level 1 with its
    // goal of two kills. The death toll is static and would otherwise carry over from an earlier
    // test.
    void SetUp() override {
        Engine::PlayerPrefs::SetString("CurrentLevel", "1");
        GameManager::deathtoll = 0;
        Engine::RegisterEngineTypes();
        RegisterGameTypes();
        Engine::Screen::SetResolution(1280, 720, false);
        services = Engine::AddEngineServices(world, nullptr, true);
        ui = world.GetService<Engine::UiService>();
        ui->SetPointerSource(nullptr);
    }
    // Called by the test and not by SetUp, because the auto-shoot setting and the current weapon
    // must be in place before the nodes are created. The weapon name is spliced into the scene
    // text, so it has to be one of the names in _allWeapons.
    void Build(bool autoShoot, const std::string& currentWeapon = "Rifle") {
        SaveLoad::SetIsAutoShoot(autoShoot);
        // References are paths from the root node L, so renaming or moving a node means changing
        // the paths to it as well. Pad1 covers the upper right quarter of the screen and Pad2 the
        // lower right one, and their order in _touchpads decides which is asked first. The stick
        // has the same rectangle as in the fixture above. The order in _allWeapons makes the rifle
        // index 0 and the pistol index 1.
        const std::string text = R"({ "root": { "name": "L", "children": [
          { "name": "Ground", "position": [0, -0.5, 0], "components": [{ "type": "BoxCollider", "size": [80, 1, 80] }] },
          { "name": "InputController", "tag": "InputController", "components": [
              { "type": "MobileInputController", "_runSupported": true,
                "_independentGameObjects": ["/L/Canvas/Always"], "_playerOutCarObjects": ["/L/Canvas/OnFoot"],
                "_playerInCarObjects": ["/L/Canvas/InCar"], "_joystick": "/L/Canvas/OnFoot/Stick",
                "_touchpads": ["/L/Canvas/Always/Pad1", "/L/Canvas/Always/Pad2"],
                "_scopeButton": "/L/Canvas/OnFoot/Scope", "text": "/L/Canvas/Always/Kills" },
              { "type": "MobileInputControllerGN" }] },
          { "name": "Player", "template": "templates/player.json", "position": [0, 0.02, 0],
            "overrides": { "PlayerBehaviour": { "_cameraBehaviour": "/L/CameraRig",
                "_ikSettings": { "_lookAt": "/L/CameraRig/Pivot/MainCamera/LookAt" },
                "_weaponSettings": { "_allWeapons": ["Rifle", "Pistol"], "_currentWeapon": ")" +
                                 currentWeapon + R"(" } } } },
          { "name": "CameraRig", "components": [{ "type": "TPSCamera", "_target": "/L/Player", "_pivot": "Pivot",
              "_playerCameraSettings": {"_camPositionOffset": [0, 0, -3], "_wallLayers": 1} }],
            "children": [{ "name": "Pivot", "position": [0.5, 1.6, 0], "children": [
              { "name": "MainCamera", "tag": "MainCamera", "position": [0, 0, -3], "components": [{ "type": "Camera" }],
                "children": [{ "name": "LookAt", "position": [0, 0, 1000] }] }] }] },
          { "name": "GameManager", "tag": "GameManager", "components": [{ "type": "GameManager" }] },
          { "name": "Canvas", "components": [{ "type": "RectTransform" }, { "type": "Canvas" }], "children": [
            { "name": "Always", "children": [
              { "name": "Pad1", "components": [
                  { "type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                  { "type": "Image" }, { "type": "Touchpad" }] },
              { "name": "Pad2", "components": [
                  { "type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0] },
                  { "type": "Image" }, { "type": "Touchpad" }] },
              { "name": "Kills", "components": [{ "type": "RectTransform" }, { "type": "Text", "raycastTarget": false }] }] },
            { "name": "OnFoot", "children": [
              { "name": "Stick", "components": [
                  { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [1, 0],
                    "anchoredPosition": [300, 100], "sizeDelta": [200, 200] },
                  { "type": "Image" }, { "type": "VirtualJoystick", "_imgBackground": "/L/Canvas/OnFoot/Stick" }] },
              { "name": "Scope" }] },
            { "name": "InCar", "children": [
              { "name": "Fwd", "components": [
                  { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [100, 500] },
                  { "type": "Image" },
                  { "type": "EventTrigger", "onPointerDown": [{ "target": "/L/InputController", "method": "CarFwdActivate" }],
                    "onPointerUp": [{ "target": "/L/InputController", "method": "CarFwdDeactivate" }] }] },
              { "name": "Bwd", "components": [
                  { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [250, 500] },
                  { "type": "Image" },
                  { "type": "EventTrigger", "onPointerDown": [{ "target": "/L/InputController", "method": "CarBwdActivate" }],
                    "onPointerUp": [{ "target": "/L/InputController", "method": "CarBwdDeactivate" }] }] }] }] }
        ] } })";
        auto prefab = Engine::Prefab::FromString(text, "tests/touch-level");
        ASSERT_NE(prefab, nullptr);
        root = Engine::Instantiate(*prefab, {}, Engine::Quaternion::Identity());
        ASSERT_NE(root, nullptr);
        // These pointers are borrowed from the tree under root and stay usable as long as those
        // nodes exist. The check below stops Build before a missing component is used.
        controller = root->FindChild("InputController")->GetComponent<MobileInputController>();
        player = root->FindChild("Player")->GetComponent<PlayerBehaviour>();
        manager = root->FindChild("GameManager")->GetComponent<GameManager>();
        Node* canvas = root->FindChild("Canvas");
        always = canvas->FindChild("Always");
        onFoot = canvas->FindChild("OnFoot");
        inCar = canvas->FindChild("InCar");
        scope = onFoot->FindChild("Scope");
        pad1 = always->FindChild("Pad1")->GetComponent<Touchpad>();
        pad2 = always->FindChild("Pad2")->GetComponent<Touchpad>();
        kills = always->FindChild("Kills")->GetComponent<Engine::Text>();
        ASSERT_TRUE(controller && player && manager && pad1 && pad2 && kills);
        // Lets the components run their set-up, so a test starts from a settled level and can
        // check the start state at once.
        Steps(2);
    }
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }
    // Clears the settings Build stored, auto-shoot among them, so the next test starts without
    // them.
    void TearDown() override { SaveLoad::ResetForTests(); }

    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
    Engine::UiService* ui = nullptr;
    Node* root = nullptr;
    MobileInputController* controller = nullptr;
    PlayerBehaviour* player = nullptr;
    GameManager* manager = nullptr;
    Node *always = nullptr, *onFoot = nullptr, *inCar = nullptr, *scope = nullptr;
    Touchpad *pad1 = nullptr, *pad2 = nullptr;
    Engine::Text* kills = nullptr;
};
}  // namespace

TEST_F(TouchLevel, StartsOnFootWithTheKillCounterOfLevelOne) {
    Build(false);
    EXPECT_EQ(kills->text, "Enemies Killed:0/2");
    EXPECT_TRUE(onFoot->ActiveSelf());
    EXPECT_FALSE(inCar->ActiveSelf());
    EXPECT_TRUE(controller->IsScopeAvailable());  // the rifle has a scope
    EXPECT_TRUE(scope->ActiveSelf());
    EXPECT_FALSE(controller->IsAutoShoot());
    // The counter follows the static death toll once a frame has run, so a step is needed before
    // the text is read.
    GameManager::deathtoll = 1;
    Steps(1);
    EXPECT_EQ(kills->text, "Enemies Killed:1/2");
    // The text stops at the goal, so 4 kills show as 2/2, while the toll itself keeps its real
    // value.
    GameManager::deathtoll = 4;  // a grenade took three in the goal's frame
    Steps(1);
    EXPECT_EQ(kills->text, "Enemies Killed:2/2");
    EXPECT_EQ(GameManager::deathtoll, 4);
}

TEST_F(TouchLevel, AWeaponWithoutScopeHidesTheScopeButtonAlsoAfterTheCar) {
    Build(false, "Pistol");
    EXPECT_FALSE(controller->IsScopeAvailable());
    EXPECT_FALSE(scope->ActiveSelf());
    // Leaving the car shows the on-foot group again. The scope button belongs to that group and
    // must stay hidden, as the pistol has no scope.
    controller->PlayerGetInCar();
    controller->PlayerGetOutCar();
    EXPECT_FALSE(scope->ActiveSelf());
}

TEST_F(TouchLevel, FirstPressedPadInOrderGivesTheLookValues) {
    Build(false);
    // The two pads meet at y = 360, so a press at 200 lands on the second one. With the first pad
    // free, the controller takes its look values from here.
    ui->PointerDown(kPadFinger, {900, 200});  // the second pad, lower right
    Steps(1);
    ui->PointerMove(kPadFinger, {910, 195});
    Steps(1);
    EXPECT_NEAR(controller->HorizontalRotationVar(), 1.22f, 1e-5f);
    EXPECT_NEAR(controller->VerticalRotationVar(), -0.61f, 1e-5f);
    Steps(1);  // the finger rests: nothing more to turn
    EXPECT_EQ(controller->HorizontalRotationVar(), 0.0f);
    EXPECT_EQ(controller->VerticalRotationVar(), 0.0f);

    // The first pad pressed too: only it counts.
    ui->PointerDown(2, {900, 600});
    Steps(1);
    // The first pad moves by (20, 0) and gives 20 x 0.122 = 2.44. The second moves by (-10, -95)
    // in the same frame, so a vertical value other than 0 would mean that it had been mixed in.
    ui->PointerMove(2, {920, 600});
    ui->PointerMove(kPadFinger, {900, 100});
    Steps(1);
    EXPECT_NEAR(controller->HorizontalRotationVar(), 2.44f, 1e-5f);
    EXPECT_EQ(controller->VerticalRotationVar(), 0.0f);
    ui->PointerUp(2, {920, 600});
    ui->PointerUp(kPadFinger, {900, 100});
    Steps(1);
    EXPECT_EQ(controller->HorizontalRotationVar(), 0.0f);
}

TEST_F(TouchLevel, StickDrivesTheOnFootAxesOnly) {
    Build(false);
    // An offset of (60, 30) from the stick's centre, which reads as 1 and 0.5 as in the stick's
    // own test. The car axis must stay at 0, because the stick serves walking.
    ui->PointerDown(kStickFinger, {200 + 60, 200 + 30});
    Steps(1);
    EXPECT_EQ(controller->HorizontalMovementVar(), 1.0f);
    EXPECT_EQ(controller->VerticalMovementVar(), 0.5f);
    EXPECT_EQ(controller->VerticalCarMovementVar(), 0.0f);
    // Straight up by 200, well outside the stick, which is the run zone. The release then has to
    // end the run as well.
    ui->PointerMove(kStickFinger, {200, 400});
    Steps(1);
    EXPECT_TRUE(controller->IsRun());
    ui->PointerUp(kStickFinger, {200, 400});
    Steps(1);
    EXPECT_FALSE(controller->IsRun());
    EXPECT_EQ(controller->VerticalMovementVar(), 0.0f);
}

TEST_F(TouchLevel, AutoShootHoldsFireExactlyWhileAnEnemyIsUnderTheCrosshair) {
    Build(true);
    EXPECT_TRUE(controller->IsAutoShoot());
    Node* zone = world.CreateNode("Zone");
    zone->SetTag(Tags::EnemyDamagable);
    // The camera looks along z from x = 0.5 and y = 1.6, so the box stands right under the
    // crosshair, 12 units from the origin.
    zone->SetPosition({0.5f, 1.6f, 12});
    zone->AddComponent<Engine::BoxCollider>()->size = {4, 4, 0.5f};
    // Fire is released by hand first, so the pressed state found below can come from auto-shoot
    // alone.
    controller->FirePressedFalse();
    Steps(2);
    EXPECT_EQ(controller->HitObjectTag(), "EnemyDamagable");
    EXPECT_TRUE(controller->FirePressed());
    zone->SetActive(false);  // the sky
    // The reverse check: fire is set as held and no enemy is left in view, so auto-shoot itself
    // has to let go. With nothing hit, the tag is empty.
    controller->FirePressedTrue();
    Steps(1);
    EXPECT_EQ(controller->HitObjectTag(), "");
    EXPECT_FALSE(controller->FirePressed());
}

TEST_F(TouchLevel, OppositeCarButtonsShareOneAxis) {
    Build(false);
    Node* hint = world.CreateNode("CarHint");
    // The hint is shown before getting in, since a hint that was never visible would prove nothing
    // about being hidden.
    controller->_availableCarUI = hint;
    controller->ShowAvailableCarUI();
    controller->PlayerGetInCar();
    EXPECT_FALSE(hint->ActiveSelf()) << "no hint to get in while driving";
    EXPECT_TRUE(inCar->ActiveSelf());
    EXPECT_FALSE(onFoot->ActiveSelf());
    // No frame runs between the press and the read: the button's trigger calls the controller
    // during the pointer event itself.
    ui->PointerDown(3, {100, 500});  // forward held
    EXPECT_EQ(controller->VerticalCarMovementVar(), 1.0f);
    // The buttons write one shared value and the latest event wins: forward sets 1, backward then
    // sets -1, and letting go of backward sets 0 although forward is still down.
    ui->PointerDown(4, {250, 500});
    EXPECT_EQ(controller->VerticalCarMovementVar(), -1.0f);
    ui->PointerUp(4, {250, 500});
    EXPECT_EQ(controller->VerticalCarMovementVar(), 0.0f);  // forward is still held
    EXPECT_TRUE(ui->IsPointerDown(3));
    EXPECT_EQ(controller->VerticalMovementVar(), 0.0f);
}

TEST_F(TouchLevel, WeaponButtonWrapsToTheFirstWeapon) {
    Build(false);
    EXPECT_EQ(controller->WeaponIndex, 0);
    // With two weapons the index goes 0, 1 and back to 0.
    controller->UpdateWeaponIndex();
    EXPECT_EQ(controller->WeaponIndex, 1);
    EXPECT_TRUE(controller->IsChangeWeaponPressed());
    controller->UpdateWeaponIndex();
    EXPECT_EQ(controller->WeaponIndex, 0);
    // Reading the flag clears it, so one press of the button changes the weapon once. The second
    // read in a row is therefore false.
    EXPECT_TRUE(controller->IsChangeWeaponPressed());
    EXPECT_FALSE(controller->IsChangeWeaponPressed());
}

TEST_F(TouchLevel, PauseHidesEveryGroupAndResumeShowsTheOneThatFits) {
    Build(false);
    manager->StopGame();
    EXPECT_FALSE(always->ActiveSelf());
    EXPECT_FALSE(onFoot->ActiveSelf());
    EXPECT_FALSE(inCar->ActiveSelf());
    // The player changes to driving during the pause, so resuming has to ask the player for the
    // state and cannot just bring back the group that was shown before.
    player->SetIsDrivingCar(true);
    manager->ResumeGame();
    EXPECT_TRUE(always->ActiveSelf());
    EXPECT_TRUE(inCar->ActiveSelf());
    EXPECT_FALSE(onFoot->ActiveSelf());

    // On foot again: the scope button follows what the set-up recorded.
    controller->StopResume();
    // StopResume switches between the two states: the first call stops the running game and the
    // second resumes it.
    EXPECT_TRUE(manager->IsGameStopped());
    player->SetIsDrivingCar(false);
    // Hidden by hand during the pause. The rifle has a scope, so resuming on foot must show the
    // button again.
    scope->SetActive(false);
    controller->StopResume();
    EXPECT_FALSE(manager->IsGameStopped());
    EXPECT_TRUE(onFoot->ActiveSelf());
    EXPECT_FALSE(inCar->ActiveSelf());
    EXPECT_TRUE(scope->ActiveSelf());

    // The end of the game hides the controls in the same way as a pause does.
    manager->EndGame();
    EXPECT_FALSE(always->ActiveSelf());
    EXPECT_FALSE(onFoot->ActiveSelf());
}

// Build is not called, so the world has neither a player nor a game manager. The controller must
// report the missing player and go on working.
TEST_F(TouchLevel, ALevelWithoutPlayerIsOneLineAndNoScopeButton) {
    Engine::LogCapture capture;
    Node* n = world.CreateNode("Lone");
    Node* button = world.CreateNode("ScopeButton");
    auto* lone = n->AddComponent<MobileInputController>();
    // Assigned before the first frame, so the controller's set-up finds the button and can hide
    // it.
    lone->_scopeButton = button;
    Steps(1);
    EXPECT_TRUE(capture.Contains("MobileInputController: No Player with PlayerBehaviour script was found."));
    EXPECT_FALSE(button->ActiveSelf());
    // Without a player there are no weapons to step through, so the index stays at 0.
    lone->UpdateWeaponIndex();
    EXPECT_EQ(lone->WeaponIndex, 0);
    lone->StopResume();  // no game manager: nothing
}
