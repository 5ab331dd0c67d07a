#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {
class Node;
}  // namespace Engine

namespace Harnvik {

/// Level scenery: a helicopter that flies straight legs of a little over `_distance` metres,
/// turns right at `_velocity` degrees per second at the end of each (an arc of about 57 m radius)
/// and flies back, its rotor spinning. All motion is scaled by the frame's delta time, so it
/// stands still while the game is paused. It touches nothing.
class Helicopter : public Engine::Component {
public:
    // Designer values, in declaration order.
    /// The main rotor; optional.
    Engine::Ref<Engine::Node> _rotor;
    /// Length of a straight leg in metres.
    float _distance = 300.0f;
    /// Flying speed in m/s and, with the same number, turning rate in degrees per second.
    float _velocity = 40.0f;

    static void Reflect(Engine::TypeBuilder<Helicopter>& t);

    /// True while flying a straight leg, false while turning.
    bool CanGoForward() const { return canGoForward; }
    /// Where the current straight leg began.
    Engine::Vector3 StartPoint() const { return _startPoint; }

protected:
    void Start() override;
    void Update() override;

private:
    /// The node's heading in [0, 360).
    float Heading() const;

    Engine::Vector3 _startPoint;
    float _rotationY = 0.0f;
    /// Rotor spin in degrees per second.
    float _rotorSpeed = 440.0f;
    bool canGoForward = true;
};

}  // namespace Harnvik
