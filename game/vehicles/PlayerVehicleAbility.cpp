/*
 * Moves the player between walking and driving, and holds the player on the seat in between.
 * Update is the driver: it reads the use press and, depending on the player's driving flag, calls
 * GetInCar or GetOutCar. The car under the crosshair comes from the input controller, and the
 * entered one is remembered for the seat, the exit and the exit point. Both transitions rely on
 * Update having checked the player and input references.
 */
#include "game/vehicles/PlayerVehicleAbility.h"

#include "game/camera/TPSCamera.h"
#include "game/common/Tags.h"
#include "game/input/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehicleHP.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"

namespace Harnvik {

using Engine::Vector3;

void PlayerVehicleAbility::Reflect(Engine::TypeBuilder<PlayerVehicleAbility>& t) {
    t.Field("_hideSkinWhileDriving", &PlayerVehicleAbility::_hideSkinWhileDriving)
        .Field("_skin", &PlayerVehicleAbility::_skin)
        .Field("_disappearingUI", &PlayerVehicleAbility::_disappearingUI)
        .Field("minCarDistance", &PlayerVehicleAbility::minCarDistance)
        .Method("ActivateDetectionCollisions", &PlayerVehicleAbility::ActivateDetectionCollisions);
}

void PlayerVehicleAbility::Start() {
    Engine::World& world = Engine::World::Current();
    if (Engine::Node* player = world.FindWithTag(Tags::Player))
        _playerBehaviour = player->GetComponent<PlayerBehaviour>();
    if (Engine::Node* input = world.FindWithTag(Tags::InputController))
        _inputController = input->GetComponent<InputController>();
    if (!_playerBehaviour)
        Engine::Log::Error("PlayerVehicleAbility: has not found PlayerBehaviour in the game.");
    if (!_inputController)
        Engine::Log::Error("PlayerVehicleAbility: has not found InputController in the game.");
    // The rig builds its bones when it wakes, so a template cannot name the body ahead of time.
    if (!_skin && _playerBehaviour) {
        if (const Engine::Animator* animator = _playerBehaviour->GetAnimator())
            _skin = animator->GetBoneTransform(Engine::HumanBodyBones::Hips);
    }
}

// The distance test is strict: at the default reach a car 2.9 m away qualifies and one at exactly
// 3.0 m does not. A car without a VehicleHP counts as not exploded.
bool PlayerVehicleAbility::CheckNearbyVehicles() const {
    const InputController* input = _inputController.Get();
    const PlayerBehaviour* player = _playerBehaviour.Get();
    if (!input || !player || input->HitObjectTag() != Tags::Car) return false;
    const Engine::Node* car = input->HitOjbect();
    if (!car) return false;
    if (Vector3::Distance(player->GetNode().Position(), car->Position()) >= minCarDistance) return false;
    const VehicleHP* hp = car->GetComponent<VehicleHP>();
    return !hp || !hp->WasExplode();
}

void PlayerVehicleAbility::Update() {
    PlayerBehaviour* player = _playerBehaviour.Get();
    InputController* input = _inputController.Get();
    if (!player || !input) return;
    if (player->IsDrivingCar()) {
        if (const Vehicle* car = currentVechicleBehaviour.Get()) {
            if (const Engine::Node* seat = car->PlayerSit()) {
                // The seat is copied every frame because the player is not parented to the car
                // here; without this the player would stay behind as the car drives off.
                player->GetNode().SetPosition(seat->Position());
                player->GetNode().SetRotation(seat->Rotation());
            }
        }
        if (input->IsUsePressed()) GetOutCar();
        // Returning here keeps one press to one transition: the press that gets the player out
        // cannot reach the get-in test below in the same frame.
        return;
    }
    if (CheckNearbyVehicles()) {
        input->ShowAvailableCarUI();
    } else {
        input->DisappearAvailableCarUI();
    }
    if (input->IsUsePressed() && CheckNearbyVehicles()) GetInCar();
}

void PlayerVehicleAbility::GetInCar() {
    PlayerBehaviour& player = *_playerBehaviour;
    InputController& input = *_inputController;
    Engine::Node* carNode = input.HitOjbect();
    Vehicle* car = carNode ? carNode->GetComponent<Vehicle>() : nullptr;
    // This test comes before any state changes, so a failure leaves the player fully on foot.
    if (!car) {
        Engine::Log::Error("PlayerVehicleAbility: the car under the crosshair has no Vehicle script.");
        return;
    }
    if (player.IsScoping()) player.ScopeOff();
    input.PlayerGetInCar();
    currentVechicleBehaviour = car;
    car->SetCanBeDriven(true);
    player.SetIsDrivingCar(true);
    player.SetIsAiming(false);
    for (const auto& ui : _disappearingUI)
        if (Engine::Node* node = ui.Get()) node->SetActive(false);
    Engine::Animator* animator = player.GetAnimator();
    if (animator) animator->SetBool(player.AnimationParams().CarBool(), true);
    // The player is placed inside the car each frame, where an active capsule would collide with
    // the car's own body.
    if (Engine::CharacterController* capsule = player.GetCharacterController())
        capsule->detectCollisions = false;
    if (TPSCamera* camera = player.CameraBehaviour()) camera->SetCarTarget(carNode);
    car->PlayerGetIn();
    if (_hideSkinWhileDriving)
        if (Engine::Node* skin = _skin.Get()) skin->SetActive(false);
    // All weapons are hidden, whichever is in hand; getting out shows only the current one again.
    for (const auto& weapon : player.WeaponSettings().AllWeapons())
        if (Engine::Node* node = weapon.Get()) node->SetActive(false);
}

void PlayerVehicleAbility::GetOutCar() {
    PlayerBehaviour& player = *_playerBehaviour;
    _inputController->PlayerGetOutCar();
    // The car may no longer exist. The player still leaves the driving state then; only the calls
    // on the car and the move to its exit point are skipped.
    Vehicle* car = currentVechicleBehaviour.Get();
    if (car) {
        car->PlayerGetOut();
        car->SetCanBeDriven(false);
    }
    player.SetIsDrivingCar(false);
    if (Engine::Animator* animator = player.GetAnimator())
        animator->SetBool(player.AnimationParams().CarBool(), false);
    for (const auto& ui : _disappearingUI)
        if (Engine::Node* node = ui.Get()) node->SetActive(true);
    if (const Engine::Node* stand = car ? car->PlayerStand() : nullptr) {
        Engine::Node& node = player.GetNode();
        // The player is set 1.5 m above the exit point, so a point at height 2 gives 3.5. Only the
        // yaw is taken over, which keeps the player upright beside a tilted car.
        node.SetPosition(stand->Position() + Vector3::Up() * 1.5f);
        node.SetRotation(Engine::Quaternion::Euler(0.0f, stand->EulerAngles().y, 0.0f));
    }
    if (_hideSkinWhileDriving)
        if (Engine::Node* skin = _skin.Get()) skin->SetActive(true);
    if (Engine::Node* weapon = player.WeaponSettings().CurrentWeapon()) weapon->SetActive(true);
    // Waiting one and a half physics steps, 0.03 s for a step of 0.02 s, lets the player's move
    // away from the car settle before the capsule collides again. The call goes by name, so the
    // string must match the one registered in Reflect.
    Invoke("ActivateDetectionCollisions", 1.5f * Engine::Time::FixedDeltaTime());
}

void PlayerVehicleAbility::ActivateDetectionCollisions() {
    if (PlayerBehaviour* player = _playerBehaviour.Get())
        if (Engine::CharacterController* capsule = player->GetCharacterController())
            capsule->detectCollisions = true;
}

}  // namespace Harnvik
