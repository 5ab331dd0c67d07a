#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class Node;
class Prefab;
}  // namespace Engine

namespace Harnvik {

class GameManager;

/// Drops small batches of enemies beside the player, one batch after another: the first 5 s
/// after the start, each later one a random pause after the whole previous batch is gone (a
/// killed enemy is gone when its body is removed). A batch is 1..`maxNpcCount` copies of one
/// template drawn per batch, each at a random point of the horizontal box spanned by ± the
/// player's right direction × `maxDistanceToPlayer`; a point that the player cannot see along a
/// straight line (any collider of any layer in between) is skipped, not retried. A batch that
/// falls due while the game is stopped makes nothing.
class DynamicEnemyGenerator : public Engine::Component {
public:
    /// Largest batch, and most templates, that the generator handles (8-bit counters); larger
    /// values are clamped at set-up with one error line.
    static constexpr int MaxBatch = 255;
    static constexpr int MaxTemplates = 256;

    // Designer values, in declaration order.
    /// The kinds of enemy; one is drawn for each batch.
    std::vector<std::shared_ptr<Engine::Prefab>> enemiesTemplates;
    /// Shortest and longest pause, in seconds, between a batch being gone and the next one.
    float minTimeGeneration = 5.0f;
    float maxTimeGeneration = 10.0f;
    /// Metres: scale of the offset from the player to a candidate point.
    float maxDistanceToPlayer = 20.0f;
    /// Largest batch (1 to 255).
    int maxNpcCount = 3;

    static void Reflect(Engine::TypeBuilder<DynamicEnemyGenerator>& t);

    /// Timed call: makes one batch unless the game is stopped, then allows the next one to be
    /// scheduled once this one is gone.
    void GenerateEnemies();

    /// Read-only views for tests and the dump.
    /// The enemies of the current batch that still exist (an entry whose enemy has gone is
    /// taken out one per frame).
    const std::vector<Engine::Ref<Engine::Node>>& EnemiesList() const { return enemiesList; }
    bool CanGenerate() const { return canGenerate; }

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<Engine::Ref<Engine::Node>> enemiesList;
    bool canGenerate = false;
    Engine::Ref<GameManager> gameManager;
    Engine::Ref<Engine::Node> player;
    /// Set once the set-up found a player and a template.
    bool _ready = false;
};

}  // namespace Harnvik
