#pragma once

#include <memory>
#include <random>

namespace Engine {
class Prefab;
}

namespace Harnvik::Bench {

/// The stress level: a play scene with `enemies` more soldiers from the scene's own template,
/// spread over the navigation mesh of the whole map, and 1,000 enemy bullets kept in flight high
/// above it (their rays test the world every frame but meet nothing, so they live out their
/// time). It uses its own seeded generator, so the game's random stream is left alone.
class StressLoad {
public:
    static constexpr int kBulletsInFlight = 1000;
    static constexpr float kBulletLifetime = 2.0f;

    /// False (after one line on stderr) when the templates cannot be loaded.
    bool Load();
    /// Places the soldiers; call once the navigation mesh is baked (after the first frame).
    /// Returns how many found a place on the mesh.
    int SpawnEnemies(int count);
    /// Tops the bullets up so kBulletsInFlight are in flight; call once a frame.
    void TopUpBullets();

private:
    std::shared_ptr<Engine::Prefab> _enemy;
    std::shared_ptr<Engine::Prefab> _bullet;
    std::mt19937 _random{1234};
    double _credit = 0.0;
    bool _filled = false;
};

}  // namespace Harnvik::Bench
