// Frame dispatch and tag lookup on the engine core.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/World.h"

using namespace Engine;

namespace {
struct Spinner : Component {
    float angle = 0.0f;
    void Update() override { angle += Time::DeltaTime(); }
};
struct Idle : Component {};
}  // namespace

// One frame with 10,000 active components that each have a frame tick (goal <= 0.3 ms).
static void BM_FrameDispatch10k(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) world.CreateNode("N" + std::to_string(i))->AddComponent<Spinner>();
    world.Step(1.0 / 60.0);
    for (auto _ : state) world.Step(1.0 / 60.0);
}
BENCHMARK(BM_FrameDispatch10k)->Unit(benchmark::kMicrosecond);

// Components without a frame tick cost almost nothing once the engine has seen that.
static void BM_FrameDispatch10kIdle(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) world.CreateNode("N" + std::to_string(i))->AddComponent<Idle>();
    world.Step(1.0 / 60.0);
    for (auto _ : state) world.Step(1.0 / 60.0);
}
BENCHMARK(BM_FrameDispatch10kIdle)->Unit(benchmark::kMicrosecond);

// Finding the one active "Player" among 10,000 nodes with assorted tags (goal <= 1 us).
static void BM_FindWithTag10k(benchmark::State& state) {
    World world;
    const char* tags[] = {"Enemy", "Ground", "Metal", "Concrete", "Untagged"};
    for (int i = 0; i < 10000; ++i) world.CreateNode("N")->SetTag(tags[i % 5]);
    world.CreateNode("Player")->SetTag("Player");
    for (auto _ : state) benchmark::DoNotOptimize(world.FindWithTag("Player"));
}
BENCHMARK(BM_FindWithTag10k)->Unit(benchmark::kNanosecond);

// The first active node of a tag that 2,000 nodes share, most of them inactive.
static void BM_FindWithTagCrowded(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) {
        Node* n = world.CreateNode("N");
        n->SetTag(i % 5 == 0 ? "Enemy" : "Ground");
        if (i % 5 == 0 && i < 9000) n->SetActive(false);
    }
    for (auto _ : state) benchmark::DoNotOptimize(world.FindWithTag("Enemy"));
}
BENCHMARK(BM_FindWithTagCrowded)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
