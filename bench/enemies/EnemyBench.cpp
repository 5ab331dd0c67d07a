// 100 enemy soldiers attacking one player in the headless engine (real physics, navigation and
// animation). Prints, per frame: the enemies' frame ticks (perception with its sight rays, the
// state machine, aim and shots), the 100 sight rays alone, the navigation step of their agents,
// and the whole frame for context. Goal: ticks + rays + agents within 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/enemies/EnemyBenchYard.h"
#include "game/common/GameTypes.h"
#include "game/enemies/EnemyBehaviour.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/EngineServices.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "tests/support/TempDataFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Marks the start and the end of the enemies' frame ticks: one stamp sits before every enemy in
// the scene's order, the other after them, so the span between is the enemies' tick phase.
class TickStamp : public Engine::Component {
public:
    Clock::time_point* out = nullptr;

protected:
    void Update() override { *out = Clock::now(); }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void HundredEnemiesAttacking(benchmark::State& state, const char* templ) {
    TestSupport::TempDataFolder data;
    Engine::LogCapture quiet;
    Engine::RegisterEngineTypes();
    Harnvik::RegisterGameTypes();
    Engine::Random::InitState(3);
    Engine::World world;
    Engine::AddEngineServices(world, nullptr, true);

    Clock::time_point begin, end;
    world.CreateNode("TicksBegin")->AddComponent<TickStamp>()->out = &begin;
    Engine::Node* player = EnemyBench::AddYard(world);

    auto soldier = Engine::Assets::Load<Engine::Prefab>(templ);
    auto bullet = Engine::Prefab::FromString(R"({"root": {"name": "BenchBullet"}})", "bench bullet");
    std::vector<Harnvik::EnemyBehaviour*> enemies;
    for (int i = 0; i < 100; ++i) {
        // Two rings around the player, every enemy facing him.
        const float radius = i % 2 ? 18.0f : 12.0f;
        const float angle = static_cast<float>(i) * 3.6f;
        const float rad = angle * 0.017453292f;
        const Engine::Vector3 at{radius * std::sin(rad), 0, radius * std::cos(rad)};
        Engine::Node* node =
            Engine::Instantiate(*soldier, at, Engine::Quaternion::Euler(0, angle + 180.0f, 0));
        auto* enemy = node->GetComponent<Harnvik::EnemyBehaviour>();
        enemy->_weaponSettings.weapon->_bulletTemplate = bullet;
        enemies.push_back(enemy);
    }
    world.CreateNode("TicksEnd")->AddComponent<TickStamp>()->out = &end;
    auto* nav = world.GetService<Engine::NavigationService>();

    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60.0);

    double ticks = 0.0, frames = 0.0;
    for (auto _ : state) {
        world.Step(1.0 / 60.0);
        ticks += Ms(end - begin);
        frames += 1.0;
    }

    // The sight rays alone: each enemy's eyes to the player's chest, against its vision layers.
    double rays = 0.0, agents = 0.0, movers = 0.0;
    const int samples = 200;
    for (int s = 0; s < samples; ++s) {
        const auto t0 = Clock::now();
        int seen = 0;
        for (const Harnvik::EnemyBehaviour* e : enemies) {
            const Engine::Node* eyes = e->_visionSettings.visionPosition.Get();
            const Engine::Vector3 target = player->Position() + Engine::Vector3::Up();
            Engine::RaycastHit hit;
            seen += Engine::Physics::Raycast(eyes->Position(), target - eyes->Position(), hit,
                                             Engine::Mathf::Infinity, e->_visionSettings.visionLayers)
                        ? 1
                        : 0;
        }
        benchmark::DoNotOptimize(seen);
        const auto t1 = Clock::now();
        nav->Animate(1.0f / 60.0f);  // the agents' step, as the frame runs it
        const auto t2 = Clock::now();
        // The gravity step of every enemy's capsule mover, as UpdateEnemyGravity makes it.
        for (const Harnvik::EnemyBehaviour* e : enemies)
            e->GetNode().GetComponent<Engine::CharacterController>()->Move({0, -1.0f / 60.0f, 0});
        const auto t3 = Clock::now();
        rays += Ms(t1 - t0);
        agents += Ms(t2 - t1);
        movers += Ms(t3 - t2);
    }
    int attacking = 0;
    for (const Harnvik::EnemyBehaviour* e : enemies)
        attacking += e->State() == Harnvik::EnemyBehaviour::EnemyState::Attack ? 1 : 0;

    const double tickMs = ticks / frames, rayMs = rays / samples, agentMs = agents / samples;
    const double moverMs = movers / samples;
    state.counters["enemy_ticks_ms"] = tickMs;
    state.counters["sight_rays_ms"] = rayMs;
    state.counters["agents_ms"] = agentMs;
    state.counters["ticks+agents_ms"] = tickMs + agentMs;
    state.counters["gravity_moves_ms"] = moverMs;
    state.counters["attacking"] = attacking;
    std::printf(
        "%s: 100 enemies attacking: ticks (incl. rays) %.3f ms, of which sight rays %.3f ms, agents %.3f ms, "
        "ticks+agents %.3f ms per frame (goal <= 1 ms); the capsule movers' gravity moves alone %.3f ms; "
        "%d attacking\n",
        templ, tickMs, rayMs, agentMs, tickMs + agentMs, moverMs, attacking);
}
// The ragdoll soldier carries kinematic bone colliders inside its capsule; the animated-death one
// has none. The difference is the capsule mover's cost of those colliders.
void BM_HundredRagdollEnemiesAttacking(benchmark::State& state) {
    HundredEnemiesAttacking(state, "templates/enemy_soldier.json");
}
void BM_HundredAnimatedDeathEnemiesAttacking(benchmark::State& state) {
    HundredEnemiesAttacking(state, "templates/enemy_soldier_animated.json");
}
BENCHMARK(BM_HundredRagdollEnemiesAttacking)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_HundredAnimatedDeathEnemiesAttacking)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
