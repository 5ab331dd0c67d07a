/*
 * Turns a node's position and scale into fixed ground bounds, then tests points against them.
 */
#include "game/enemies/Location.h"

#include "platform/core/Node.h"

namespace Harnvik {

Location::Location(const Engine::Node& location) {
    const Engine::Vector3 center = location.Position();
    const Engine::Vector3 size = location.LocalScale();
    // The y member holds world z: centre z 10 with scale 4 gives 8 to 12.
    minCoordinates = {center.x - size.x * 0.5f, center.z - size.z * 0.5f};
    maxCoordinates = {center.x + size.x * 0.5f, center.z + size.z * 0.5f};
}

bool Location::AtThisLocation(float x, float z) const {
    return x >= minCoordinates.x && x <= maxCoordinates.x && z >= minCoordinates.y && z <= maxCoordinates.y;
}

}  // namespace Harnvik
