/*
 * Adds a fixed, repeatable load to a running play scene: extra soldiers on the navigation mesh and
 * a steady number of bullets overhead. Load must succeed first, because the other two methods
 * dereference the templates it fills. Both draw positions from the same generator, so the order of
 * calls decides where things land.
 */
#include "bench/scene/StressLoad.h"

#include <cstdio>

#include "game/enemies/GeneratedEnemies.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"

namespace Harnvik::Bench {
namespace {
// The play scene's map: 270 x 290 m around (95, 75).
constexpr float kMinX = -35.0f, kMaxX = 225.0f, kMinZ = -65.0f, kMaxZ = 215.0f;
}  // namespace

bool StressLoad::Load() {
    _enemy = Engine::Assets::Load<Engine::Prefab>("templates/play_enemy_soldier_animated.json");
    _bullet = Engine::Assets::Load<Engine::Prefab>("templates/bullet_enemy.json");
    if (!_enemy || !_bullet) {
        std::fprintf(stderr, "bench_scene: the stress level's enemy or bullet template does not load\n");
        return false;
    }
    return true;
}

int StressLoad::SpawnEnemies(int count) {
    // The ranges span 260 x 280 m, which keeps draws 5 m inside each edge of the map.
    std::uniform_real_distribution<float> x(kMinX, kMaxX), z(kMinZ, kMaxZ), yaw(0.0f, 360.0f);
    int placed = 0;
    // Twenty tries per soldier bound the loop when the mesh has little room: for 50 soldiers it
    // stops after 1,000 tries, even if fewer were placed.
    for (int tries = 0; placed < count && tries < count * 20; ++tries) {
        Engine::NavMeshHit hit;
        if (!Engine::NavMesh::SamplePosition({x(_random), 0.0f, z(_random)}, hit, 4.0f)) continue;
        if (GeneratedEnemies::Create(*_enemy, hit.position,
                                     Engine::Quaternion::Euler(0.0f, yaw(_random), 0.0f)))
            ++placed;
    }
    return placed;
}

void StressLoad::TopUpBullets() {
    std::uniform_real_distribution<float> x(kMinX, kMaxX), z(kMinZ, kMaxZ), yaw(0.0f, 360.0f);
    Engine::World& world = Engine::World::Current();
    const auto fire = [&](float lifetime) {
        Engine::Node* bullet = Engine::Instantiate(*_bullet, {x(_random), 60.0f, z(_random)},
                                                   Engine::Quaternion::Euler(0.0f, yaw(_random), 0.0f));
        if (bullet) world.Destroy(bullet, lifetime);
    };
    if (!_filled) {
        // The first call fills the sky with bullets of every age, so the count holds from the start.
        _filled = true;
        // Lifetimes are spread evenly: bullet 1 lasts 0.002 s, bullet 500 lasts 1 s and bullet
        // 1,000 lasts 2 s, so they don't all vanish in one frame.
        for (int i = 1; i <= kBulletsInFlight; ++i)
            fire(kBulletLifetime * static_cast<float>(i) / static_cast<float>(kBulletsInFlight));
        return;
    }
    // Each bullet lives kBulletLifetime seconds: as many are made per frame as leave.
    _credit += kBulletsInFlight / (kBulletLifetime * 60.0);
    for (; _credit >= 1.0; _credit -= 1.0) fire(kBulletLifetime);
}

}  // namespace Harnvik::Bench
