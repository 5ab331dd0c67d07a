// Enemies made at run time, in the headless engine (real physics, navigation and animation).
//
// BM_WaveOfTen: an enemy spawner sends one wave of ten soldiers (five steps of two, 0.5 s
// apart) at a player who stands still; prints the worst and median frame of the wave's span
// next to the worst frame of the same span without a wave. Goal: worst frame <= 2 ms.
//
// BM_HourOfWaves: an hour of game time of waves of ten whose soldiers are killed a few seconds
// after they appear, while the player walks in and out of a location every 15 s (its soldiers
// removed without dying); prints live nodes, components and resident memory every ten minutes.
// What removal leaves behind shows as growth from one mark to the next. Goal: flat after the
// first mark.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/enemies/EnemyBenchYard.h"
#include "game/common/GameTypes.h"
#include "game/enemies/EnemyBehaviour.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/enemies/StaticEnemyGenerator.h"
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
#include "tests/support/TempDataFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Kills every living enemy soldier `after` seconds after it first showed up.
class Reaper : public Engine::Component {
public:
    float after = 3.0f;

protected:
    void Update() override {
        const double now = Engine::World::Current().GetClock().time;
        // Removed enemies test empty and leave the list.
        std::erase_if(_seen, [](const Seen& s) { return !s.enemy; });
        for (Harnvik::EnemyBehaviour* enemy :
             Engine::World::Current().FindComponents<Harnvik::EnemyBehaviour>()) {
            if (!enemy->IsAlive()) continue;
            auto it =
                std::find_if(_seen.begin(), _seen.end(), [enemy](const Seen& s) { return s.enemy == enemy; });
            if (it == _seen.end())
                _seen.push_back({enemy, now});
            else if (now - it->since >= after)
                enemy->EnemyDie();
        }
    }

private:
    struct Seen {
        Engine::Ref<Harnvik::EnemyBehaviour> enemy;
        double since;
    };
    std::vector<Seen> _seen;
};

// Moves the player between the origin and (0, 0, -30) every `period` seconds of game time.
class Walker : public Engine::Component {
public:
    Engine::Ref<Engine::Node> player;
    float period = 15.0f;

protected:
    void Update() override {
        const double now = Engine::World::Current().GetClock().time;
        const bool away = static_cast<long>(now / period) % 2 == 1;
        if (player) player->SetPosition(away ? Engine::Vector3{0, 0, -30} : Engine::Vector3{0, 0, 0});
    }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int CountNodes(const Engine::Node& node) {
    int n = 1;
    for (const Engine::Node* child : node.Children()) n += CountNodes(*child);
    return n;
}

int LiveNodes(const Engine::World& world) {
    int n = 0;
    for (const auto& root : world.Roots()) n += CountNodes(*root);
    return n;
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// A floor with a baked navigation mesh, a still player at the origin facing +z, and a spawner
/// with one spawn point 20 m ahead of him that sends waves of `steps` x 2 soldiers.
struct WaveScene {
    explicit WaveScene(int steps, bool withWaves) {
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Random::InitState(5);
        Engine::AddEngineServices(world, nullptr, true);
        EnemyBench::AddYard(world);

        Engine::Node* node = world.CreateNode("Spawner");
        Engine::Node* point = world.CreateNode("Point", node);
        point->SetTag("Respawn");
        point->SetPosition({0, 0, 20});
        point->SetRotation(Engine::Quaternion::Euler(0, 180, 0));
        spawner = node->AddComponent<EnemySpawner>();
        spawner->enemy = Engine::Assets::Load<Engine::Prefab>("templates/enemy_soldier.json");
        spawner->enemy2 = Engine::Assets::Load<Engine::Prefab>("templates/enemy_soldier_animated.json");
        spawner->startEnemyCount = withWaves ? steps : 0;
        spawner->spawnWait = 0.5f;
        spawner->startWait = 2;
        spawner->waveWait = 20;
    }

    TestSupport::TempDataFolder data;
    Engine::LogCapture quiet;
    Engine::World world;
    EnemySpawner* spawner = nullptr;
};

/// This thread's processor time in milliseconds: unlike wall time it does not count the time
/// the thread was preempted, which on a loaded machine dwarfs a frame.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Span {
    std::vector<double> wall, cpu;
};

/// Wall and processor time of each frame from 1.5 s to 6 s of game time (the wave arrives at
/// 2 s, its last step at 4 s).
Span WaveSpanFrames(bool withWave) {
    WaveScene scene(5, withWave);
    Span span;
    for (int frame = 0; frame < 360; ++frame) {
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuMs();
        scene.world.Step(1.0 / 60.0);
        if (frame < 90) continue;
        span.cpu.push_back(ThreadCpuMs() - c0);
        span.wall.push_back(Ms(Clock::now() - t0));
    }
    return span;
}

double Worst(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_WaveOfTen(benchmark::State& state) {
    double worstCpu = 0.0, worstWall = 0.0, worstQuiet = 0.0, medianCpu = 0.0;
    int runs = 0;
    for (auto _ : state) {
        const Span wave = WaveSpanFrames(true);
        const Span quiet = WaveSpanFrames(false);
        worstCpu = std::max(worstCpu, Worst(wave.cpu));
        worstWall = std::max(worstWall, Worst(wave.wall));
        worstQuiet = std::max(worstQuiet, Worst(quiet.cpu));
        medianCpu += Median(wave.cpu);
        ++runs;
    }
    medianCpu /= runs;
    state.counters["worst_frame_cpu_ms"] = worstCpu;
    state.counters["worst_frame_wall_ms"] = worstWall;
    state.counters["median_frame_cpu_ms"] = medianCpu;
    state.counters["worst_without_wave_cpu_ms"] = worstQuiet;
    std::printf(
        "wave of ten soldiers: worst frame %.3f ms of processor time (goal <= 2 ms), median %.3f ms; "
        "worst wall time %.3f ms (includes preemption on a busy machine); the same span without the "
        "wave: worst %.3f ms (%d runs)\n",
        worstCpu, medianCpu, worstWall, worstQuiet, runs);
}
BENCHMARK(BM_WaveOfTen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HourOfWaves(benchmark::State& state) {
    for (auto _ : state) {
        WaveScene scene(5, true);
        scene.spawner->waveWait = 10;
        scene.spawner->extraEnemiesPerWave = 0;
        auto* reaper = scene.world.CreateNode("Reaper")->AddComponent<Reaper>();
        reaper->after = 3.0f;
        // A location behind the player that he walks into and out of every 15 s: its four
        // soldiers are removed on leaving, alive or dead.
        Engine::Node* locations = scene.world.CreateNode("Locations");
        Engine::Node* location = scene.world.CreateNode("Location", locations);
        location->SetTag("Location");
        location->SetPosition({0, 0, -30});
        location->SetLocalScale({10, 1, 10});
        for (int i = 0; i < 4; ++i) {
            Engine::Node* point = scene.world.CreateNode("Point", location);
            point->SetTag("Enemy");
            point->SetPosition({-6.0f + 4.0f * static_cast<float>(i), 0, -38});
        }
        locations->AddComponent<Harnvik::StaticEnemyGenerator>()->enemies = {scene.spawner->enemy};
        scene.world.CreateNode("Walker")->AddComponent<Walker>()->player = scene.world.FindWithTag("Player");
        constexpr double step = 1.0 / 20.0;
        constexpr int framesPerMark = static_cast<int>(600.0 / step);
        std::printf("hour of waves: %8s %8s %8s %12s %10s\n", "minute", "enemies", "nodes", "components",
                    "rss MB");
        for (int mark = 0; mark <= 6; ++mark) {
            if (mark > 0)
                for (int f = 0; f < framesPerMark; ++f) scene.world.Step(step);
            const auto enemies = scene.world.FindComponents<Harnvik::EnemyBehaviour>().size();
            std::printf("hour of waves: %8d %8zu %8d %12zu %10.1f\n", mark * 10, enemies,
                        LiveNodes(scene.world), scene.world.ComponentCount(), ResidentMb());
            std::fflush(stdout);
        }
    }
}
BENCHMARK(BM_HourOfWaves)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
