/*
 * Checks the spatial queries, which are rays, lines, sphere casts and overlaps, against colliders
 * at known places, along with terrain, mesh and layer rules. Most tests place shapes and query
 * them directly, and expected distances follow from the centre and half size of each shape. A Step
 * comes in where a moved node, a removal, a falling body or error reporting needs a tick. The
 * long-ray test has no fixed numbers and instead uses RaycastAll as the reference for Raycast.
 */
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/TerrainData.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

class PhysicsQueries : public PhysicsFixture {};

TEST_F(PhysicsQueries, RaycastTable) {
    // A wall at z = 10 (front face z = 9.5) on Default, a box on layer "Enemy" at z = 20, a box on
    // the ignore layer at z = 5, and a trigger at z = 7.
    Box("Wall", {0, 0, 10}, {4, 4, 1});
    Box("Enemy", {0, 0, 20}, {1, 1, 1}, LayerMask::NameToLayer("Enemy"));
    Box("Ignored", {0, 0, 5}, {1, 1, 1}, Physics::IgnoreRaycastLayer);
    Box("Trigger", {0, 0, 7}, {1, 1, 1}, 0, true);
    const int enemyMask = LayerMask::GetMask({"Enemy"});

    struct Case {
        const char* what;
        Vector3 origin, direction;
        float maxDistance;
        int mask;
        QueryTriggers triggers;
        const char* expect;  // node name, nullptr for a miss
        // Compared only when a hit is expected, so rows that miss carry 0.
        float distance;
    };
    // Distances run from the origin to the near face, for example 7 - 0.5 = 6.5 for the trigger.
    // The row that starts inside the wall at z = 10 skips it and reports the enemy box at 19.5 -
    // 10 = 9.5. The direction of length 3 must still give 9.5, so distances are in metres and not
    // in multiples of the vector.
    const std::vector<Case> cases = {
        {"nearest solid, triggers ignored",
         {0, 0, 0},
         {0, 0, 1},
         100,
         Physics::DefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Wall",
         9.5f},
        {"triggers hit by default",
         {0, 0, 0},
         {0, 0, 1},
         100,
         Physics::DefaultRaycastLayers,
         QueryTriggers::UseGlobal,
         "Trigger",
         6.5f},
        {"unbounded ray",
         {0, 0, 0},
         {0, 0, 1},
         Mathf::Infinity,
         Physics::DefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Wall",
         9.5f},
        {"too short",
         {0, 0, 0},
         {0, 0, 1},
         9.0f,
         Physics::DefaultRaycastLayers,
         QueryTriggers::Ignore,
         nullptr,
         0},
        {"mask picks the far layer",
         {0, 0, 0},
         {0, 0, 1},
         100,
         enemyMask,
         QueryTriggers::UseGlobal,
         "Enemy",
         19.5f},
        {"ignore layer hit when asked",
         {0, 0, 0},
         {0, 0, 1},
         100,
         1 << Physics::IgnoreRaycastLayer,
         QueryTriggers::UseGlobal,
         "Ignored",
         4.5f},
        {"all layers sees the ignore layer first",
         {0, 0, 0},
         {0, 0, 1},
         100,
         Physics::AllLayers,
         QueryTriggers::UseGlobal,
         "Ignored",
         4.5f},
        {"miss to the side",
         {0, 0, 0},
         {1, 0, 0},
         100,
         Physics::AllLayers,
         QueryTriggers::UseGlobal,
         nullptr,
         0},
        {"direction is normalised",
         {0, 0, 0},
         {0, 0, 3},
         100,
         Physics::DefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Wall",
         9.5f},
        {"origin inside a collider is not hit",
         {0, 0, 10},
         {0, 0, 1},
         100,
         Physics::DefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Enemy",
         9.5f},
        {"empty mask hits nothing", {0, 0, 0}, {0, 0, 1}, 100, 0, QueryTriggers::UseGlobal, nullptr, 0},
        {"zero direction",
         {0, 0, 0},
         {0, 0, 0},
         100,
         Physics::AllLayers,
         QueryTriggers::UseGlobal,
         nullptr,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool got = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        // A miss must also leave the hit without a collider, so that callers who look only at the
        // hit are not misled.
        if (!c.expect) {
            EXPECT_FALSE(got);
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        ASSERT_TRUE(got);
        ASSERT_NE(hit.GetNode(), nullptr);
        EXPECT_EQ(hit.GetNode()->Name(), c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // This sum holds because the rows that expect a hit all cast along +z. For the same reason
        // the face they meet looks toward -z.
        EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    }
}

TEST_F(PhysicsQueries, LinecastAndRaycastAllKeepOneHitPerCollider) {
    Box("A", {0, 0, 5}, {1, 1, 1});
    Box("B", {0, 0, 10}, {1, 1, 1});
    // Box A begins at z = 4.5, so the segment ending at 6 crosses it and the one ending at 4 stops
    // short.
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 6}));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4}));
    // The ray enters and leaves both boxes, yet each may appear only once, and the nearer one
    // comes first.
    const auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].GetNode()->Name(), "A");
    EXPECT_EQ(all[1].GetNode()->Name(), "B");
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-3f);
}

// A long ray first walks only the broadphase nodes near its start; what it returns must be the
// whole ray's nearest hit to the bit, whichever walk found it (RaycastAll always walks it whole).
TEST_F(PhysicsQueries, LongRaysFindTheSameNearestHitAsTheWholeWalk) {
    Ground();
    // Posts along +z at distances around the points where the walk widens (12, 48, 192 m).
    const float posts[] = {3.0f, 11.4f, 11.8f, 12.3f, 40.0f, 47.7f, 48.4f, 120.0f, 191.6f, 260.0f};
    for (float z : posts) Box("Post", {0, 1, z}, {0.4f, 2, 0.4f});
    // The sine scatters the balls over 30 m to either side in a fixed pattern, so the scene is
    // uneven but the same on every run.
    for (int i = 0; i < 40; ++i)
        Sphere("Ball", {std::sin(i * 1.7f) * 30.0f, 0.5f + (i % 3), 20.0f + i * 6.0f}, 0.5f);
    Node* falling = world.CreateNode("Falling");
    falling->SetPosition({0, 40, 70});
    falling->AddComponent<SphereCollider>()->radius = 0.5f;
    falling->AddComponent<Rigidbody>();
    // After 0.8 s the body has dropped about 3 m and moves at nearly 8 m/s, so the queries must
    // cope with a collider that is in motion.
    Step(40);  // falling fast now, between two steps

    struct Cast {
        Vector3 origin, direction;
        float length;
    };
    // The height is read after the fall, so that one of the casts can be aimed straight at the
    // body. From x = -30 it meets the near side at 29.5 m, beyond the first widening at 12 m.
    const float y = falling->Position().y;
    // The starts are chosen so that the nearest hit falls in different stretches of the walk. From
    // z = 49, for example, the next post in line has its face at 119.8, which is 70.8 m away and
    // past the 48 m mark.
    std::vector<Cast> casts = {
        {{0, 1, -1}, {0, 0, 1}, Mathf::Infinity},       {{0, 1, 4}, {0, 0, 1}, Mathf::Infinity},
        {{0, 1, 12.0f}, {0, 0, 1}, Mathf::Infinity},    {{0, 1, 13}, {0, 0, 1}, 200.0f},
        {{0, 1, 49}, {0, 0, 1}, Mathf::Infinity},       {{0, 1, 125}, {0, 0, 1}, Mathf::Infinity},
        {{0, 30, 0}, {0, -1, 0.05f}, Mathf::Infinity},  {{-30, y, 70}, {1, 0, 0}, Mathf::Infinity},
        {{0, 50, -20}, {0, 0.01f, 1}, Mathf::Infinity},  // over everything: no hit
    };
    for (int i = 0; i < 24; ++i)  // a fan through the balls
        casts.push_back({{0, 1.2f, 0}, {std::sin(i * 0.13f - 1.5f), -0.004f * (i % 5), 1}, Mathf::Infinity});
    for (const Cast& c : casts) {
        RaycastHit hit;
        const bool any = Physics::Raycast(c.origin, c.direction, hit, c.length);
        const auto all = Physics::RaycastAll(c.origin, c.direction, c.length);
        // Both queries must first agree on whether there is a hit at all, which also makes reading
        // all[0] below valid.
        ASSERT_EQ(any, !all.empty());
        if (!any) continue;
        EXPECT_EQ(hit.collider, all[0].collider);
        // The comparison is exact on purpose. A tolerance would hide a shorter walk that computes
        // the same hit along a slightly different path.
        EXPECT_EQ(hit.distance, all[0].distance);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(hit.point[k], all[0].point[k]);
            EXPECT_EQ(hit.normal[k], all[0].normal[k]);
        }
    }
    RaycastHit hit;
    // The loop only shows that the two queries agree. This cast shows that the hit they agree on
    // is really the falling body.
    ASSERT_TRUE(Physics::Raycast({-30, y, 70}, {1, 0, 0}, hit, Mathf::Infinity));
    EXPECT_EQ(hit.GetNode(), falling);
}

TEST_F(PhysicsQueries, SphereCastStopsAtTheWallSurface) {
    Box("Wall", {0, 0, 10}, {4, 4, 1});
    // The floor's top is at -1.5 and the sphere reaches down only to -0.5, so it passes over
    // without contact.
    Box("Floor", {0, -2, 0}, {40, 1, 40});  // touched by nothing: the sphere stays above it
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.GetNode()->Name(), "Wall");
    EXPECT_NEAR(hit.distance, 9.0f, 2e-3f);  // centre stops a radius before the face
    EXPECT_NEAR(hit.point.z, 9.5f, 2e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // A sphere that starts overlapping the wall does not report it.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 9.8f}, 0.5f, {0, 0, -1}, hit, 5));
    // A thin ray passes beside the wall where the sphere would clip it.
    EXPECT_FALSE(Physics::Raycast({2.3f, 0, 0}, {0, 0, 1}, 100));
    // The wall ends at x = 2. A ray at 2.3 misses it by 0.3 m, while a sphere of radius 0.5
    // reaches in to 1.8.
    EXPECT_TRUE(Physics::SphereCast({2.3f, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));
}

TEST_F(PhysicsQueries, OverlapSphereReportsInCreationOrder) {
    // The shapes are created as C, A, B, so a result sorted by name would fail the order checks
    // below.
    Node* c = Sphere("C", {1, 0, 0}, 0.5f);
    Node* a = Box("A", {-1, 0, 0}, {1, 1, 1});
    Node* b = Box("B", {0, 1, 0}, {1, 1, 1}, LayerMask::NameToLayer("Enemy"));
    Box("Far", {10, 0, 0}, {1, 1, 1});
    // C, A and B each come within 0.5 m of the centre, while the nearest face of Far is 9.5 m
    // away.
    const auto all = Physics::OverlapSphere({0, 0, 0}, 1.0f);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(&all[0]->GetNode(), c);
    EXPECT_EQ(&all[1]->GetNode(), a);
    EXPECT_EQ(&all[2]->GetNode(), b);
    const auto masked = Physics::OverlapSphere({0, 0, 0}, 1.0f, LayerMask::GetMask({"Enemy"}));
    ASSERT_EQ(masked.size(), 1u);
    EXPECT_EQ(&masked[0]->GetNode(), b);
    // This sphere covers x = 4 to 6, in the gap between C, which ends at 1.5, and Far, which
    // begins at 9.5.
    EXPECT_TRUE(Physics::OverlapSphere({5, 0, 0}, 1.0f).empty());
}

TEST_F(PhysicsQueries, MovedDisabledAndRemovedCollidersFollow) {
    Node* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
    box->SetPosition({0, 0, 8});
    // The new position is queried after a tick, and the near face is then at 8 - 0.5 = 7.5.
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // No tick separates these switches from the rays, so disabling or enabling a collider, or
    // deactivating its node, must reach queries at once.
    box->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
    box->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
    box->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
    // The node is made active again first, so the final miss is due to its removal and not to its
    // being inactive.
    box->SetActive(true);
    world.Destroy(box);
    Step();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
    EXPECT_EQ(physics->ColliderCount(), 0u);
}

TEST_F(PhysicsQueries, TerrainHeightsLineUpWithTheGrid) {
    // A 3 x 3 height field over 20 x 20 m, 5 m tall: one raised corner at grid (x 2, z 0).
    auto data = std::make_shared<TerrainData>();
    data->heightResolution = 3;
    data->size = {20, 5, 20};
    // Heights run along x first, so index 2 is x = 2, z = 0. Values are fractions of the 5 m size,
    // and the 1 becomes a corner 5 m high.
    data->heights = {0, 0, 1, 0, 0, 0, 0, 0, 0};
    Node* terrain = world.CreateNode("Terrain");
    terrain->SetPosition({100, 10, 100});
    terrain->AddComponent<TerrainCollider>()->terrainData = data;
    struct Case {
        float x, z, height;
    };
    // Samples are 10 m apart, so the edge climbs from 0 at x = 10 to 5 m at x = 20. That gives 2.5
    // at x = 15 and 4.75 at x = 19.5. The inset of 0.01 m keeps rays off the border and changes
    // the height by less than the tolerance.
    for (const Case c : {Case{0.01f, 0.01f, 0}, Case{19.5f, 0.01f, 4.75f}, Case{15, 0.01f, 2.5f},
                         Case{0.01f, 19.9f, 0}, Case{10, 10, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({100 + c.x, 30, 100 + c.z}, {0, -1, 0}, hit, 100));
        EXPECT_EQ(hit.GetNode(), terrain);
        // The node stands at y = 10, so the field's heights are measured from there.
        EXPECT_NEAR(hit.point.y, 10 + c.height, 0.02f);
    }
}

TEST_F(PhysicsQueries, MeshCollidersAreOneSidedAndBadMeshesAreReported) {
    // One floor triangle wound so it faces up (clockwise seen from above).
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
    mesh->indices = {0, 1, 2};
    Node* floor = world.CreateNode("Floor");
    floor->AddComponent<MeshCollider>()->sharedMesh = mesh;
    RaycastHit hit;
    // The point (2, 2) lies inside the triangle, since its x and z add up to less than 10.
    ASSERT_TRUE(Physics::Raycast({2, 5, 2}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.GetNode(), floor);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({2, -5, 2}, {0, 1, 0}, hit, 10));  // from behind

    // The capture opens after the good mesh has been queried, so only errors from the two
    // colliders below are counted.
    LogCapture capture;
    auto broken = std::make_shared<Mesh>();
    broken->vertices = {{0, 0, 0}, {1, 0, 0}};
    // Index 7 is out of range for two vertices. The collider after it has no mesh at all and
    // accounts for the second expected error.
    broken->indices = {0, 1, 7};
    world.CreateNode("Broken")->AddComponent<MeshCollider>()->sharedMesh = broken;
    world.CreateNode("Empty")->AddComponent<MeshCollider>();
    // Two ticks still give one error per collider, so a bad mesh must be reported once and not
    // again on each tick.
    Step(2);
    EXPECT_EQ(capture.Errors().size(), 2u);
    EXPECT_TRUE(capture.Contains("MeshCollider: mesh index 7"));
    EXPECT_TRUE(Physics::Raycast({2, 5, 2}, {0, -1, 0}, hit, 10));  // the good one still works
}

TEST_F(PhysicsQueries, LayerNamesAndMatrixComeFromSettings) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::LayerToName(Physics::IgnoreRaycastLayer), "Ignore Raycast");
    for (const char* name : {"Player", "Enemy", "EnemyBase", "Vehicle"})
        EXPECT_GE(LayerMask::NameToLayer(name), 0) << name;
    EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // The unknown name adds no bit, which leaves only layer 0 and a mask of 1. Its index of -1
    // must never be used as a shift.
    EXPECT_EQ(LayerMask::GetMask({"Default", "NoSuchLayer"}), 1);
    EXPECT_EQ(Physics::DefaultRaycastLayers & (1 << 2), 0);
    const int a = LayerMask::NameToLayer("Player"), b = LayerMask::NameToLayer("Vehicle");
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(a, b));
    Physics::IgnoreLayerCollision(a, b);
    // The pair is read back in swapped order, because ignoring a with b must also ignore b with a.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(b, a));
    // Passing false lifts the rule again, so the test ends with the pair colliding as it did at
    // the start.
    Physics::IgnoreLayerCollision(a, b, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(a, b));
}

}  // namespace
}  // namespace HarnvikTest
