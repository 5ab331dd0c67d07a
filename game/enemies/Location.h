#pragma once

#include <vector>

#include "game/enemies/EnemyData.h"
#include "platform/core/Vector.h"

namespace Engine {
class Node;
}

namespace Harnvik {

/// One rectangle of ground (x, z) with the enemies that stand in it. The rectangle is centred
/// on the location node's world x and z and as large as the node's local scale in x and z; the
/// node's rotation is ignored. Both are read once, when the location is built.
class Location {
public:
    explicit Location(const Engine::Node& location);

    /// True when x lies within the x bounds and z within the z bounds, edges included.
    bool AtThisLocation(float x, float z) const;
    bool ContainsEnemies() const { return !enemies.empty(); }
    void AddEnemy(EnemyData enemy) { enemies.push_back(std::move(enemy)); }

    std::vector<EnemyData>& EnemyList() { return enemies; }
    const std::vector<EnemyData>& EnemyList() const { return enemies; }
    /// Whether the location's enemies exist now.
    bool HasGeneratedEnemies() const { return hasGeneratedEnemies; }
    void SetHasGeneratedEnemies(bool generated) { hasGeneratedEnemies = generated; }
    Engine::Vector2 MinCoordinates() const { return minCoordinates; }
    Engine::Vector2 MaxCoordinates() const { return maxCoordinates; }

private:
    std::vector<EnemyData> enemies;
    Engine::Vector2 minCoordinates;
    Engine::Vector2 maxCoordinates;
    bool hasGeneratedEnemies = false;
};

}  // namespace Harnvik
