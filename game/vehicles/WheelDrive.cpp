/*
 * Collects the car's wheel colliders once, then each frame turns the input into steering, motor
 * and brake values and writes them to the wheels by their place along local z. Start, Brake and
 * DeactivateBrake all go through FindWheels, so the brakes can be used before Start has run.
 * Update works only on the list they filled, and SetIsGameFinished switches it off.
 */
#include "game/vehicles/WheelDrive.h"

#include "game/common/Tags.h"
#include "game/input/InputController.h"
#include "game/vehicles/Vehicle.h"
#include "platform/content/Prefab.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/World.h"
#include "platform/physics/WheelCollider.h"

namespace Harnvik {

void WheelDrive::Reflect(Engine::TypeBuilder<WheelDrive>& t) {
    t.Field("maxAngle", &WheelDrive::maxAngle)
        .Field("maxTorque", &WheelDrive::maxTorque)
        .Field("brakeTorque", &WheelDrive::brakeTorque)
        .Field("wheelShape", &WheelDrive::wheelShape)
        .Field("criticalSpeed", &WheelDrive::criticalSpeed)
        .Field("stepsBelow", &WheelDrive::stepsBelow)
        .Field("stepsAbove", &WheelDrive::stepsAbove)
        .Field("driveType", &WheelDrive::driveType)
        .State("angle", &WheelDrive::angle)
        .State("torque", &WheelDrive::torque)
        .State("handBrake", &WheelDrive::handBrake)
        .State("isGameFinished", &WheelDrive::isGameFinished);
}

void WheelDrive::FindWheels() {
    if (_wheelsFound) return;
    // The search runs once per component, so wheels added to the hierarchy later are not driven or
    // braked.
    _wheelsFound = true;
    m_Wheels.clear();
    for (Engine::WheelCollider* wheel : GetNode().GetComponentsInChildren<Engine::WheelCollider>(true))
        m_Wheels.emplace_back(wheel);
}

void WheelDrive::Start() {
    FindWheels();
    if (wheelShape) {
        for (const auto& ref : m_Wheels) {
            Engine::WheelCollider* wheel = ref.Get();
            if (!wheel) continue;
            Engine::Node& node = wheel->GetNode();
            // The copy becomes a child of the wheel node, which is where Update looks for the
            // model it moves.
            Engine::Instantiate(*wheelShape, node.Position(), node.Rotation(), &node);
        }
    }
    vehicleScirpt = GetNode().GetComponent<Vehicle>();
    if (Engine::Node* input = Engine::World::Current().FindWithTag(Tags::InputController))
        inputController = input->GetComponent<InputController>();
}

void WheelDrive::Brake() {
    FindWheels();
    for (const auto& ref : m_Wheels)
        if (Engine::WheelCollider* wheel = ref.Get()) wheel->brakeTorque = brakeTorque;
}

void WheelDrive::DeactivateBrake() {
    FindWheels();
    for (const auto& ref : m_Wheels)
        if (Engine::WheelCollider* wheel = ref.Get()) wheel->brakeTorque = 0.0f;
}

void WheelDrive::Update() {
    // Leaving here keeps the last steering, torque and brake values on the wheels; nothing resets
    // them.
    if (isGameFinished) return;
    if (m_Wheels.empty()) return;
    if (Engine::WheelCollider* first = m_Wheels.front().Get())
        first->ConfigureVehicleSubsteps(criticalSpeed, stepsBelow, stepsAbove);

    const Vehicle* vehicle = vehicleScirpt.Get();
    const InputController* input = inputController.Get();
    // Steering scales with the input: with maxAngle 30, an input of 0.5 gives 15 degrees. If the
    // vehicle, the permission to drive or the input is missing, all three values become 0, and the
    // loop below still writes them, so the last driver's torque does not linger.
    if (vehicle && vehicle->CanBeDriven() && input) {
        angle = maxAngle * input->HorizontalCarMovementVar();
        torque = maxTorque * input->VerticalCarMovementVar();
        handBrake = input->IsBrakePressed() ? brakeTorque : 0.0f;
    } else {
        angle = torque = handBrake = 0.0f;
    }

    for (const auto& ref : m_Wheels) {
        Engine::WheelCollider* wheel = ref.Get();
        if (!wheel) continue;
        Engine::Node& node = wheel->GetNode();
        const float z = node.LocalPosition().z;
        const bool front = z > 0.0f;
        const bool rear = z < 0.0f;
        if (front) wheel->steerAngle = angle;
        // This undoes Brake() on the rear wheels in the next frame: they go from brakeTorque to 0
        // unless the hand brake is pressed. Front brakes are not written here and keep their value
        // until DeactivateBrake.
        if (rear) wheel->brakeTorque = handBrake;
        // Rear drive feeds only the first of these two lines and front drive only the second; any
        // other drive type passes both tests between them, so each wheel gets the full torque.
        if (rear && driveType != DriveType::FrontWheelDrive) wheel->motorTorque = torque;
        if (!rear && driveType != DriveType::RearWheelDrive) wheel->motorTorque = torque;
        if (wheelShape && node.ChildCount() > 0) {
            Engine::Vector3 position;
            Engine::Quaternion rotation;
            wheel->GetWorldPose(position, rotation);
            Engine::Node* model = node.GetChild(0);
            model->SetPosition(position);
            model->SetRotation(rotation);
        }
    }
}

}  // namespace Harnvik
