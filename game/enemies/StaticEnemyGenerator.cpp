/*
 * Spawns and removes groups of enemies as the player moves between ground rectangles. Start builds
 * the list of locations from the child nodes and sets _ready last; Update does nothing until then.
 * Each frame Update tests the player's position against every rectangle, fills one on entry and
 * empties the current one when he stands in none. The flag on each location keeps both steps from
 * repeating every frame.
 */
#include "game/enemies/StaticEnemyGenerator.h"

#include "game/common/Tags.h"
#include "game/enemies/GeneratedEnemies.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Harnvik {

void StaticEnemyGenerator::Reflect(Engine::TypeBuilder<StaticEnemyGenerator>& t) {
    t.Field("enemies", &StaticEnemyGenerator::enemies)
        .State("enemiesTags", &StaticEnemyGenerator::enemiesTags);
}

void StaticEnemyGenerator::Start() {
    // Kept parallel to enemies: index i in one list belongs to index i in the other.
    enemiesTags.clear();
    for (const auto& enemy : enemies) {
        // An empty slot keeps its index but matches no spawn point.
        enemiesTags.push_back(enemy ? enemy->RootTag() : std::string());
        if (!enemy)
            Engine::Log::Error("StaticEnemyGenerator: an entry of enemies has no template; it is skipped.");
    }

    Engine::Node* found = Engine::World::Current().FindWithTag(Tags::Player);
    if (!found) {
        Engine::Log::Error("StaticEnemyGenerator: no player found in the game.");
        // Leaves _ready false, so Update stays idle for good.
        return;
    }
    player = found;

    for (Engine::Node* child : GetNode().Children()) {
        if (!child->CompareTag(Tags::Location)) continue;
        Location location(*child);
        for (Engine::Node* point : child->Children())
            for (std::size_t i = 0; i < enemies.size(); ++i)
                if (enemies[i] && point->CompareTag(enemiesTags[i]))
                    location.AddEnemy(EnemyData(*point, enemies[i]));
        if (location.ContainsEnemies()) locationList.push_back(std::move(location));
    }
    _ready = true;
}

void StaticEnemyGenerator::Update() {
    if (!_ready) return;
    const Engine::Node* playerNode = player.Get();
    if (!playerNode) return;  // the player left the scene
    const Engine::Vector3 at = playerNode->Position();

    bool inside = false;
    for (Location& location : locationList) {
        if (!location.AtThisLocation(at.x, at.z)) continue;
        inside = true;
        currentLocation = &location;
        if (!location.HasGeneratedEnemies()) {
            // Set even if some copies fail, so a failed spawn is not retried every frame.
            location.SetHasGeneratedEnemies(true);
            GenerateEnemies(location);
        }
    }
    if (!inside && currentLocation && currentLocation->HasGeneratedEnemies()) {
        currentLocation->SetHasGeneratedEnemies(false);
        RemoveEnemies(*currentLocation);
    }
}

void StaticEnemyGenerator::GenerateEnemies(Location& location) {
    // Covers every entry, so coming back also brings back enemies killed on an earlier visit. The
    // template can be dereferenced because Start adds no entry without one.
    for (EnemyData& entry : location.EnemyList()) {
        const Engine::Node* point = entry.SpawnPoint();
        if (!point) continue;  // the spawn point was removed from the scene
        entry.SetCreatedObj(
            GeneratedEnemies::Create(*entry.EnemyTemplate(), point->Position(), point->Rotation()));
    }
}

void StaticEnemyGenerator::RemoveEnemies(Location& location) {
    Engine::World& world = Engine::World::Current();
    for (EnemyData& entry : location.EnemyList()) {
        if (Engine::Node* created = entry.CreatedObj()) world.Destroy(created);
        // Clears the link so that the entry does not refer to a destroyed node before the next
        // visit.
        entry.SetCreatedObj(nullptr);
    }
}

}  // namespace Harnvik
