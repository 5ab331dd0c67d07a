/*
 * Bakes navigation meshes from small levels of box colliders and checks path planning, agent
 * movement and the mesh cache on disk. The tests fill a World through BuildLevel, bake with the
 * NavigationService, then query NavMesh directly or let agents walk by stepping the world. Agents
 * plan during a step and not inside SetDestination, so a path can be checked only after one. The
 * cache tests bake several times into one temporary folder, and LastBakeFromCache tells whether a
 * bake was read back or computed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

// A 30 m floor with a 12 m wall across the middle (x from -6 to 6 at z = 0): the straight line
// from (0, 0, -8) to (0, 0, 8) is blocked, so paths go round an end of the wall.
class Navigation : public ::testing::Test {
public:
    ~Navigation() override { std::filesystem::remove_all(cache); }

protected:
    World world;
    NavigationService* nav = nullptr;
    std::filesystem::path cache;

    // The folder name holds the process id and the test name, so parallel runs stay apart. It is
    // cleared first because a leftover file would turn a first bake into a cache read, and it is
    // set before any test can bake.
    Navigation() {
        RegisterPhysicsTypes();
        RegisterNavigationTypes();
        cache = std::filesystem::temp_directory_path() /
                ("harnvik-nav-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(cache);
        nav = &NavigationService::Ensure(world);
        nav->SetCacheFolder(cache.string());
    }
    // Takes the world as an argument so that tests can build the same content in a second world,
    // which the cache and repeatability tests depend on.
    void BuildLevel(World& w) {
        Node* floor = w.CreateNode("Floor");
        // The box is 1 m thick and centred at -0.5, so its top, the walking surface, lies at y =
        // 0.
        floor->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {30, 1, 30};
        Node* wall = w.CreateNode("Wall");
        wall->SetPosition({0, 1, 0});
        wall->AddComponent<BoxCollider>()->size = {12, 2, 1};
        // Bodies and triggers are not baked.
        Node* crate = w.CreateNode("Crate");
        crate->SetPosition({-8, 0.5f, 8});
        crate->AddComponent<BoxCollider>()->size = {3, 1, 3};
        crate->AddComponent<Rigidbody>()->isKinematic = true;
        Node* zone = w.CreateNode("Zone");
        zone->SetPosition({8, 0.5f, 8});
        auto* trigger = zone->AddComponent<BoxCollider>();
        trigger->size = {3, 1, 3};
        trigger->isTrigger = true;
    }
    // A speed of 0 makes an agent that plans but leaves its node where it is.
    NavMeshAgent* Agent(Vector3 at, float speed) {
        Node* n = world.CreateNode("Agent");
        n->SetPosition(at);
        auto* a = n->AddComponent<NavMeshAgent>();
        a->speed = speed;
        return a;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }
};

TEST_F(Navigation, BakesStaticCollidersAndPlansAroundTheWall) {
    BuildLevel(world);
    ASSERT_TRUE(nav->Bake());
    EXPECT_GT(nav->PolygonCount(), 0);
    NavMeshHit hit;
    // The point hangs 2 m above the floor, within the search distance of 3, so it is brought down
    // to the surface.
    ASSERT_TRUE(NavMesh::SamplePosition({3, 2, -5}, hit, 3.0f));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.25f);
    // The nearest faces of the wall are 0.5 m away in z, so a search distance of 0.3 cannot reach
    // the floor beside it.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 1, 0}, hit, 0.3f));  // inside the wall
    // The kinematic crate and the trigger are not obstacles: their spots stay walkable.
    EXPECT_TRUE(NavMesh::SamplePosition({-8, 0, 8}, hit, 0.3f));
    EXPECT_TRUE(NavMesh::SamplePosition({8, 0, 8}, hit, 0.3f));

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -8}, {0, 0, 8}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // A detour has at least a start, one turn and a goal; a straight path would have two corners.
    ASSERT_GE(path.corners.size(), 3u);
    // The blocked line is 16 m. By way of the wall's end it is about 2 * sqrt(36 + 64) = 20 m, so
    // 16.5 tells the two apart with room to spare.
    EXPECT_GT(path.Length(), 16.5f);  // longer than the blocked straight line
    bool roundAnEnd = false;
    for (const Vector3& c : path.corners) roundAnEnd |= std::abs(c.x) > 6.0f;
    EXPECT_TRUE(roundAnEnd);
}

TEST_F(Navigation, AgentRoutesAroundTheObstacleAndReportsRemainingDistance) {
    BuildLevel(world);
    ASSERT_TRUE(nav->Bake());
    NavMeshAgent* agent = Agent({0, 0, -8}, 3.5f);
    agent->stoppingDistance = 0.5f;
    // With no destination the distance is 0, not infinity.
    EXPECT_EQ(agent->RemainingDistance(), 0.0f);
    ASSERT_TRUE(agent->SetDestination({0, 0, 8}));
    EXPECT_TRUE(agent->PathPending());
    // Until the path is planned the distance is infinite, so code that compares it with
    // stoppingDistance does not take the agent for arrived.
    EXPECT_EQ(agent->RemainingDistance(), Mathf::Infinity);
    Step(1);
    EXPECT_FALSE(agent->PathPending());
    ASSERT_TRUE(agent->HasPath());
    const float first = agent->RemainingDistance();
    EXPECT_GT(first, 16.5f);
    float last = first;
    float widest = 0.0f;
    // At most 12 seconds of walking. A detour of about 20 m at 3.5 m/s takes some 6 seconds, and
    // the loop ends early once the agent has stopped.
    for (int i = 0; i < 60 * 12; ++i) {
        Step(1);
        const Vector3 p = agent->GetNode().Position();
        // The wall reaches 6 m in x and 0.5 m in z from its centre. The test adds 0.4 m to both,
        // so the agent's centre has to keep clear of the wall and not just stay out of it.
        EXPECT_FALSE(std::abs(p.x) < 6.4f && std::abs(p.z) < 0.9f)
            << "walked through the wall at frame " << i;
        widest = std::max(widest, std::abs(p.x));
        // The distance may not grow while walking, apart from a millimetre of rounding.
        EXPECT_LE(agent->RemainingDistance(), last + 1e-3f);
        last = agent->RemainingDistance();
        // Being near enough is not the end: the agent must also have slowed down, or the position
        // checks below would catch it still moving.
        if (last <= agent->stoppingDistance && agent->Velocity().Magnitude() < 0.05f) break;
    }
    EXPECT_GT(widest, 6.0f);
    EXPECT_LE(agent->RemainingDistance(), 0.5f + 0.05f);
    EXPECT_NEAR(Vector3::Distance(agent->GetNode().Position(), {0, 0, 8}), 0.5f, 0.3f);
    // Distance alone does not tell the side; z of 7 or more shows that it stopped beyond the wall.
    EXPECT_GE(agent->GetNode().Position().z, 7.0f);
}

TEST_F(Navigation, PlanOnlyAgentFollowsItsNodeAndSteersAroundTheWall) {
    BuildLevel(world);
    ASSERT_TRUE(nav->Bake());
    NavMeshAgent* agent = Agent({0, 0, -8}, 0.0f);
    agent->acceleration = 0.0f;
    agent->SetDestination({0, 0, 8});
    // Planning happens in these frames, while speed and acceleration of 0 keep the node at its
    // start.
    Step(2);
    ASSERT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->GetNode().Position(), Vector3(0, 0, -8));  // the agent never moves it
    const Vector3 steer = agent->SteeringTarget();
    EXPECT_GT(std::abs(steer.x), 6.0f);  // the wall's end, not the goal
    const float before = agent->RemainingDistance();
    // Root motion carries the node toward the corner; the agent follows.
    Node& node = agent->GetNode();
    // The 2 m go along the first leg of the path, so the remaining distance must drop by the same
    // 2 m.
    node.SetPosition(node.Position() + (steer - node.Position()).Normalized() * 2.0f);
    // Setting the same goal again must not leave the agent without a usable distance after the
    // next step.
    agent->SetDestination({0, 0, 8});  // every frame, as the enemy does
    Step(1);
    EXPECT_NEAR(agent->NextPosition().x, node.Position().x, 0.05f);
    EXPECT_NEAR(agent->NextPosition().z, node.Position().z, 0.05f);
    EXPECT_NEAR(agent->RemainingDistance(), before - 2.0f, 0.2f);
}

TEST_F(Navigation, BakeIsCachedPerSceneContentAndADamagedCacheIsRebaked) {
    BuildLevel(world);
    ASSERT_TRUE(nav->Bake());
    EXPECT_FALSE(nav->LastBakeFromCache());
    const int polys = nav->PolygonCount();

    // Same content in a fresh world: read back from the cache.
    {
        // Its own service starts with nothing baked, so a mesh marked as cached can only have come
        // from the shared folder.
        World other;
        BuildLevel(other);
        auto& service = NavigationService::Ensure(other);
        service.SetCacheFolder(cache.string());
        ASSERT_TRUE(service.Bake());
        EXPECT_TRUE(service.LastBakeFromCache());
        EXPECT_EQ(service.PolygonCount(), polys);
    }
    // The static NavMesh calls carry no world, so this one is made current again before they are
    // used below.
    world.MakeCurrent();
    // Other content: a new bake.
    world.FindNode("Wall")->SetPosition({2, 1, 0});
    ASSERT_TRUE(nav->Bake());
    EXPECT_FALSE(nav->LastBakeFromCache());

    // A damaged cache file: one error line, then a fresh bake that still works.
    for (const auto& entry : std::filesystem::directory_iterator(cache)) {
        // Overwrites whatever files the folder holds, so the one for the present content is hit
        // without knowing its name.
        std::ofstream out(entry.path(), std::ios::binary | std::ios::trunc);
        out << "not a navigation mesh";
    }
    {
        LogCapture capture;
        ASSERT_TRUE(nav->Bake());
        EXPECT_EQ(capture.Errors().size(), 1u);
        EXPECT_TRUE(capture.Contains("damaged"));
    }
    EXPECT_FALSE(nav->LastBakeFromCache());
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({0, 0, -8}, {0, 0, 8}, NavMesh::AllAreas, path));
}

// Every kind of damage to a cache file: refused before Detour reads it (a flipped data byte used
// to crash it), one error line, the file kept aside, and the fresh bake cached again.
TEST_F(Navigation, DamagedCacheIsSetAsideAndRebakedForEveryKindOfDamage) {
    BuildLevel(world);
    ASSERT_TRUE(nav->Bake());
    std::filesystem::path file;
    // One bake into an empty folder leaves one file, so the loop ends with that file's path.
    for (const auto& entry : std::filesystem::directory_iterator(cache)) file = entry.path();
    ASSERT_FALSE(file.empty());
    std::vector<char> good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The edits below use offset 5, the middle and a cut to 32 bytes, so the file has to be long
    // enough for these to be different places.
    ASSERT_GT(good.size(), 200u);
    struct Damage {
        const char* name;
        std::function<void(std::vector<char>&)> apply;
    };
    // The flips keep the length, so they can be found only by checking the content; the other
    // three change the length.
    const Damage damages[] = {
        {"a flipped data byte", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x5a; }},
        {"a flipped last byte", [](std::vector<char>& b) { b.back() ^= 0x01; }},
        {"a flipped header byte", [](std::vector<char>& b) { b[5] ^= 0x01; }},
        {"a missing tail", [](std::vector<char>& b) { b.resize(b.size() - 7); }},
        {"an extra byte", [](std::vector<char>& b) { b.push_back(0); }},
        {"only a header", [](std::vector<char>& b) { b.resize(32); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Removes what the previous round set aside, so that the count of such files below starts
        // from zero each time.
        for (const auto& entry : std::filesystem::directory_iterator(cache))
            if (entry.path() != file) std::filesystem::remove(entry.path());
        // Each round damages a new copy of the good bytes, so the kinds of damage do not add up.
        std::vector<char> bytes = good;
        damage.apply(bytes);
        {
            // The inner block closes the stream, so the damaged bytes are on disk before the bake
            // opens the file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        {
            LogCapture capture;
            ASSERT_TRUE(nav->Bake());
            EXPECT_FALSE(nav->LastBakeFromCache());
            EXPECT_EQ(capture.Errors().size(), 1u);
            EXPECT_TRUE(capture.Contains("damaged"));
        }
        int setAside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(cache))
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) ++setAside;
        EXPECT_EQ(setAside, 1);
        // The second bake finds the file that the fresh bake wrote, which shows that the damaged
        // one was replaced.
        ASSERT_TRUE(nav->Bake());
        EXPECT_TRUE(nav->LastBakeFromCache());
        NavMeshPath path;
        EXPECT_TRUE(NavMesh::CalculatePath({0, 0, -8}, {0, 0, 8}, NavMesh::AllAreas, path));
    }
}

// The cache is written through the store's atomic write: no temporary stays behind, and one that
// a killed run left (its process is gone) is swept at the next bake; a live writer's is kept.
TEST_F(Navigation, CacheWriteLeavesNoTemporaryAndSweepsStaleOnes) {
    // The fixture removed the folder and no bake has made it yet, but the two files below need it.
    std::filesystem::create_directories(cache);
    const pid_t dead = fork();
    // The child leaves with _exit, so it runs no exit handlers and no fixture clean-up that belong
    // to the parent.
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    int status = 0;
    // Until it is waited for, an ended child keeps its process id and could still look alive;
    // after this the id belongs to no process.
    waitpid(dead, &status, 0);
    const auto stale = cache / (".0123456789abcdef.navmesh.tmp-" + std::to_string(dead) + "-1");
    // The parent of the test process is still running, so its id stands for a writer at work.
    const auto live = cache / (".0123456789abcdef.navmesh.tmp-" + std::to_string(getppid()) + "-1");
    std::ofstream(stale) << "half";
    std::ofstream(live) << "half";
    BuildLevel(world);
    ASSERT_TRUE(nav->Bake());
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
    // The live file has done its part; with it gone, the folder should hold the finished mesh and
    // nothing else.
    std::filesystem::remove(live);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache)) {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".navmesh") << entry.path();
    }
    EXPECT_EQ(files, 1);
}

TEST_F(Navigation, SurfaceBakesOnStartAndEmptySceneReportsOnce) {
    {
        LogCapture capture;
        // With no colliders there is nothing to bake: the call returns false and logs one error.
        EXPECT_FALSE(nav->Bake());
        EXPECT_EQ(capture.Errors().size(), 1u);
    }
    NavMeshAgent* agent = Agent({0, 0, -8}, 3.5f);
    // The goal is accepted without a mesh and kept, so the agent can plan later without being told
    // again.
    EXPECT_TRUE(agent->SetDestination({0, 0, 8}));
    Step(2);
    EXPECT_FALSE(agent->HasPath());  // no mesh yet
    BuildLevel(world);
    // No Bake call follows: the surface bakes when it starts during the steps, and the waiting
    // agent then gets its path.
    world.CreateNode("NavMesh")->AddComponent<NavMeshSurface>();
    Step(2);
    EXPECT_TRUE(nav->IsBaked());
    EXPECT_TRUE(agent->HasPath());
    // A destination off the mesh leaves the agent without a path.
    agent->SetDestination({100, 0, 100});
    Step(1);
    EXPECT_FALSE(agent->HasPath());
}

TEST_F(Navigation, DisabledAgentStopsAndWarpPlacesOnTheMesh) {
    BuildLevel(world);
    ASSERT_TRUE(nav->Bake());
    NavMeshAgent* agent = Agent({0, 0, -8}, 3.5f);
    agent->SetDestination({0, 0, 8});
    Step(10);
    agent->SetEnabled(false);
    const Vector3 frozen = agent->GetNode().Position();
    Step(30);
    EXPECT_EQ(agent->GetNode().Position(), frozen);
    // A disabled agent refuses a new goal, so the earlier one at (0, 0, 8) stays.
    EXPECT_FALSE(agent->SetDestination({5, 0, 5}));
    agent->SetEnabled(true);
    // The target is 0.6 m above the floor, and the warp puts the node down on the mesh near y = 0.
    EXPECT_TRUE(agent->Warp({10, 0.6f, 10}));
    EXPECT_NEAR(agent->GetNode().Position().x, 10.0f, 1e-3f);
    EXPECT_NEAR(agent->GetNode().Position().y, 0.0f, 0.25f);
    // A warp to a place with no mesh near it fails and leaves the node where it was.
    EXPECT_FALSE(agent->Warp({100, 0, 100}));
    EXPECT_NEAR(agent->GetNode().Position().x, 10.0f, 1e-3f);
    // After the warp it plans from the new spot.
    Step(1);
    // No goal was set since the warp, so this path leads to the one kept from before the agent was
    // disabled.
    ASSERT_TRUE(agent->HasPath());
    EXPECT_NEAR(agent->Path().corners.front().x, 10.0f, 0.1f);
}

TEST_F(Navigation, SameStartSameStepsGiveBitIdenticalWalks) {
    // Builds, bakes and walks in the given world and returns the positions. The first run bakes
    // and the second reads that mesh from the shared cache, so the comparison also covers a mesh
    // that was stored and loaded.
    auto run = [this](World& w) {
        BuildLevel(w);
        auto& service = NavigationService::Ensure(w);
        service.SetCacheFolder(cache.string());
        service.Bake();
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 8; ++i) {
            Node* n = w.CreateNode("Agent");
            n->SetPosition({-10.0f + static_cast<float>(i) * 2.5f, 0, -10});
            auto* a = n->AddComponent<NavMeshAgent>();
            a->speed = 2.0f + static_cast<float>(i) * 0.3f;
            // Starts go from x = -10 up to 7.5 and goals from 10 down to -7.5, so the agents have
            // to cross each other's way, each at its own speed.
            a->SetDestination({10.0f - static_cast<float>(i) * 2.5f, 0, 10});
            agents.push_back(a);
        }
        std::vector<Vector3> trail;
        for (int f = 0; f < 300; ++f) {
            w.Step(1.0 / 60.0);
            // One position per agent and frame in a fixed order, 300 * 8 = 2400 in all, so equal
            // indices mean the same agent at the same time.
            for (NavMeshAgent* a : agents) trail.push_back(a->GetNode().Position());
        }
        return trail;
    };
    std::vector<Vector3> first, second;
    {
        World a;
        first = run(a);
    }
    {
        World b;
        second = run(b);
    }
    world.MakeCurrent();
    ASSERT_EQ(first.size(), second.size());
    // Compares the raw bytes, so even a difference in the last bit of a float fails, where a
    // comparison with a tolerance would let it pass.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vector3)), 0);
    EXPECT_NE(first.front(), first.back());
}

}  // namespace
}  // namespace HarnvikTest
