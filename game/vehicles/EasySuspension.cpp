/*
 * Derives each wheel's spring, damper, force point and, optionally, suspension length from a few
 * tuning values. Update recomputes them every frame from the wheel's current sprung mass, so a
 * changed field takes effect on the next update.
 */
#include "game/vehicles/EasySuspension.h"

#include <cmath>

#include "platform/core/Node.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace Harnvik {

void EasySuspension::Reflect(Engine::TypeBuilder<EasySuspension>& t) {
    t.Field("naturalFrequency", &EasySuspension::naturalFrequency)
        .Field("dampingRatio", &EasySuspension::dampingRatio)
        .Field("forceShift", &EasySuspension::forceShift)
        .Field("setSuspensionDistance", &EasySuspension::setSuspensionDistance);
}

void EasySuspension::Start() { _rigidbody = GetNode().GetComponentInParent<Engine::Rigidbody>(); }

// The car's centre of mass is its node's origin, so its height in the car's frame is 0.
void EasySuspension::Update() {
    const Engine::Node& car = GetNode();
    const float gravity = Engine::Physics::Gravity().Magnitude();
    const float comHeight = 0.0f;
    for (Engine::WheelCollider* wheel : car.GetComponentsInChildren<Engine::WheelCollider>(true)) {
        Engine::JointSpring spring = wheel->suspensionSpring;
        const float sprungMass = wheel->SprungMass();
        // For 300 kg at the defaults, the stiffness is 300 * 10 * 10 = 30000 and the damper 1.6 *
        // sqrt(300 * 30000) = 4800.
        spring.spring = sprungMass * naturalFrequency * naturalFrequency;
        spring.damper = 2.0f * dampingRatio * std::sqrt(sprungMass * spring.spring);
        wheel->suspensionSpring = spring;

        const float wheelHeight = car.InverseTransformPoint(wheel->GetNode().Position()).y;
        wheel->forceAppPointDistance = wheel->radius + (comHeight - wheelHeight) - forceShift;

        // Both divisors must be positive; a wheel carrying no mass has zero stiffness and keeps
        // its old length. With 300 kg, gravity 9.81 and target 0.5, the length is 2943 / 15000,
        // about 0.196 m.
        if (setSuspensionDistance && spring.targetPosition > 0.0f && spring.spring > 0.0f)
            wheel->suspensionDistance = sprungMass * gravity / (spring.targetPosition * spring.spring);
    }
}

}  // namespace Harnvik
