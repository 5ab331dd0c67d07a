/*
 * Binds a location's picture node, scene index and description to field names in the engine's type
 * builder; it has no other behaviour.
 */
#include "game/menus/LocationInformation.h"

#include "platform/core/Node.h"

namespace Harnvik {

void LocationInformation::Reflect(Engine::TypeBuilder<LocationInformation>& t) {
    t.Field("_availableSceneImage", &LocationInformation::_availableSceneImage)
        .Field("_sceneIndex", &LocationInformation::_sceneIndex)
        .Field("_information", &LocationInformation::_information);
}

}  // namespace Harnvik
