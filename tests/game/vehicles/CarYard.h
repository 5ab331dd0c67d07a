#pragma once

// Cars from templates/car.json in the headless engine. WheelYard: the ground, an input
// controller whose car values the test sets, and cars. The boarding tests use the player yard
// (real player, camera and keyboard controller) with cars and a game manager added.
#include <gtest/gtest.h>

#include <string>

#include "game/common/GameTypes.h"
#include "game/input/DesktopInputController.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehicleGN.h"
#include "game/vehicles/VehicleHP.h"
#include "game/vehicles/WheelDrive.h"
#include "platform/EngineServices.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Screen.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/TempDataFolder.h"

namespace HarnvikTest {

/// The input contract with its car values set by the test instead of a device.
class CarInput : public Harnvik::DesktopInputController {
public:
    void Set(float steering, float throttle, bool brake) {
        _horizontalCarMovementVar = steering;
        _verticalCarMovementVar = throttle;
        _isBrakePressed = brake;
    }

protected:
    void Initialize() override {}
    void UpdateVariables() override {}
};

/// A car by its parts.
struct Car {
    Engine::Node* node = nullptr;
    Harnvik::Vehicle* vehicle = nullptr;
    Harnvik::WheelDrive* drive = nullptr;
    Engine::Rigidbody* body = nullptr;

    Engine::WheelCollider* Wheel(const char* name) const {
        return node->FindChild(name)->GetComponent<Engine::WheelCollider>();
    }
    float Speed() const { return body->Velocity().Magnitude(); }
    /// Speed along the car's own forward axis.
    float ForwardSpeed() const { return Engine::Vector3::Dot(body->Velocity(), node->Forward()); }
};

/// A car from the game's template. Without a game manager in the world, pass `withAdapter`
/// false: the car's notifier adapter is switched off before it can look for one.
inline Car MakeCar(Engine::Vector3 at, float yaw = 0.0f, bool withAdapter = true) {
    Car car;
    auto prefab = Engine::Assets::Load<Engine::Prefab>("templates/car.json");
    if (!prefab) return car;
    car.node = Engine::Instantiate(*prefab, at, Engine::Quaternion::Euler(0, yaw, 0));
    if (!car.node) return car;
    car.vehicle = car.node->GetComponent<Harnvik::Vehicle>();
    car.drive = car.node->GetComponent<Harnvik::WheelDrive>();
    car.body = car.node->GetComponent<Engine::Rigidbody>();
    if (!withAdapter) car.node->GetComponent<Harnvik::VehicleGN>()->SetEnabled(false);
    return car;
}

class WheelYard {
public:
    /// `slope`: the ground's tilt about x in degrees (positive: the ground rises toward +z).
    explicit WheelYard(float slope = 0.0f) {
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Random::InitState(3);
        services = Engine::AddEngineServices(world, nullptr, true);
        Engine::Node* ground = world.CreateNode("Ground");
        ground->SetRotation(Engine::Quaternion::Euler(-slope, 0, 0));
        ground->SetPosition(ground->Rotation() * Engine::Vector3{0, -0.5f, 0});
        ground->AddComponent<Engine::BoxCollider>()->size = {200, 1, 200};
        Engine::Node* inputNode = world.CreateNode("InputController");
        inputNode->SetTag("InputController");
        input = inputNode->AddComponent<CarInput>();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }

    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
    CarInput* input = nullptr;
};

}  // namespace HarnvikTest
