/*
 * Turns a bullet hit into a short-lived UI marker rolled toward the shooter. ShowHitMarker finds
 * the shooter through the bullet, gets the angle from MarkerRoll, and creates the marker under the
 * configured parent. OnValidate clears unsuitable references beforehand, and ShowHitMarker treats
 * a cleared one as a reason to show nothing.
 */
#include "game/player/PlayerHitMarker.h"

#include <cmath>

#include "game/weapons/EnemyBullet.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Harnvik {

namespace {
constexpr float RadToDeg = 57.29578f;
constexpr float DegToRad = 0.017453292f;
/// Seconds a marker stays on screen.
constexpr float MarkerLifetime = 1.0f;
}  // namespace

void PlayerHitMarker::Reflect(Engine::TypeBuilder<PlayerHitMarker>& t) {
    t.Field("_damageImgParent", &PlayerHitMarker::_damageImgParent)
        .Field("_damageImgPrefab", &PlayerHitMarker::_damageImgPrefab);
}

void PlayerHitMarker::OnValidate() {
    if (_damageImgParent && !_damageImgParent->GetComponent<Engine::RectTransform>()) {
        Engine::Log::Error("PlayerHitMarker: DamageImgParent has to be a UI element.");
        _damageImgParent.Reset();
    }
    if (_damageImgPrefab) {
        // The template is checked by building a temporary copy, which the unique_ptr discards at
        // the end of this block.
        const std::unique_ptr<Engine::Node> copy = _damageImgPrefab->Build();
        if (!copy || !copy->GetComponentInChildren<Engine::Image>(true)) {
            Engine::Log::Error("PlayerHitMarker: DamageImgPrefab has to have Image component.");
            _damageImgPrefab.reset();
        }
    }
}

float PlayerHitMarker::MarkerRoll(Engine::Vector3 player, float playerYaw, Engine::Vector3 shooter) {
    const Engine::Vector3 d = shooter - player;
    const float bearing = std::atan2(d.x, d.z);
    // The 270 degree shift cancels against the swapped sine and cosine below, leaving yaw minus
    // bearing, and atan2 does the wrapping. For yaw 350 and bearing 10, a is -610 degrees, the
    // inner atan2 gives 20 and the roll is -20: slightly to the right.
    const float a = (bearing * RadToDeg - 270.0f - playerYaw) * DegToRad;
    const float roll = std::atan2(-std::cos(a), std::sin(a)) * -RadToDeg;
    // Straight behind, rounding can land on +180: keep the range half-open.
    return roll >= 180.0f ? roll - 360.0f : roll;
}

Engine::Node* PlayerHitMarker::ShowHitMarker(Engine::Node& bullet) {
    const auto* shot = bullet.GetComponent<EnemyBullet>();
    Engine::Node* shooter = shot ? shot->MasterOfBullet() : nullptr;
    if (!shooter || !_damageImgParent || !_damageImgPrefab) return nullptr;

    const Engine::Node& self = GetNode();
    const float roll = MarkerRoll(self.Position(), self.EulerAngles().y, shooter->Position());
    const Engine::Quaternion rotation = Engine::Quaternion::Euler(0.0f, 0.0f, roll);
    Engine::Node* marker = Engine::Instantiate(*_damageImgPrefab, _damageImgParent->Position(), rotation,
                                               _damageImgParent.Get());
    if (!marker) return nullptr;
    // Set again after creation, so the final roll does not depend on how Instantiate combined it
    // with the parent.
    marker->SetRotation(rotation);
    Engine::World::Current().Destroy(marker, MarkerLifetime);
    return marker;
}

}  // namespace Harnvik
