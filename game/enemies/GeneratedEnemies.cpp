/*
 * Instantiates an enemy prefab and raises a program-wide counter only after a node came back, so a
 * failed copy leaves the count unchanged.
 */
#include "game/enemies/GeneratedEnemies.h"

#include "platform/content/Prefab.h"
#include "platform/core/Node.h"

namespace Harnvik {

int GeneratedEnemies::_count = 0;

Engine::Node* GeneratedEnemies::Create(const Engine::Prefab& enemyTemplate, Engine::Vector3 position,
                                       Engine::Quaternion rotation) {
    Engine::Node* node = Engine::Instantiate(enemyTemplate, position, rotation);
    if (node) ++_count;
    return node;
}

}  // namespace Harnvik
