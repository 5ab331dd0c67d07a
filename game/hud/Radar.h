#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"

namespace Engine {
class Node;
}  // namespace Engine

namespace Harnvik {

class RadarableObject;

/// A disc on the HUD with the player at its centre and the player's heading up. Every frame it
/// moves the dot of each registered `RadarableObject` to the object's bearing from the player,
/// at a distance from the centre that grows with the object's distance up to `_radarRadius`;
/// objects at or beyond the range sit on the rim. Must sit on a UI node tagged "Radar" that
/// carries an Image (the disc); the dots are children of that node.
class Radar : public Engine::Component {
public:
    // Designer values, in declaration order.
    /// Range in world metres.
    float _radarRadius = 50.0f;
    /// Centre and heading of the radar; the node tagged "Player" when left unset.
    Engine::Ref<Engine::Node> _player;

    static void Reflect(Engine::TypeBuilder<Radar>& t);

    /// Registers an object; its dot is placed from the next frame on. Registering twice is a no-op.
    void AddDot(RadarableObject* obj);
    /// Unregisters an object; unknown objects are ignored.
    void RemoveDot(RadarableObject* obj);

    /// Registered objects that still exist, in order of registration.
    std::size_t DotCount() const;
    bool HasDot(const RadarableObject* obj) const;

    /// Where a dot goes in the disc, in UI units from its centre: `playerYaw` degrees is up,
    /// `usableRadius` the rim (distances at or beyond `range` land there). The third component
    /// carries the world z difference.
    static Engine::Vector3 DotPosition(Engine::Vector3 player, float playerYaw, Engine::Vector3 object,
                                       float range, float usableRadius);

protected:
    void Start() override;
    void Update() override;

private:
    /// Registered objects; a removed object's entry tests empty and is dropped in the next pass.
    std::vector<Engine::Ref<RadarableObject>> _radarableObjects;
    /// Half the disc's height in UI units: the radius of the disc.
    float _radarImageHalfHeight = 0.0f;
};

}  // namespace Harnvik
