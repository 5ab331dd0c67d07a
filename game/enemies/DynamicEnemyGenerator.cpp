/*
 * Makes enemies around the player in batches. Start checks the designer's values and schedules the
 * first batch. GenerateEnemies makes a batch and sets canGenerate; Update waits until enemiesList
 * is empty, then schedules the next batch after a random delay and clears canGenerate, so that it
 * doesn't schedule again each frame. Enemies are made only once Start has set _ready.
 */
#include "game/enemies/DynamicEnemyGenerator.h"

#include <string>
#include <vector>

#include "game/common/Tags.h"
#include "game/enemies/GeneratedEnemies.h"
#include "game/flow/GameManager.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace Harnvik {

namespace {
/// Seconds from the start to the first batch.
constexpr float kFirstBatchDelay = 5.0f;
}  // namespace

// Start and Update schedule GenerateEnemies by the text registered here, so a rename must change
// all three.
void DynamicEnemyGenerator::Reflect(Engine::TypeBuilder<DynamicEnemyGenerator>& t) {
    t.Field("enemiesTemplates", &DynamicEnemyGenerator::enemiesTemplates)
        .Field("minTimeGeneration", &DynamicEnemyGenerator::minTimeGeneration)
        .Field("maxTimeGeneration", &DynamicEnemyGenerator::maxTimeGeneration)
        .Field("maxDistanceToPlayer", &DynamicEnemyGenerator::maxDistanceToPlayer)
        .Field("maxNpcCount", &DynamicEnemyGenerator::maxNpcCount)
        .State("canGenerate", &DynamicEnemyGenerator::canGenerate)
        .Method("GenerateEnemies", &DynamicEnemyGenerator::GenerateEnemies);
}

void DynamicEnemyGenerator::Start() {
    // The batch size and the template index are 8-bit counters.
    if (maxNpcCount < 1 || maxNpcCount > MaxBatch) {
        Engine::Log::Error("DynamicEnemyGenerator: maxNpcCount " + std::to_string(maxNpcCount) +
                           " is outside 1.." + std::to_string(MaxBatch) + "; it is clamped.");
        maxNpcCount = maxNpcCount < 1 ? 1 : MaxBatch;
    }

    // Null entries go before the size check so they take no place among the templates kept, and
    // GenerateEnemies can dereference whichever entry it draws.
    if (std::erase(enemiesTemplates, nullptr) > 0)
        Engine::Log::Error(
            "DynamicEnemyGenerator: an entry of enemiesTemplates has no template; it is left out.");
    if (enemiesTemplates.size() > static_cast<std::size_t>(MaxTemplates)) {
        Engine::Log::Error("DynamicEnemyGenerator: " + std::to_string(enemiesTemplates.size()) +
                           " enemiesTemplates; only the first " + std::to_string(MaxTemplates) +
                           " are used.");
        enemiesTemplates.resize(MaxTemplates);
    }

    Engine::World& world = Engine::World::Current();
    Engine::Node* found = world.FindWithTag(Tags::Player);
    if (!found) Engine::Log::Error("DynamicEnemyGenerator: no player found in the game.");
    player = found;
    const bool hasTemplates = !enemiesTemplates.empty();
    if (!hasTemplates)
        Engine::Log::Error("DynamicEnemyGenerator: no enemiesTemplates set; it makes no enemies.");
    if (found && hasTemplates) {
        _ready = true;
        Invoke("GenerateEnemies", kFirstBatchDelay);
    }

    // A missing manager is only logged, and GenerateEnemies then treats the game as running. A
    // missing player or an empty template list leaves _ready unset.
    Engine::Node* manager = world.FindWithTag(Tags::GameManager);
    if (!manager) Engine::Log::Error("DynamicEnemyGenerator: no GameManager was found in the game.");
    gameManager = manager ? manager->GetComponent<GameManager>() : nullptr;
}

void DynamicEnemyGenerator::Update() {
    if (!_ready) return;
    // One empty entry leaves per frame; the loop stops there because erase invalidates the
    // iterator. If three enemies vanish together, the third Update empties the list and can
    // schedule the next batch at once.
    for (auto it = enemiesList.begin(); it != enemiesList.end(); ++it) {
        if (!*it) {
            enemiesList.erase(it);
            break;
        }
    }
    if (enemiesList.empty() && canGenerate) {
        Invoke("GenerateEnemies", Engine::Random::Range(minTimeGeneration, maxTimeGeneration));
        canGenerate = false;
    }
}

void DynamicEnemyGenerator::GenerateEnemies() {
    const GameManager* manager = gameManager.Get();
    const Engine::Node* playerNode = player.Get();
    if (_ready && playerNode && !(manager && manager->IsGameStopped())) {
        // The upper bound is exclusive: a maxNpcCount of 3 gives 1 to 3 tries.
        const int count = Engine::Random::Range(1, maxNpcCount + 1);
        const int kind = Engine::Random::Range(0, static_cast<int>(enemiesTemplates.size()));
        const Engine::Prefab* enemy = enemiesTemplates[static_cast<std::size_t>(kind)].get();
        for (int i = 0; i < count; ++i) {
            const Engine::Vector3 from = playerNode->Position();
            const Engine::Vector3 right = playerNode->Right();
            // With right at (1, 0, 0) and maxDistanceToPlayer at 20, the point lies up to 20 to
            // either side, with no shift in y or z.
            const Engine::Vector3 offset{Engine::Random::Range(right.x, -right.x), right.y,
                                         Engine::Random::Range(right.z, -right.z)};
            const Engine::Vector3 at = from + offset * maxDistanceToPlayer;
            // A blocked line drops this enemy without another try, so a batch may be smaller than
            // count or empty.
            if (Engine::Physics::Linecast(from, at, Engine::Physics::AllLayers)) continue;
            if (Engine::Node* made = GeneratedEnemies::Create(*enemy, at, enemy->RootRotation()))
                enemiesList.emplace_back(made);
        }
    }
    // Set even when nothing was made, as while the game is stopped, so Update schedules another
    // try.
    canGenerate = true;
}

}  // namespace Harnvik
