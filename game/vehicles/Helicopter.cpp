#include "game/vehicles/Helicopter.h"

#include <cmath>

#include "platform/core/Node.h"
#include "platform/core/Time.h"

namespace Harnvik {

void Helicopter::Reflect(Engine::TypeBuilder<Helicopter>& t) {
    t.Field("_rotor", &Helicopter::_rotor)
        .Field("_distance", &Helicopter::_distance)
        .Field("_velocity", &Helicopter::_velocity);
}

float Helicopter::Heading() const {
    float y = std::fmod(GetNode().EulerAngles().y, 360.0f);
    if (y < 0.0f) y += 360.0f;
    return y >= 360.0f ? 0.0f : y;
}

void Helicopter::Start() {
    _startPoint = GetNode().Position();
    _rotationY = Heading();
}

void Helicopter::Update() {
    Engine::Node& node = GetNode();
    const float dt = Engine::Time::DeltaTime();
    // A stopped clock moves nothing. Turning by zero degrees is not free: each world-to-local
    // round trip rounds, and over a long pause the rotor would creep.
    if (dt <= 0.0f) return;
    if (Engine::Node* rotor = _rotor.Get())
        rotor->RotateAround(rotor->Position(), node.Up(), _rotorSpeed * dt);

    if (canGoForward) {
        if (Engine::Vector3::Distance(_startPoint, node.Position()) > _distance) {
            _rotationY = Heading();
            canGoForward = false;
        }
    } else {
        if (std::fabs(Heading() - _rotationY) > 180.0f) {
            _startPoint = node.Position();
            canGoForward = true;
        }
        node.Rotate(Engine::Vector3{0, 1, 0}, _velocity * dt, Engine::Space::Self);
    }
    // It flies on through the turn too: a turn is an arc, not a spin on the spot.
    node.Translate(node.Forward() * (_velocity * dt), Engine::Space::World);
}

}  // namespace Harnvik
