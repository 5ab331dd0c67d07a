// Getting into a car under the crosshair, riding, the car camera, getting out, and pause while
// driving: the real player, camera and keyboard controller in the yard, with cars from the game's
// template, driven by input replays as a person would.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/enemies/EnemyBehaviour.h"
#include "game/enemies/KillTally.h"
#include "game/flow/GameManager.h"
#include "game/vehicles/PlayerVehicleAbility.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Text.h"
#include "tests/game/player/PlayerYardFixture.h"
#include "tests/game/vehicles/CarYard.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

float SignedDelta(float a, float b) { return std::fmod(a - b + 540.0f, 360.0f) - 180.0f; }

class Boarding : public PlayerYard {
protected:
    /// The yard with a game manager, the car hint and one car whose side faces the player,
    /// its pivot `distance` metres ahead. The view is pitched down onto the car's flank.
    void BuildWithCar(float distance) {
        Harnvik::GameManager::maxno = 1000;
        Build(R"(, { "name": "GameManager", "tag": "GameManager", "components": [{ "type": "GameManager" }] },
                   { "name": "CarHint", "active": false, "components": [{ "type": "Text" }] },
                   { "name": "Hud" })");
        input = root->FindChild("InputController")->GetComponent<Harnvik::DesktopInputController>();
        hint = root->FindChild("CarHint");
        input->_availableCarUI = hint;
        input->_availableCarText = hint->GetComponent<Engine::Text>();
        // The crosshair passes the player's own capsule, as in the play scene.
        input->_shootingLayers.value =
            Engine::Physics::DefaultRaycastLayers & ~Engine::LayerMask::GetMask({"Player"});
        ability = playerNode->AddComponent<Harnvik::PlayerVehicleAbility>();
        ability->_disappearingUI = {Engine::Ref<Engine::Node>(root->FindChild("Hud"))};
        car = MakeCar({0, 0.5f, distance}, 90.0f);
        ASSERT_NE(car.node, nullptr);
        Settle();
        Replay("F 1 mouse move 0 -20\n");
        Steps(40);
    }
    void PressUse() {
        Replay("F 1 key down F\nF 2 key up F\n");
        Steps(3);
    }
    Engine::Node* Skin() const { return animator->GetBoneTransform(Engine::HumanBodyBones::Hips); }

    Harnvik::DesktopInputController* input = nullptr;
    Engine::Node* hint = nullptr;
    Harnvik::PlayerVehicleAbility* ability = nullptr;
    Car car;
};

TEST_F(Boarding, ACarWithinReachUnderTheCrosshairShowsTheHintAndIsBoarded) {
    BuildWithCar(2.9f);
    ASSERT_EQ(input->HitOjbect(), car.node) << "the crosshair must rest on the car";
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_EQ(input->_availableCarText->text, "Press F to get in");
    PressUse();
    EXPECT_TRUE(player->IsDrivingCar());
    EXPECT_TRUE(car.vehicle->IsPlayerIn());
    EXPECT_TRUE(car.vehicle->CanBeDriven());
    EXPECT_FALSE(hint->ActiveSelf());
}

TEST_F(Boarding, ACarBeyondReachShowsNoHintAndCannotBeBoarded) {
    BuildWithCar(3.3f);
    ASSERT_EQ(input->HitOjbect(), car.node);
    EXPECT_FALSE(hint->ActiveSelf());
    PressUse();
    EXPECT_FALSE(player->IsDrivingCar());
    // The press was used up: walking into reach later does not board by itself.
    car.node->SetPosition(car.node->Position() - Vector3{0, 0, 0.6f});
    Steps(10);
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_FALSE(player->IsDrivingCar());
}

TEST_F(Boarding, AnExplodedCarShowsNoHintAndCannotBeBoarded) {
    BuildWithCar(2.9f);
    car.node->GetComponent<Harnvik::VehicleHP>()->Explode();
    Steps(2);
    EXPECT_FALSE(hint->ActiveSelf());
    PressUse();
    EXPECT_FALSE(player->IsDrivingCar());
}

TEST_F(Boarding, GettingInClosesTheScopeHidesBodyAndGunsAndTheCameraFollowsTheCar) {
    BuildWithCar(2.9f);
    Replay("F 1 mouse down 1\n");
    Steps(20);
    ASSERT_TRUE(player->IsScoping());
    Replay("F 1 mouse up 1\nF 1 key down F\nF 2 key up F\n");
    Steps(3);
    ASSERT_TRUE(player->IsDrivingCar());
    EXPECT_FALSE(player->IsScoping());
    EXPECT_FALSE(camera->IsScopeActivated());
    EXPECT_FALSE(Skin()->ActiveSelf());
    for (const auto& gun : player->WeaponSettings().AllWeapons()) EXPECT_FALSE(gun->ActiveSelf());
    EXPECT_FALSE(root->FindChild("Hud")->ActiveSelf());
    EXPECT_TRUE(animator->GetBool("InCar"));
    EXPECT_FALSE(capsule->detectCollisions);
    Steps(120);
    EXPECT_NEAR(Vector3::Distance(pivot->Position(), car.node->Position()), 4.0f, 0.01f);
    EXPECT_LT(Vector3::Distance(playerNode->Position(), car.vehicle->PlayerSit()->Position()), 1e-4f);
}

TEST_F(Boarding, GettingOutPutsThePlayerAtTheExitOnFootWithHisGun) {
    BuildWithCar(2.9f);
    PressUse();
    ASSERT_TRUE(player->IsDrivingCar());
    Steps(30);
    Replay("F 1 key down F\nF 2 key up F\n");
    Steps(2);  // the press lands in frame 1, the player is out at its end
    EXPECT_FALSE(player->IsDrivingCar());
    EXPECT_FALSE(car.vehicle->IsPlayerIn());
    EXPECT_FALSE(car.vehicle->CanBeDriven());
    const Engine::Node* exit = car.vehicle->PlayerStand();
    EXPECT_TRUE(Skin()->ActiveSelf());
    const auto& guns = player->WeaponSettings().AllWeapons();
    ASSERT_EQ(guns.size(), 2u);
    EXPECT_TRUE(guns[0]->ActiveSelf()) << "the rifle in hand";
    EXPECT_FALSE(guns[1]->ActiveSelf()) << "the pistol stays away";
    EXPECT_TRUE(root->FindChild("Hud")->ActiveSelf());
    EXPECT_FALSE(animator->GetBool("InCar"));
    Steps(60);
    EXPECT_TRUE(capsule->detectCollisions);
    EXPECT_LT(std::hypot(playerNode->Position().x - exit->Position().x,
                         playerNode->Position().z - exit->Position().z),
              0.3f)
        << "dropped from 1.5 m above the exit point";
    EXPECT_LT(playerNode->Position().y, 0.2f) << "and landed";
}

TEST_F(Boarding, TheCarCameraSwingsBackBehindTheCarAfterOneAndAHalfSeconds) {
    BuildWithCar(2.9f);
    PressUse();
    Steps(180);
    const float carYaw = car.node->EulerAngles().y;
    EXPECT_LT(std::fabs(SignedDelta(pivot->EulerAngles().y, carYaw)), 1.0f) << "behind the car";
    EXPECT_NEAR(pivot->EulerAngles().x, 30.0f, 1.0f);

    Replay("F 1 mouse move 100 0\n");  // 40 degrees to the right
    Steps(60);                         // one second without further look input
    EXPECT_NEAR(SignedDelta(pivot->EulerAngles().y, carYaw), 40.0f, 2.0f) << "the chosen view holds";
    Steps(24);  // 1.4 s
    EXPECT_NEAR(SignedDelta(pivot->EulerAngles().y, carYaw), 40.0f, 2.0f);
    Steps(60);  // 2.4 s
    EXPECT_LT(std::fabs(SignedDelta(pivot->EulerAngles().y, carYaw)), 25.0f) << "swinging back";
    Steps(180);
    EXPECT_LT(std::fabs(SignedDelta(pivot->EulerAngles().y, carYaw)), 1.0f);
}

TEST_F(Boarding, TheCarCameraPitchIsHeldWithinItsLimits) {
    BuildWithCar(2.9f);
    PressUse();
    Steps(30);
    Replay("F 1 mouse move 0 -400\n");  // far down
    Steps(60);
    EXPECT_NEAR(pivot->EulerAngles().x, 45.0f, 0.5f);
    Replay("F 1 mouse move 0 600\n");  // far up
    Steps(60);
    EXPECT_NEAR(SignedDelta(pivot->EulerAngles().x, 0.0f), -15.0f, 0.5f);
}

TEST_F(Boarding, PauseWhileDrivingStopsTheEngineSoundAndResumePlaysIt) {
    BuildWithCar(2.9f);
    auto* manager = root->FindChild("GameManager")->GetComponent<Harnvik::GameManager>();
    Car other = MakeCar({15, 0.5f, 0});
    Steps(2);
    PressUse();
    Engine::AudioSource* engine = car.vehicle->IdleSound();
    ASSERT_TRUE(engine->IsPlaying());
    manager->StopGame();
    EXPECT_FALSE(engine->IsPlaying());
    manager->ResumeGame();
    EXPECT_TRUE(engine->IsPlaying());
    EXPECT_FALSE(other.vehicle->IdleSound()->IsPlaying()) << "a car nobody sits in stays silent";

    Replay("F 1 key down F\nF 2 key up F\n");
    Steps(3);
    ASSERT_FALSE(player->IsDrivingCar());
    manager->StopGame();
    manager->ResumeGame();
    EXPECT_FALSE(engine->IsPlaying()) << "resuming on foot leaves every car silent";
}

}  // namespace
}  // namespace HarnvikTest

namespace HarnvikTest {
namespace {

// The car is the player's while he drives: running an enemy over kills him and counts as a
// car kill.
TEST_F(Boarding, ADrivenCarKillsTheEnemyItTouches) {
    BuildWithCar(2.9f);
    auto prefab = Engine::Assets::Load<Engine::Prefab>("templates/enemy_soldier.json");
    ASSERT_NE(prefab, nullptr);
    // Ahead of the car's nose (the car faces +x), looking away so he does not shoot first.
    Engine::Node* node = Engine::Instantiate(*prefab, car.node->Position() + Vector3{9, -0.5f, 0},
                                             Engine::Quaternion::Euler(0, 90, 0));
    auto* enemy = node->GetComponent<Harnvik::EnemyBehaviour>();
    ASSERT_NE(enemy, nullptr);
    Harnvik::GameManager::deathtoll = 0;
    PressUse();
    ASSERT_TRUE(player->IsDrivingCar());
    Replay("F 1 key down W\n");
    for (int i = 0; i < 300 && enemy->IsAlive(); ++i) Steps(1);
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_EQ(Harnvik::KillTally::Count(Harnvik::KillCause::Car), 1);
    EXPECT_EQ(Harnvik::GameManager::deathtoll, 1);
}

}  // namespace
}  // namespace HarnvikTest
