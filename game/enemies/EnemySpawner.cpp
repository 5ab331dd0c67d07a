/*
 * Sends endless waves of enemies from the nodes tagged Respawn. Awake collects the points, Start
 * makes sure there is a point and a template, and the SpawnWaves task then runs on timers alone,
 * without waiting for earlier enemies to die.
 */
#include "game/enemies/EnemySpawner.h"

#include <limits>

#include "game/enemies/GeneratedEnemies.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

namespace {
constexpr const char* kRespawnTag = "Respawn";
}  // namespace

void EnemySpawner::Reflect(Engine::TypeBuilder<EnemySpawner>& t) {
    t.Field("enemy", &EnemySpawner::enemy)
        .Field("enemy2", &EnemySpawner::enemy2)
        .Field("startEnemyCount", &EnemySpawner::startEnemyCount)
        .Field("spawnWait", &EnemySpawner::spawnWait)
        .Field("waveWait", &EnemySpawner::waveWait)
        .Field("startWait", &EnemySpawner::startWait)
        .Field("extraEnemiesPerWave", &EnemySpawner::extraEnemiesPerWave)
        .Field("randomSpawnPositions", &EnemySpawner::randomSpawnPositions)
        .State("currentSpawnPosition", &EnemySpawner::currentSpawnPosition);
}

void EnemySpawner::Awake() {
    for (Engine::Node* point : Engine::World::Current().FindNodesWithTag(kRespawnTag))
        spawnObjects.emplace_back(point);
}

void EnemySpawner::Start() {
    currentSpawnPosition = 0;
    if (spawnObjects.empty()) {
        Engine::Log::Error("EnemySpawner: no spawn point tagged Respawn found; it sends no waves.");
        return;
    }
    if (!enemy && !enemy2) {
        Engine::Log::Error("EnemySpawner: neither enemy nor enemy2 is set; it sends no waves.");
        return;
    }
    StartTask("SpawnWaves", SpawnWaves());
}

void EnemySpawner::SpawnAt(const Engine::Prefab* kind, const Engine::Node& point) {
    // A missing template is skipped, so a spawner with just one of the two still works.
    if (kind) Harnvik::GeneratedEnemies::Create(*kind, point.Position(), point.Rotation());
}

Engine::Task EnemySpawner::SpawnWaves() {
    co_await Engine::WaitForSeconds{static_cast<double>(startWait)};
    // Taken once: a removed point leaves an empty entry, not a shorter list, so indexes below this
    // count stay valid.
    const int points = static_cast<int>(spawnObjects.size());
    while (true) {
        // One step makes up to two enemies: a count of 3 with both templates set gives 6.
        for (int i = 0; i < startEnemyCount; ++i) {
            // A spawn point removed from the scene skips its step.
            if (const Engine::Node* point =
                    spawnObjects[static_cast<std::size_t>(currentSpawnPosition)].Get()) {
                SpawnAt(enemy.get(), *point);
                SpawnAt(enemy2.get(), *point);
            }
            // Drawn after the spawn, so the very first step uses point 0 even in random mode.
            if (randomSpawnPositions) currentSpawnPosition = Engine::Random::Range(0, points);
            co_await Engine::WaitForSeconds{static_cast<double>(spawnWait)};
        }
        // Without random mode a whole wave shares one point and the next wave moves on: 0, 1, 2, 0
        // with 3 points.
        if (!randomSpawnPositions) currentSpawnPosition = (currentSpawnPosition + 1) % points;
        // Saturates instead of wrapping: an endless run must not turn the waves negative.
        if (extraEnemiesPerWave > 0 &&
            startEnemyCount > std::numeric_limits<int>::max() - extraEnemiesPerWave)
            startEnemyCount = std::numeric_limits<int>::max();
        else
            startEnemyCount += extraEnemiesPerWave;
        // Adds to the spawnWait that already followed the wave's last step.
        co_await Engine::WaitForSeconds{static_cast<double>(waveWait)};
    }
}
