#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {
class Node;
class Prefab;
}  // namespace Engine

namespace Harnvik {

/// Shows, for one second per hit, a marker that points from the screen centre toward the enemy
/// gun that fired the bullet. The marker's roll is the player's yaw minus the shooter's bearing,
/// in [-180, 180): 0 straight ahead (points up), -90 to the right, +90 to the left, -180 behind;
/// height is ignored. The UI turns the marker about its pivot, so a template whose pivot lies
/// below its artwork (at the parent's centre) swings the artwork round the screen centre.
class PlayerHitMarker : public Engine::Component {
public:
    // Designer values, in declaration order.
    /// The UI node under which markers are created (centred on the screen); must be a UI element.
    Engine::Ref<Engine::Node> _damageImgParent;
    /// One marker: a UI image whose artwork points up at roll 0.
    std::shared_ptr<Engine::Prefab> _damageImgPrefab;

    static void Reflect(Engine::TypeBuilder<PlayerHitMarker>& t);

    /// The marker's roll in degrees, [-180, 180), for a shooter at `shooter` seen from a player
    /// at `player` turned by `playerYaw` degrees.
    static float MarkerRoll(Engine::Vector3 player, float playerYaw, Engine::Vector3 shooter);

    /// An enemy bullet hit the player: one new marker under `_damageImgParent`, turned toward the
    /// bullet's MasterOfBullet, removed 1 second later. Several may show at once.
    /// Without a shooter, a parent or a template nothing is shown. Returns the marker, or nullptr.
    Engine::Node* ShowHitMarker(Engine::Node& bullet);

protected:
    /// Clears a parent that is not a UI element and a template without an Image, one error each.
    void OnValidate() override;
};

}  // namespace Harnvik
