// The decal pool: bounded rings that reuse the oldest place, marks that ride their node and go
// with it, lifetimes, quality bounds and input that leaves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/DecalPool.h"
#include "platform/render/Mesh.h"

namespace {
using Engine::Color;
using Engine::DecalPool;
using Engine::Vector3;

// Gives each test a new world with its pool. The order of the members matters: pool is initialised
// from world, so world has to be declared first.
class DecalPoolTest : public ::testing::Test {
protected:
    Engine::World world;
    DecalPool& pool = DecalPool::Ensure(world);
    std::shared_ptr<Engine::Mesh> mark = Engine::Mesh::Plane(1.0f, 1.0f);

    // Places an upward-facing mark 0.1 m across at the given x. Tests tell marks apart by that x.
    void Mark(float x, DecalPool::Size size = DecalPool::Size::Small, Engine::Node* on = nullptr,
              float lifetime = 0.0f) {
        pool.Add(size, mark, Color::White(), on, {x, 0, 0}, Vector3::Up(), 0.0f, 0.1f, lifetime);
    }
    // Collects what would be drawn at the current time, in the pool's own order.
    std::vector<DecalPool::Placed> Shown() {
        std::vector<DecalPool::Placed> out;
        pool.Collect(Engine::Time::SinceStart(), out);
        return out;
    }
    // Sorted, so that tests can compare which marks survive without depending on ring positions.
    std::vector<float> ShownX() {
        std::vector<float> xs;
        for (const auto& p : Shown()) xs.push_back(p.centre.x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }
};

// Compares addresses: a second Ensure on the same world has to find the existing pool.
TEST_F(DecalPoolTest, EnsureGivesTheWorldsOnePool) { EXPECT_EQ(&DecalPool::Ensure(world), &pool); }

TEST_F(DecalPoolTest, AFullRingReusesTheOldestPlaceAndAShrinkKeepsTheNewest) {
    pool.SetCapacity(3, 1);
    // Five marks into three places: 3 takes the place of 0 and 4 that of 1, leaving 2, 3 and 4.
    for (int i = 0; i < 5; ++i) Mark(static_cast<float>(i));
    EXPECT_EQ(pool.Count(DecalPool::Size::Small), 3);
    EXPECT_EQ(ShownX(), (std::vector<float>{2, 3, 4}));
    Mark(10, DecalPool::Size::Large);
    Mark(11, DecalPool::Size::Large);
    EXPECT_EQ(pool.Count(DecalPool::Size::Large), 1) << "large marks have a ring of their own";
    EXPECT_EQ(ShownX(), (std::vector<float>{2, 3, 4, 11}));
    // Shrinking from 3 to 2 drops mark 2, the oldest. Mark 5 below then replaces 3, so the age
    // order has to survive the resize.
    pool.SetCapacity(2, 1);
    EXPECT_EQ(ShownX(), (std::vector<float>{3, 4, 11}));
    Mark(5);
    EXPECT_EQ(ShownX(), (std::vector<float>{4, 5, 11})) << "after a shrink the oldest still goes first";
    pool.SetCapacity(0, 0);
    // Adding to a ring without places has to be harmless.
    Mark(6);
    EXPECT_TRUE(Shown().empty()) << "a zero bound keeps nothing";
}

TEST_F(DecalPoolTest, AMarkOverOlderOnesItOverlapsTakesTheLayerAboveThem) {
    pool.SetCapacity(20, 1);
    Engine::Node* wall = world.CreateNode("Wall");
    Mark(0, DecalPool::Size::Small, wall);
    Mark(0.05f, DecalPool::Size::Small, wall);  // overlaps the first (0.1 m across)
    Mark(0.05f);                                // the same place, but not on the wall
    Mark(0.5f, DecalPool::Size::Small, wall);   // clear of both
    // Seven marks at x = 0, each overlapping the wall's first two marks and its own predecessors.
    // They take layers 2 to 7, and the seventh goes back to 0.
    for (int i = 0; i < DecalPool::Layers - 1; ++i) Mark(0.0f, DecalPool::Size::Small, wall);
    std::vector<int> layers;
    pool.SetCapacity(20, 1);
    // Not sorted: the expected list relies on Collect giving small marks in the order they were
    // placed.
    for (const auto& p : Shown()) layers.push_back(p.decal->layer);
    EXPECT_EQ(layers, (std::vector<int>{0, 1, 0, 0, 2, 3, 4, 5, 6, 7, 0})) << "the last one wraps";
}

TEST_F(DecalPoolTest, QualityPicksTheBounds) {
    for (int q = 0; q < 3; ++q) {
        pool.SetQuality(q);
        EXPECT_EQ(pool.Capacity(DecalPool::Size::Small), DecalPool::SmallCapacity[q]);
        EXPECT_EQ(pool.Capacity(DecalPool::Size::Large), DecalPool::LargeCapacity[q]);
    }
    // A quality past the last level uses the bounds of level 2.
    pool.SetQuality(9);
    EXPECT_EQ(pool.Capacity(DecalPool::Size::Small), DecalPool::SmallCapacity[2]);
}

TEST_F(DecalPoolTest, AMarkRidesItsNodeAndGoesWithItOrWhenItExpires) {
    Engine::Node* door = world.CreateNode("Door");
    door->SetPosition({5, 0, 0});
    // The position is in world space; relative to the door it is (0, 1, -0.5). The half turn makes
    // that (0, 1, 0.5), and the door's new position (5, 0, 3) brings it to (5, 1, 3.5).
    pool.Add(DecalPool::Size::Small, mark, Color::White(), door, {5, 1, -0.5f}, Vector3::Back(), 0.0f, 0.2f);
    door->SetPosition({5, 0, 3});
    door->SetRotation(Engine::Quaternion::AngleAxis(180.0f, Vector3::Up()));
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_LT(Vector3::Distance(shown[0].centre, {5, 1, 3.5f}), 1e-4f);
    // The model matrix takes the mesh's up axis to the mark's normal, scaled by its size. Back,
    // turned by 180 degrees, is forward.
    EXPECT_LT(Vector3::Distance(shown[0].model.MultiplyVector(Vector3::Up()), Vector3::Forward() * 0.2f),
              1e-4f)
        << "turned with the door, 0.2 m across";
    door->SetActive(false);
    EXPECT_TRUE(Shown().empty()) << "hidden with its node";
    door->SetActive(true);
    world.Destroy(door);
    world.Step(0.02);
    EXPECT_TRUE(Shown().empty()) << "gone with its node";

    // With a lifetime of 0.5 s, the mark still shows after 0.4 s and is gone after 0.6 s.
    Mark(1, DecalPool::Size::Small, nullptr, 0.5f);
    world.Step(0.4);
    EXPECT_EQ(Shown().size(), 1u);
    world.Step(0.2);
    EXPECT_TRUE(Shown().empty()) << "expired";
}

TEST_F(DecalPoolTest, InputThatCannotMakeAMarkLeavesNothing) {
    // In turn: no mesh, a mesh without geometry, a normal without direction and a size of zero.
    pool.Add(DecalPool::Size::Small, nullptr, Color::White(), nullptr, {}, Vector3::Up(), 0, 0.1f);
    pool.Add(DecalPool::Size::Small, std::make_shared<Engine::Mesh>(), Color::White(), nullptr, {},
             Vector3::Up(), 0, 0.1f);
    pool.Add(DecalPool::Size::Small, mark, Color::White(), nullptr, {}, Vector3::Zero(), 0, 0.1f);
    pool.Add(DecalPool::Size::Small, mark, Color::White(), nullptr, {}, Vector3::Up(), 0, 0.0f);
    // Checks Count and not just what is shown, so a refused mark may not take up a place in the
    // ring either.
    EXPECT_EQ(pool.Count(DecalPool::Size::Small), 0);
}

}  // namespace
