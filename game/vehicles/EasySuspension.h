#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Rigidbody;
}

namespace Harnvik {

/// Tunes every wheel of the car each frame from a natural frequency and a damping ratio:
/// stiffness = sprung mass × frequency², damper = 2 × ratio × √(sprung mass × stiffness); the
/// tyre forces act `forceShift` below the centre of mass, and the suspension length can follow
/// the spring so the car rests at the spring's target.
class EasySuspension : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<EasySuspension>& t);

    float naturalFrequency = 10.0f;
    float dampingRatio = 0.8f;
    float forceShift = 0.03f;
    bool setSuspensionDistance = true;

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Ref<Engine::Rigidbody> _rigidbody;
};

}  // namespace Harnvik
