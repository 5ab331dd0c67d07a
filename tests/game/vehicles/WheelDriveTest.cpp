// The wheel drive, the suspension helper and the car's engine sound on cars from the game's
// template, against the real physics, headless.
#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicles/EasySuspension.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Node.h"
#include "tests/game/vehicles/CarYard.h"

using Engine::Vector3;
using Harnvik::DriveType;

namespace HarnvikTest {
namespace {

// These names must match the wheel nodes in the car template, because Car::Wheel uses the node it
// finds directly.
const char* kFront[] = {"WheelFL", "WheelFR"};
const char* kRear[] = {"WheelRL", "WheelRR"};

TEST(WheelDriveTorque, DriveTypeSaysWhichWheelsTakeTheThrottle) {
    struct Case {
        DriveType type;
        float throttle;
        float front;
        float rear;
    };
    const Case cases[] = {
        {DriveType::RearWheelDrive, 1.0f, 0.0f, 500.0f},  {DriveType::FrontWheelDrive, 1.0f, 500.0f, 0.0f},
        {DriveType::AllWheelDrive, 1.0f, 500.0f, 500.0f}, {DriveType::RearWheelDrive, -1.0f, 0.0f, -500.0f},
        {DriveType::AllWheelDrive, 0.5f, 250.0f, 250.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SCOPED_TRACE(c.throttle);
        // Every case builds its own world and car, so no torque is carried over from the case
        // before.
        WheelYard yard;
        Car car = MakeCar({0, 0.6f, 0}, 0.0f, false);
        ASSERT_NE(car.node, nullptr);
        car.drive->driveType = c.type;
        // Set here so that the expected torques follow from the table and not from the template's
        // own value.
        car.drive->maxTorque = 500.0f;
        car.vehicle->SetCanBeDriven(true);
        yard.input->Set(0.0f, c.throttle, false);
        yard.Step();
        for (const char* w : kFront) EXPECT_FLOAT_EQ(car.Wheel(w)->motorTorque, c.front) << w;
        for (const char* w : kRear) EXPECT_FLOAT_EQ(car.Wheel(w)->motorTorque, c.rear) << w;
    }
}

TEST(WheelDriveSteering, FrontWheelsSteerAndRearWheelsTakeTheHandBrake) {
    WheelYard yard;
    Car car = MakeCar({0, 0.6f, 0}, 0.0f, false);
    car.vehicle->SetCanBeDriven(true);
    // Half steering gives 15 degrees, half of the 30 that full steering gives in the frozen wheel
    // test below. The hand brake is held in the same frame to show that it leaves the front wheels
    // unbraked.
    yard.input->Set(0.5f, 0.0f, true);
    yard.Step();
    for (const char* w : kFront) {
        EXPECT_FLOAT_EQ(car.Wheel(w)->steerAngle, 15.0f) << w;
        EXPECT_EQ(car.Wheel(w)->brakeTorque, 0.0f) << w;
    }
    for (const char* w : kRear) {
        EXPECT_EQ(car.Wheel(w)->steerAngle, 0.0f) << w;
        EXPECT_FLOAT_EQ(car.Wheel(w)->brakeTorque, 30000.0f) << w;
    }
}

TEST(WheelDriveIdle, ACarNobodyDrivesGetsNothingAndAfterLeavingOnlyTheFrontHolds) {
    WheelYard yard;
    Car car = MakeCar({0, 0.6f, 0}, 0.0f, false);
    yard.input->Set(1.0f, 1.0f, true);  // input for some other car: this one is not driven
    yard.Step();
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        EXPECT_EQ(car.Wheel(w)->steerAngle, 0.0f) << w;
        EXPECT_EQ(car.Wheel(w)->motorTorque, 0.0f) << w;
        EXPECT_EQ(car.Wheel(w)->brakeTorque, 0.0f) << w << ": a car never entered has no brake";
    }
    // The input still asks for full throttle and the hand brake at this point. A hand brake would
    // act on the rear wheels, so torque on the front alone shows that the hold comes from leaving
    // the car and not from the input.
    car.vehicle->PlayerGetIn();
    car.vehicle->PlayerGetOut();
    yard.Step();
    for (const char* w : kFront) EXPECT_FLOAT_EQ(car.Wheel(w)->brakeTorque, 30000.0f) << w;
    for (const char* w : kRear) EXPECT_EQ(car.Wheel(w)->brakeTorque, 0.0f) << w;
}

TEST(WheelDriveModels, EveryWheelGetsAModelThatFollowsTheCollider) {
    WheelYard yard;
    Car car = MakeCar({0, 0.8f, 0}, 0.0f, false);
    // A second and a half lets the car drop from its spawn height and settle, which the ground
    // contact check below relies on.
    yard.Step(90);
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        Engine::WheelCollider* wheel = car.Wheel(w);
        // The model has to be the wheel's only child, since GetChild(0) is taken as the model
        // below.
        ASSERT_EQ(wheel->GetNode().ChildCount(), 1) << w;
        Vector3 position;
        Engine::Quaternion rotation;
        wheel->GetWorldPose(position, rotation);
        EXPECT_LT(Vector3::Distance(wheel->GetNode().GetChild(0)->Position(), position), 1e-3f) << w;
        EXPECT_NEAR(position.y, wheel->radius, 0.03f) << w << ": the wheel stands on the ground";
    }
}

TEST(WheelDriveFrozen, TheEndOfTheGameFreezesTheWheels) {
    WheelYard yard;
    Car car = MakeCar({0, 0.6f, 0}, 0.0f, false);
    car.vehicle->SetCanBeDriven(true);
    yard.input->Set(1.0f, 1.0f, false);
    yard.Step();
    // The order matters: one frame with full input sets the wheels, then the game ends, and only
    // then is the input cleared. Frozen means that the last steering and torque stay on the
    // wheels, so 30 degrees and maxTorque are expected, not zero.
    car.drive->SetIsGameFinished(true);
    yard.input->Set(0.0f, 0.0f, false);
    yard.Step();
    EXPECT_FLOAT_EQ(car.Wheel("WheelFL")->steerAngle, 30.0f);
    EXPECT_FLOAT_EQ(car.Wheel("WheelRL")->motorTorque, car.drive->maxTorque);
}

TEST(WheelDriveOnTheRoad, ADrivenCarAcceleratesSteersAndBrakes) {
    WheelYard yard;
    Car car = MakeCar({0, 0.6f, 0}, 0.0f, false);
    yard.Step(30);
    car.vehicle->PlayerGetIn();
    car.vehicle->SetCanBeDriven(true);
    yard.input->Set(0.0f, 1.0f, false);
    yard.Step(180);
    EXPECT_GT(car.ForwardSpeed(), 4.0f);
    EXPECT_GT(car.node->Position().z, 4.0f);
    EXPECT_LT(std::fabs(car.node->Position().x), 0.3f) << "straight on with no steering";
    // The pitch starts at 1 and rises by 0.05 for each m/s: 1.2 at 4 m/s, and the cap of 2 from 20
    // m/s on.
    EXPECT_FLOAT_EQ(car.vehicle->IdleSound()->pitch, std::min(2.0f, 1.0f + 0.05f * car.Speed()));

    const float yawBefore = car.node->EulerAngles().y;
    yard.input->Set(1.0f, 0.5f, false);
    yard.Step(60);
    // Brings the change of yaw into the range -180 to 180, so that a turn through north still
    // reads as a small angle. From 350 to 20 degrees: 20 - 350 + 540 = 210, less 180 gives 30.
    const float turned = std::fmod(car.node->EulerAngles().y - yawBefore + 540.0f, 360.0f) - 180.0f;
    EXPECT_GT(turned, 10.0f) << "steering right turns the car right";

    yard.input->Set(0.0f, 0.0f, true);
    // Read before the next step, so this is the speed at which braking begins.
    const float before = car.Speed();
    yard.Step(60);
    EXPECT_LT(car.Speed(), 0.5f * before) << "the hand brake stops it";
}

TEST(WheelDriveParking, ALeftCarStaysPutOnASlope) {
    WheelYard yard(8.0f);
    // Nose uphill, set down on the slope.
    Car car = MakeCar(Engine::Quaternion::Euler(-8.0f, 0, 0) * Vector3{0, 0.6f, 0}, 0.0f, false);
    // MakeCar only takes a yaw, so the pitch that lays the car along the slope is set afterwards.
    // The spawn point above is turned by the same angle, which keeps the 0.6 m measured at right
    // angles to the ground.
    car.node->SetRotation(Engine::Quaternion::Euler(-8.0f, 0, 0));
    // Getting in and out is what puts the holding brake on the front wheels. A car never entered
    // has no brake and would not test parking.
    car.vehicle->PlayerGetIn();
    car.vehicle->PlayerGetOut();
    yard.Step(60);
    // The reference is taken after one second, so the car's settling on its springs does not count
    // as rolling. It may then move less than 5 cm in five seconds.
    const Vector3 parked = car.node->Position();
    yard.Step(300);
    EXPECT_LT(Vector3::Distance(car.node->Position(), parked), 0.05f);
}

TEST(WheelDriveSubsteps, SlowCarsStepTheirWheelsMoreOften) {
    WheelYard yard;
    Car car = MakeCar({0, 0.6f, 0}, 0.0f, false);
    yard.Step(30);
    EXPECT_EQ(car.Wheel("WheelFL")->VehicleSubstepsTaken(), 5) << "at rest, below 5 m/s";
    car.vehicle->PlayerGetIn();
    car.vehicle->SetCanBeDriven(true);
    // The car is driven to 6 m/s, clear of the 5 m/s limit, and the time bound ends the loop if it
    // never gets there.
    yard.input->Set(0.0f, 1.0f, false);
    while (car.Speed() < 6.0f && Engine::Time::SinceStart() < 20.0) yard.Step();
    // Further steps let the wheels run at the new speed before their substeps are read.
    yard.Step(2);
    EXPECT_EQ(car.Wheel("WheelFL")->VehicleSubstepsTaken(), 1) << "above 5 m/s";
}

// The expected values fit a spring of mass times 10 squared, 100 * 100 = 10000, and a damper of 2
// * 0.8 * sqrt(10000 * 100) = 1600, which is a damping ratio of 0.8.
TEST(EasySuspension, SpringAndDamperFollowTheSprungMass) {
    WheelYard yard;
    Engine::Node* node = yard.world.CreateNode("Cart");
    node->SetPosition({0, 1, 0});
    node->AddComponent<Engine::BoxCollider>()->size = {1, 0.3f, 2};
    node->AddComponent<Engine::Rigidbody>()->mass = 200.0f;  // two wheels: 100 kg each
    // The wheels sit at equal distances before and behind the centre, so each carries half of the
    // 200 kg.
    for (float z : {0.8f, -0.8f}) {
        Engine::Node* w = yard.world.CreateNode("Wheel", node);
        w->SetLocalPosition({0, -0.2f, z});
        w->AddComponent<Engine::WheelCollider>()->radius = 0.3f;
    }
    node->AddComponent<Harnvik::EasySuspension>();
    yard.Step();
    for (auto* wheel : node->GetComponentsInChildren<Engine::WheelCollider>()) {
        EXPECT_FLOAT_EQ(wheel->SprungMass(), 100.0f);
        EXPECT_FLOAT_EQ(wheel->suspensionSpring.spring, 10000.0f);
        EXPECT_FLOAT_EQ(wheel->suspensionSpring.damper, 1600.0f);
        // Wheel radius 0.3 plus the 0.2 by which the wheel hangs below the body, less 0.03, gives
        // 0.47.
        EXPECT_NEAR(wheel->forceAppPointDistance, 0.3f + 0.2f - 0.03f, 1e-5f);
        // The weight on one wheel is 981 N, which the spring carries when compressed by 0.0981 m.
        // The travel is twice that, 0.1962 m, so the wheel rests at half of it.
        EXPECT_NEAR(wheel->suspensionDistance, 100.0f * 9.81f / (0.5f * 10000.0f), 1e-4f);
    }
}

}  // namespace
}  // namespace HarnvikTest
