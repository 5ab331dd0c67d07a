// Physics and navigation figures: our casts against raw Bullet on the same 500-box scene, 50
// path-planning agents per navigation step, and baking a play-sized world's navigation mesh.
// Prints the usual Google Benchmark table and then a side-by-side summary.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/TerrainData.h"

using namespace Engine;

namespace {

// ---- the 500-box scene, built twice: through our components and straight into Bullet ----

struct BoxSpec {
    // Size holds full edge lengths, the form BoxCollider is given; RawScene halves it for Bullet.
    Vector3 position, size;
    // In degrees, from 0 to 360. OurScene hands it over as it is, while RawScene turns it into
    // radians first.
    float yaw;
};
struct RaySpec {
    // Rays() normalizes the direction, so multiplying it by kRayLength gives an offset of exactly
    // that many metres.
    Vector3 origin, direction;
};

// A plain linear congruential generator: the same scene whatever else used Engine::Random.
struct Lcg {
    // A fixed default seed. Rays, the play world and the agents set their own, so that each
    // sequence can be repeated by itself.
    std::uint32_t state = 12345u;
    float Next() {
        // Unsigned arithmetic wraps at 2^32 by definition, so the overflow here is part of the
        // generator and gives the same sequence on every platform.
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly. The largest value is 16777215 /
        // 16777216, so the result starts at 0 and stays below 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    // Maps a draw linearly onto the interval: Range(-100, 100) with a draw of 0.25 gives -50. Each
    // call uses up one draw, so adding or reordering calls changes everything generated after
    // them.
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Built once, on the first call, and shared by OurScene and RawScene, so both engines are measured
// on identical boxes.
const std::vector<BoxSpec>& Boxes() {
    static const std::vector<BoxSpec> boxes = [] {
        std::vector<BoxSpec> out;
        out.reserve(500);
        Lcg r;
        // Seven draws per box. Inside braces they are evaluated left to right, which keeps the
        // scene the same with every compiler; ordinary function arguments would not promise that
        // order.
        for (int i = 0; i < 500; ++i)
            out.push_back({{r.Range(-100, 100), r.Range(0, 10), r.Range(-100, 100)},
                           {r.Range(0.5f, 4), r.Range(0.5f, 4), r.Range(0.5f, 4)},
                           r.Range(0, 360)});
        return out;
    }();
    return boxes;
}

// There are 4096 rays, a power of two, so the benchmarks can wrap their index with "& 4095"
// instead of a division. Change the count and the mask together.
const std::vector<RaySpec>& Rays() {
    static const std::vector<RaySpec> rays = [] {
        std::vector<RaySpec> out;
        Lcg r;
        // A seed other than that of the boxes, so that the ray origins do not repeat the numbers
        // that placed the boxes.
        r.state = 777u;
        for (int i = 0; i < 4096; ++i) {
            // The small vertical range keeps the rays fairly level, so they run through the layer
            // of boxes rather than leaving it at once.
            Vector3 d{r.Range(-1, 1), r.Range(-0.2f, 0.2f), r.Range(-1, 1)};
            out.push_back({{r.Range(-100, 100), r.Range(0.5f, 9), r.Range(-100, 100)}, d.Normalized()});
        }
        return out;
    }();
    return rays;
}

// Shared by all four cast benchmarks. A different length on one side would change the work done
// and make the ratios in the summary meaningless.
constexpr float kRayLength = 60.0f;

struct OurScene {
    World world;
    OurScene() {
        // Physics is put into the world before the first collider is added.
        PhysicsWorld::Ensure(world);
        for (const BoxSpec& b : Boxes()) {
            Node* n = world.CreateNode("Box");
            n->SetPosition(b.position);
            n->SetEulerAngles({0, b.yaw, 0});
            n->AddComponent<BoxCollider>()->size = b.size;
        }
        world.Step(0.02);  // one tick: everything is in the Bullet world
    }
};

// The same boxes placed straight into a Bullet collision world, as the baseline for OurScene. The
// configuration, dispatcher and broadphase are declared before the world because members are built
// in declaration order and the world takes their addresses.
struct RawScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    // Bullet stores plain pointers to shapes and objects, so these two vectors own them and keep
    // them in place while casts run.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    RawScene() {
        for (const BoxSpec& b : Boxes()) {
            // Bullet's box shape takes half extents: an edge of 4 becomes 2.
            auto shape = std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(shape.get());
            btQuaternion q;
            // The middle argument is the turn about the y axis, in radians, so a yaw of 90 degrees
            // goes in as about 1.5708.
            q.setEulerZYX(0, b.yaw * 0.017453292f, 0);
            obj->setWorldTransform(btTransform(q, btVector3(b.position.x, b.position.y, b.position.z)));
            // The shape and transform must be set by now, because Bullet works out the object's
            // bounding box for the broadphase as it is added.
            world.addCollisionObject(obj.get());
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(obj));
        }
        world.updateAabbs();
    }
};

// Builds the scene on first use and keeps it for later benchmarks. It is made current on each call
// because the Physics casts take no world argument and other benchmarks here create worlds of
// their own.
OurScene& Ours() {
    static OurScene scene;
    scene.world.MakeCurrent();
    return scene;
}
RawScene& Raw() {
    static RawScene scene;
    return scene;
}

void BM_Raycast_Ours(benchmark::State& state) {
    // Called before the timed loop, so that building the scene and its first step stay out of the
    // figure.
    Ours();
    const auto& rays = Rays();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        // Walks through the rays in order and starts again after the last: index 4096 & 4095 is 0.
        const RaySpec& r = rays[i++ & 4095];
        RaycastHit hit;
        hits += Physics::Raycast(r.origin, r.direction, hit, kRayLength) ? 1 : 0;
        // Makes the compiler treat the hit as used; otherwise it could drop work whose result
        // nobody reads.
        benchmark::DoNotOptimize(hit);
    }
    // Makes the library report items_per_second, the counter that SummaryReporter looks up for the
    // ratio rows.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    // A check that both sides do the same work: this share should come out close to that of the
    // raw Bullet run. With 1024 hits in 4096 casts it reads 25.
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_Raycast_RawBullet(benchmark::State& state) {
    RawScene& raw = Raw();
    const auto& rays = Rays();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const RaySpec& r = rays[i++ & 4095];
        const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        // Bullet casts between two points instead of along a direction with a length, so the end
        // point is worked out here, inside the timed part.
        const btVector3 to = from + btVector3(r.direction.x, r.direction.y, r.direction.z) * kRayLength;
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        raw.world.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_SphereCast_Ours(benchmark::State& state) {
    Ours();
    const auto& rays = Rays();
    std::size_t i = 0;
    for (auto _ : state) {
        const RaySpec& r = rays[i++ & 4095];
        RaycastHit hit;
        // The returned flag is what is kept alive here; unlike the ray benchmarks, no share of
        // hits is counted.
        benchmark::DoNotOptimize(Physics::SphereCast(r.origin, 0.3f, r.direction, hit, kRayLength));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_SphereCast_RawBullet(benchmark::State& state) {
    RawScene& raw = Raw();
    const auto& rays = Rays();
    // Made once outside the loop, with the radius that the other sphere cast passes, so that shape
    // construction is not timed.
    btSphereShape sphere(0.3f);
    std::size_t i = 0;
    for (auto _ : state) {
        const RaySpec& r = rays[i++ & 4095];
        const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        const btVector3 to = from + btVector3(r.direction.x, r.direction.y, r.direction.z) * kRayLength;
        btCollisionWorld::ClosestConvexResultCallback cb(from, to);
        // A sphere looks the same however it is turned, so both ends use the identity rotation and
        // just the position is swept.
        raw.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), cb, 0.0f);
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// ---- navigation ----

// A 200 m play-sized world: a hilly terrain, 150 buildings, 60 walls and crates. Stands in for
// the play scene's level geometry.
void BuildPlayWorld(World& world) {
    Lcg r;
    // The fixed seed gives every navigation benchmark the same level, so that their figures belong
    // to one and the same mesh.
    r.state = 4242u;
    auto terrain = std::make_shared<TerrainData>();
    terrain->heightResolution = 129;
    terrain->size = {200, 6, 200};
    terrain->heights.resize(129 * 129);
    // Row by row, with x running fastest. The product of sine and cosine lies between -1 and 1, so
    // the samples stay between 0.25 and 0.75.
    for (std::size_t z = 0; z < 129; ++z)
        for (std::size_t x = 0; x < 129; ++x)
            terrain->heights[z * 129 + x] = 0.5f + 0.25f * std::sin(static_cast<float>(x) * 0.09f) *
                                                       std::cos(static_cast<float>(z) * 0.07f);
    Node* ground = world.CreateNode("Terrain");
    // Moves the terrain back by half its 200 m width, so that it surrounds the origin and the
    // buildings placed within 90 m of it.
    ground->SetPosition({-100, -3, -100});
    ground->AddComponent<TerrainCollider>()->terrainData = terrain;
    for (int i = 0; i < 150; ++i) {
        Node* n = world.CreateNode("Building");
        // The centre is at height 2, so a building 4 high spans 0 to 4 and one 12 high spans -4 to
        // 8; taller ones also reach further down into the hills.
        n->SetPosition({r.Range(-90, 90), 2, r.Range(-90, 90)});
        n->SetEulerAngles({0, r.Range(0, 90), 0});
        n->AddComponent<BoxCollider>()->size = {r.Range(3, 10), r.Range(4, 12), r.Range(3, 10)};
    }
    for (int i = 0; i < 60; ++i) {
        Node* n = world.CreateNode("Wall");
        n->SetPosition({r.Range(-95, 95), 0.5f, r.Range(-95, 95)});
        n->SetEulerAngles({0, r.Range(0, 180), 0});
        n->AddComponent<BoxCollider>()->size = {r.Range(2, 12), 1.5f, 0.4f};
    }
}

void BM_NavMeshBake_PlayWorld(benchmark::State& state) {
    World world;
    BuildPlayWorld(world);
    auto& nav = NavigationService::Ensure(world);
    nav.SetCacheFolder("");  // measure the bake, not the cache
    // The world is built once above; each iteration bakes the same geometry from the start.
    for (auto _ : state) benchmark::DoNotOptimize(nav.Bake());
    state.counters["polys"] = nav.PolygonCount();
}

void BM_NavMeshLoad_FromCache(benchmark::State& state) {
    World world;
    BuildPlayWorld(world);
    auto& nav = NavigationService::Ensure(world);
    const std::string folder = "/tmp/harnvik-bench-navcache";
    nav.SetCacheFolder(folder);
    // This untimed bake fills the cache folder, so that the timed ones below can load from it.
    nav.Bake();
    for (auto _ : state) benchmark::DoNotOptimize(nav.Bake());
    // Shows whether the last timed call really came from the cache. At 0 the time is that of a
    // bake and says nothing about loading.
    state.counters["fromCache"] = nav.LastBakeFromCache() ? 1 : 0;
    // The library may run this function several times with growing iteration counts; each run then
    // fills its folder anew.
    std::filesystem::remove_all(folder);
}

// 50 enemies that plan only (speed 0, moved by root motion): each frame every one sets its
// destination to the moving player and its node steps toward its steering target.
void BM_NavAgents50_PlanOnly(benchmark::State& state) {
    World world;
    BuildPlayWorld(world);
    auto& nav = NavigationService::Ensure(world);
    nav.SetCacheFolder("");
    nav.Bake();
    Lcg r;
    r.state = 99u;
    std::vector<NavMeshAgent*> agents;
    // Draws points until 50 of them lie near the mesh, so the mesh must be baked first. Each
    // rejected point uses up two draws. The walking benchmark has the same seed and the same test,
    // so its agents start in the same places.
    while (agents.size() < 50) {
        NavMeshHit hit;
        if (!NavMesh::SamplePosition({r.Range(-80, 80), 0.0f, r.Range(-80, 80)}, hit, 1.5f))
            continue;  // on the ground
        Node* n = world.CreateNode("Enemy");
        const Vector3 p = hit.position;
        n->SetPosition(p);
        auto* a = n->AddComponent<NavMeshAgent>();
        // With no speed of its own the agent just plans, and the loop below moves its node.
        a->speed = 0;
        a->acceleration = 0;
        agents.push_back(a);
    }
    Vector3 player{0, 0, 0};
    NavMeshHit hit;
    // Tries points 1 m apart along the x axis until one is near the mesh. The sample is taken
    // before the bound is checked, so hit holds the result of the last attempt.
    for (float x = 0.0f; !NavMesh::SamplePosition({x, 0.0f, 0.0f}, hit, 1.5f) && x < 50.0f; x += 1.0f) {
    }
    player = hit.position;
    nav.Animate(1.0f / 60.0f);
    int frame = 0;
    for (auto _ : state) {
        // Moving the target and the nodes is left out of the measurement; the timed part is the
        // single Animate call at the end.
        state.PauseTiming();
        // The target circles the player's point at a radius of 10 m, by 0.01 radians or 0.1 m a
        // frame, and comes round after about 628 frames. So the destination is a new one each
        // frame.
        const Vector3 target = player + Vector3{std::sin(static_cast<float>(frame) * 0.01f) * 10.0f, 0,
                                                std::cos(static_cast<float>(frame) * 0.01f) * 10.0f};
        for (NavMeshAgent* a : agents) {
            a->SetDestination(target);
            Node& n = a->GetNode();
            Vector3 step = a->SteeringTarget() - n.Position();
            // Steps are taken on the level; the height difference to the steering target is
            // ignored.
            step.y = 0;
            // The threshold is a squared length, so a node within 1 cm of its target stays put and
            // a near-zero vector is not normalized. Otherwise it moves 0.05 m, which is 3 m/s at
            // 60 frames a second.
            if (step.SqrMagnitude() > 1e-4f) n.SetPosition(n.Position() + step.Normalized() * (3.0f / 60.0f));
        }
        ++frame;
        state.ResumeTiming();
        nav.Animate(1.0f / 60.0f);
    }
    // Should come to 50. A lower count means that some agents had no path, and the time per step
    // then covers less work.
    int withPath = 0;
    for (NavMeshAgent* a : agents) withPath += a->HasPath() ? 1 : 0;
    state.counters["withPath"] = withPath;
}

// The same 50 agents walking by themselves (speed 3.5).
void BM_NavAgents50_Walking(benchmark::State& state) {
    World world;
    BuildPlayWorld(world);
    auto& nav = NavigationService::Ensure(world);
    nav.SetCacheFolder("");
    nav.Bake();
    Lcg r;
    r.state = 99u;
    std::vector<NavMeshAgent*> agents;
    while (agents.size() < 50) {
        NavMeshHit hit;
        if (!NavMesh::SamplePosition({r.Range(-80, 80), 0.0f, r.Range(-80, 80)}, hit, 1.5f)) continue;
        Node* n = world.CreateNode("Walker");
        n->SetPosition(hit.position);
        agents.push_back(n->AddComponent<NavMeshAgent>());
    }
    // They walk to and fro between two far points, so the figure is of agents on the move.
    NavMeshHit a0, a1;
    // Looks for a point near the mesh at z = -60, going from x = -60 towards positive x. The next
    // loop does the same from the opposite corner, so the two points end up far apart.
    for (float x = -60.0f; !NavMesh::SamplePosition({x, 0.0f, -60.0f}, a0, 1.5f) && x < 60.0f; x += 1.0f) {
    }
    for (float x = 60.0f; !NavMesh::SamplePosition({x, 0.0f, 60.0f}, a1, 1.5f) && x > -60.0f; x -= 1.0f) {
    }
    // Odd agents head for the first point and even ones for the second, so the two groups walk
    // against each other.
    for (std::size_t i = 0; i < agents.size(); ++i)
        agents[i]->SetDestination(i % 2 ? a0.position : a1.position);
    std::int64_t moving = 0;
    for (auto _ : state) {
        nav.Animate(1.0f / 60.0f);
        state.PauseTiming();
        for (std::size_t i = 0; i < agents.size(); ++i) {
            NavMeshAgent* a = agents[i];
            // An agent with a path turns round once less than 1 m of it is left. Which end it was
            // heading for is told by distance, not equality, so a destination that differs
            // slightly from the point asked for still matches.
            if (a->HasPath() && a->RemainingDistance() < 1.0f)
                a->SetDestination(Vector3::Distance(a->Destination(), a0.position) < 1.0f ? a1.position
                                                                                          : a0.position);
            // Compares squared speed, so an agent counts as moving above 0.1 m/s.
            moving += a->Velocity().SqrMagnitude() > 0.01f ? 1 : 0;
        }
        state.ResumeTiming();
    }
    // The share of agent-steps spent moving: 45 of the 50 agents moving on each step gives 90.
    state.counters["moving%"] =
        100.0 * static_cast<double>(moving) / (50.0 * static_cast<double>(state.iterations()));
}

// ---- side-by-side summary ----

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the full reported name, including suffixes such as "/iterations:5". A later run of
    // the same name replaces the earlier one.
    std::map<std::string, Run> runs;
    void ReportRuns(const std::vector<Run>& report) override {
        // The base class prints the usual table; without this call just the summary would appear.
        ConsoleReporter::ReportRuns(report);
        for (const Run& r : report) runs[r.benchmark_name()] = r;
    }
    // Gives 0 when the benchmark did not run, for instance because a filter left it out, or has no
    // such counter. main takes 0 as a sign to leave the ratio row out.
    double ItemsPerSecond(const std::string& name) const {
        auto it = runs.find(name);
        if (it == runs.end()) return 0;
        auto c = it->second.counters.find("items_per_second");
        return c == it->second.counters.end() ? 0 : static_cast<double>(c->second);
    }
    double Millis(const std::string& name) const {
        auto it = runs.find(name);
        if (it == runs.end()) return 0;
        // The time comes in the run's own unit, and the multipliers are units per second. 250,000
        // ns becomes 250,000 * 1e3 / 1e9 = 0.25 ms.
        return it->second.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
               benchmark::GetTimeUnitMultiplier(it->second.time_unit);
    }
};

}  // namespace

BENCHMARK(BM_Raycast_Ours);
BENCHMARK(BM_Raycast_RawBullet);
BENCHMARK(BM_SphereCast_Ours);
BENCHMARK(BM_SphereCast_RawBullet);
BENCHMARK(BM_NavAgents50_PlanOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavAgents50_Walking)->Unit(benchmark::kMillisecond);
// A fixed iteration count adds "/iterations:5" to the reported name, and main looks the result up
// by that name. Change both together.
BENCHMARK(BM_NavMeshBake_PlayWorld)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NavMeshLoad_FromCache)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, so it has to come before the run.
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.ItemsPerSecond("BM_Raycast_Ours"),
                 raw = reporter.ItemsPerSecond("BM_Raycast_RawBullet");
    const double sOurs = reporter.ItemsPerSecond("BM_SphereCast_Ours"),
                 sRaw = reporter.ItemsPerSecond("BM_SphereCast_RawBullet");
    std::printf("\n%-34s %14s %14s %8s  %s\n", "summary", "ours", "raw Bullet", "ratio", "goal");
    // Skips the row when there is no Bullet figure to divide by. A ratio above 1 means ours is
    // faster; 1.8 million against 2.0 million rays a second gives 0.90.
    if (raw > 0)
        std::printf("%-34s %12.0f/s %12.0f/s %8.2f  >= 0.90\n", "rays, 500-box scene", ours, raw, ours / raw);
    if (sRaw > 0)
        std::printf("%-34s %12.0f/s %12.0f/s %8.2f  >= 0.90\n", "sphere casts, 500-box scene", sOurs, sRaw,
                    sOurs / sRaw);
    // The rows from here on are printed in any case and show 0 for a benchmark that was filtered
    // out.
    std::printf("%-34s %12.3f ms %30s\n", "50 plan-only agents, per step",
                reporter.Millis("BM_NavAgents50_PlanOnly"), "<= 0.3 ms");
    std::printf("%-34s %12.3f ms\n", "50 walking agents, per step",
                reporter.Millis("BM_NavAgents50_Walking"));
    std::printf("%-34s %12.1f ms %30s\n", "bake play-sized world",
                reporter.Millis("BM_NavMeshBake_PlayWorld/iterations:5"), "<= 500 ms");
    std::printf("%-34s %12.1f ms\n", "load that bake from the cache",
                reporter.Millis("BM_NavMeshLoad_FromCache"));
    benchmark::Shutdown();
    return 0;
}
