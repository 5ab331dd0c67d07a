#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Task.h"

namespace Engine {
class Node;
class Prefab;
}  // namespace Engine

/// Sends endless waves of enemies from the spawn points (every node tagged "Respawn" when the
/// spawner is created). After `startWait` seconds each wave makes `startEnemyCount` spawn steps
/// of one `enemy` and one `enemy2` at the current spawn point, `spawnWait` seconds apart; the
/// next wave, `waveWait` seconds later, has `extraEnemiesPerWave` more steps. Cyclic mode moves
/// to the next spawn point after each wave, random mode picks one after every step. The enemies
/// are not tracked. All waits are game time, so a pause holds the waves.
class EnemySpawner : public Engine::Component {
public:
    // Designer values, in declaration order.
    std::shared_ptr<Engine::Prefab> enemy;
    std::shared_ptr<Engine::Prefab> enemy2;
    /// Spawn steps of the current wave; grows after every wave.
    int startEnemyCount = 0;
    /// Seconds between two spawn steps.
    float spawnWait = 0.0f;
    /// Seconds between two waves, and before the first.
    int waveWait = 0;
    int startWait = 0;
    int extraEnemiesPerWave = 0;
    bool randomSpawnPositions = false;

    static void Reflect(Engine::TypeBuilder<EnemySpawner>& t);

    const std::vector<Engine::Ref<Engine::Node>>& SpawnObjects() const { return spawnObjects; }
    /// Index of the spawn point in use.
    int CurrentSpawnPosition() const { return currentSpawnPosition; }

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Task SpawnWaves();
    void SpawnAt(const Engine::Prefab* kind, const Engine::Node& point);

    std::vector<Engine::Ref<Engine::Node>> spawnObjects;
    int currentSpawnPosition = 0;
};
