#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/vehicles/DriveType.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Prefab;
class WheelCollider;
}  // namespace Engine

namespace Harnvik {

class InputController;
class Vehicle;

/// Turns the driver's input into the car's physics wheels, on the car's root beside its Vehicle.
/// Front wheels (local z > 0) steer, rear wheels (z < 0) take the hand brake, and the drive type
/// says which get the motor torque; a wheel at z = 0 only takes motor torque, like a front one.
/// The rear brakes are rewritten every frame, so after Brake() a car nobody drives is held by
/// its front wheels. The visible wheel models (the first child of each wheel node) follow the
/// colliders' world poses. Everything freezes once the game has ended.
class WheelDrive : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<WheelDrive>& t);

    /// Set by the car's notifier adapter at the end of the game.
    void SetIsGameFinished(bool finished) { isGameFinished = finished; }
    /// Every wheel's brake torque becomes `brakeTorque` (the parking brake).
    void Brake();
    /// Every wheel's brake torque becomes 0.
    void DeactivateBrake();
    /// The wheels in hierarchy order, as found at set-up.
    const std::vector<Engine::Ref<Engine::WheelCollider>>& Wheels() const { return m_Wheels; }
    float Angle() const { return angle; }
    float Torque() const { return torque; }
    float HandBrake() const { return handBrake; }

    // Designer values, in declaration order.
    /// Steering angle at full input, degrees.
    float maxAngle = 30.0f;
    /// Motor torque on each driven wheel at full throttle, N·m.
    float maxTorque = 500.0f;
    /// Torque of the hand brake and the parking brake, N·m.
    float brakeTorque = 30000.0f;
    /// The visible wheel, copied under every wheel node at set-up; unset: no models are moved.
    std::shared_ptr<Engine::Prefab> wheelShape;
    /// Car speed (m/s) at which the physics changes its wheel sub-steps.
    float criticalSpeed = 5.0f;
    std::int32_t stepsBelow = 5;
    std::int32_t stepsAbove = 1;
    DriveType driveType = DriveType::RearWheelDrive;

protected:
    /// Finds the wheels, makes their models, finds the car's Vehicle and the input controller.
    void Start() override;
    void Update() override;

    std::vector<Engine::Ref<Engine::WheelCollider>> m_Wheels;
    Engine::Ref<InputController> inputController;
    Engine::Ref<Vehicle> vehicleScirpt;
    float angle = 0.0f;
    float torque = 0.0f;
    float handBrake = 0.0f;
    bool isGameFinished = false;

private:
    void FindWheels();
    bool _wheelsFound = false;
};

}  // namespace Harnvik
