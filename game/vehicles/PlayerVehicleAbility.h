#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Node;
}

namespace Harnvik {

class InputController;
class PlayerBehaviour;
class Vehicle;

/// The player's side of cars, on the player's node. On foot it shows the car hint while a usable
/// car is under the crosshair within reach and gets in on the use press; while driving it keeps
/// the player in the car's seat and gets out on the use press. Getting in and out switch the
/// controls, the camera, the body, the guns and the capsule's collisions in a fixed order.
class PlayerVehicleAbility : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<PlayerVehicleAbility>& t);

    /// The car entered last (kept after getting out), or nullptr.
    Vehicle* CurrentVehicle() const { return currentVechicleBehaviour.Get(); }

    // Designer values, in declaration order.
    bool _hideSkinWhileDriving = true;
    /// The visible body; unset: the body of the player's rig (its hips bone and all below).
    Engine::Ref<Engine::Node> _skin;
    /// On-foot interface elements hidden while driving.
    std::vector<Engine::Ref<Engine::Node>> _disappearingUI;
    /// Reach for getting into a car, metres from the player to the car's pivot (strictly less).
    float minCarDistance = 3.0f;

protected:
    void Start() override;
    void Update() override;

    Engine::Ref<PlayerBehaviour> _playerBehaviour;
    Engine::Ref<InputController> _inputController;
    Engine::Ref<Vehicle> currentVechicleBehaviour;

private:
    /// The crosshair is on a node tagged "Car", closer than minCarDistance, not exploded.
    bool CheckNearbyVehicles() const;
    void GetInCar();
    void GetOutCar();
    /// The capsule takes part in collisions again (timed call after getting out).
    void ActivateDetectionCollisions();
};

}  // namespace Harnvik
