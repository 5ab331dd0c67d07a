/*
 * Ties a spawn point to an enemy template; the constructor moves the shared pointer into place.
 */
#include "game/enemies/EnemyData.h"

#include <utility>

#include "platform/content/Prefab.h"
#include "platform/core/Node.h"

namespace Harnvik {

EnemyData::EnemyData(Engine::Node& spawnPoint_, std::shared_ptr<Engine::Prefab> enemyTemplate_)
    : spawnPoint(&spawnPoint_), enemyTemplate(std::move(enemyTemplate_)) {}

}  // namespace Harnvik
