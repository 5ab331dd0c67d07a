#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/WheelCollider.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

// A 1500 kg car with four wheels on a 300 m slab (optionally tilted), facing +z.
class Vehicles : public PhysicsFixture {
protected:
    Node* car = nullptr;
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right

    void MakeCar(Vector3 at, float slopeDegrees = 0.0f) {
        Node* ground = world.CreateNode("Ground");
        ground->SetRotation(Quaternion::Euler(-slopeDegrees, 0, 0));
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {300, 1, 300};
        car = world.CreateNode("Car");
        car->SetRotation(Quaternion::Euler(-slopeDegrees, 0, 0));
        car->SetPosition(at);
        car->SetLayer(LayerMask::NameToLayer("Vehicle"));
        body = car->AddComponent<Rigidbody>();
        body->mass = 1500.0f;
        auto* shell = car->AddComponent<BoxCollider>();
        shell->center = {0, 0.4f, 0};
        shell->size = {1.8f, 0.6f, 4.0f};
        const Vector3 spots[4] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            Node* w = world.CreateNode("Wheel" + std::to_string(i), car);
            w->SetLocalPosition(spots[i]);
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = 0.4f;
            wheels.push_back(wc);
        }
    }
    void Drive(float torque, float steer, float brake, int frames) {
        for (int i = 0; i < frames; ++i) {
            for (int w = 0; w < 4; ++w) {
                wheels[static_cast<std::size_t>(w)]->motorTorque = w >= 2 ? torque : 0.0f;
                wheels[static_cast<std::size_t>(w)]->steerAngle = w < 2 ? steer : 0.0f;
                wheels[static_cast<std::size_t>(w)]->brakeTorque = brake;
            }
            Step();
        }
    }
    // Over the ground (the springs' last push shows as a little upward velocity at rest).
    float Speed() const {
        Vector3 v = body->Velocity();
        v.y = 0.0f;
        return v.Magnitude();
    }
};

TEST_F(Vehicles, RestsOnItsWheelsAcceleratesSteersAndStops) {
    MakeCar({0, 1.0f, 0});
    Drive(0, 0, 0, 100);
    for (WheelCollider* w : wheels) EXPECT_TRUE(w->IsGrounded()) << w->GetNode().Name();
    EXPECT_LT(Speed(), 0.05f);
    EXPECT_NEAR(Vector3::Angle(car->Up(), Vector3::Up()), 0.0f, 1.0f);
    // The shell rides above the ground on its springs.
    const float rideHeight = car->Position().y;
    EXPECT_GT(rideHeight, 0.3f);
    EXPECT_LT(rideHeight, 0.9f);
    Vector3 pose;
    Quaternion turn;
    wheels[0]->GetWorldPose(pose, turn);
    EXPECT_NEAR(pose.y, 0.4f, 0.05f);  // the wheel's centre a radius above the ground

    Drive(1500.0f, 0, 0, 150);  // 3 s of rear-wheel drive
    EXPECT_GT(body->Velocity().z, 3.0f);
    EXPECT_NEAR(body->Velocity().x, 0.0f, 0.2f);
    EXPECT_GT(wheels[2]->Rpm(), 10.0f);
    // Where each wheel meets the ground: forward is the car's, sideways its right; the wheels roll
    // with the ground (the driven ones too: the tyres hold at this torque), so nothing slips.
    for (std::size_t w = 0; w < 4; ++w) {
        WheelHit hit;
        ASSERT_TRUE(wheels[w]->GetGroundHit(hit)) << w;
        EXPECT_GT(Vector3::Dot(hit.forwardDir, car->Forward()), 0.99f) << w;
        EXPECT_GT(Vector3::Dot(hit.sidewaysDir, car->Right()), 0.99f) << w;
        EXPECT_NEAR(hit.sidewaysSlip, 0.0f, 0.05f) << w;
        EXPECT_NEAR(hit.forwardSlip, 0.0f, 0.05f) << w;
    }

    const float headingBefore = car->EulerAngles().y;
    Drive(800.0f, 25.0f, 0, 100);
    const float turned = Mathf::DeltaAngle(headingBefore, car->EulerAngles().y);
    EXPECT_GT(turned, 10.0f);  // positive steer turns right (heading grows)
    // The front wheel's axle is turned by the steering angle (spin turns about the axle).
    wheels[0]->GetWorldPose(pose, turn);
    EXPECT_NEAR(Vector3::SignedAngle(car->Right(), turn * Vector3::Right(), car->Up()), 25.0f, 1.0f);
    wheels[2]->GetWorldPose(pose, turn);
    EXPECT_NEAR(Vector3::SignedAngle(car->Right(), turn * Vector3::Right(), car->Up()), 0.0f, 1.0f);

    Drive(0, 0, 3000.0f, 200);
    EXPECT_LT(Speed(), 0.1f);
}

TEST_F(Vehicles, HoldsOnASlopeWithTheBrakeAndRollsWithout) {
    MakeCar({0, 1.2f, 0}, 8.0f);
    Drive(0, 0, 3000.0f, 50);
    const Vector3 parked = car->Position();
    Drive(0, 0, 3000.0f, 150);
    EXPECT_LT(Vector3::Distance(car->Position(), parked), 0.05f);
    Drive(0, 0, 0, 150);
    EXPECT_GT(Vector3::Distance(car->Position(), parked), 0.5f);
    EXPECT_LT(car->Position().z, parked.z);  // downhill is -z
}

TEST_F(Vehicles, WheelWithoutACarReportsOnceAndDoesNothing) {
    LogCapture capture;
    Node* n = world.CreateNode("LooseWheel");
    auto* w = n->AddComponent<WheelCollider>();
    Step(3);
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(capture.Contains("WheelCollider:"));
    EXPECT_FALSE(w->IsGrounded());
    Vector3 p;
    Quaternion q;
    w->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, -0.15f, 1e-4f);  // hanging at the spring's target
}

}  // namespace
}  // namespace HarnvikTest
