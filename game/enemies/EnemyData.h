#pragma once

#include <memory>

#include "platform/core/Object.h"

namespace Engine {
class Node;
class Prefab;
}  // namespace Engine

namespace Harnvik {

/// One enemy of a location: where it stands, what it is, and the copy that exists now (if any).
class EnemyData {
public:
    /// `createdObj` starts empty.
    EnemyData(Engine::Node& spawnPoint, std::shared_ptr<Engine::Prefab> enemyTemplate);

    /// The spawn point (its world position and rotation); nullptr once the node is gone.
    Engine::Node* SpawnPoint() const { return spawnPoint.Get(); }
    const std::shared_ptr<Engine::Prefab>& EnemyTemplate() const { return enemyTemplate; }
    /// The enemy made from the template; nullptr when none was made or it has been removed.
    Engine::Node* CreatedObj() const { return createdObj.Get(); }
    void SetCreatedObj(Engine::Node* node) { createdObj = node; }

private:
    Engine::Ref<Engine::Node> spawnPoint;
    std::shared_ptr<Engine::Prefab> enemyTemplate;
    Engine::Ref<Engine::Node> createdObj;
};

}  // namespace Harnvik
