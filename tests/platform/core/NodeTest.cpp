/*
 * Exercises the node tree of a World: placement through chains of parents, lookup by tag and
 * component type, removal, and the cached data that makes these queries cheap. Tests build a small
 * tree, change it and check what can be seen from outside, often before and after a Step, because
 * an ordinary Destroy takes effect only at the end of a frame. The later tests alternate reads and
 * changes on purpose, since a stale cache shows only when something was read before the change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {
// Empty on purpose: the lookups below depend only on the type.
struct Marker : Component {};
struct Other : Component {};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Node, ReparentKeepsOrResetsWorldPlacement) {
    World world;
    Node* parent = world.CreateNode("Parent");
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    Node* child = world.CreateNode("Child");
    child->SetPosition({10, 0, 5});

    // Keeps the world placement, so the local values are recomputed; under a parent scaled by 2, a
    // world scale of 1 means a local scale of 0.5.
    child->SetParent(parent, true);
    ExpectNear(child->Position(), {10, 0, 5});
    ExpectNear(child->LossyScale(), {1, 1, 1});
    // The parent faces world +x, so world +z is on its left; its scale of 2 halves the offset.
    ExpectNear(child->LocalPosition(), {-2.5f, 0, 0});

    Node* other = world.CreateNode("Other");
    other->SetLocalPosition({1, 0, 0});
    // Keeps the local values, so the node jumps in the world. Its (1, 0, 0) is doubled and turned
    // 90 degrees to (0, 0, -2), then added to the parent's (10, 0, 0).
    other->SetParent(parent, false);
    ExpectNear(other->LocalPosition(), {1, 0, 0});
    ExpectNear(other->Position(), {10, 0, -2});
    EXPECT_EQ(other->Path(), "Parent/Other");
    EXPECT_EQ(parent->FindChild("Other"), other);

    // A node cannot become its own descendant's child.
    LogCapture capture;
    // The child already hangs below this node, so the change would close a loop. It is refused
    // with one error, and the tree stays as it was.
    parent->SetParent(child);
    EXPECT_EQ(parent->Parent(), nullptr);
    EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST(Node, DirectionsLookAtTranslateRotate) {
    World world;
    Node* n = world.CreateNode();
    n->SetEulerAngles({0, 90, 0});
    ExpectNear(n->Forward(), Vector3::Right());
    // Facing +x after a turn of 90 degrees, the node has world -z on its right.
    ExpectNear(n->Right(), Vector3::Back());
    n->Translate({0, 0, 2});  // along its own forward
    ExpectNear(n->Position(), {2, 0, 0});
    // Ignores the node's own rotation: z grows by 1 although the node faces +x.
    n->Translate({0, 0, 1}, Space::World);
    ExpectNear(n->Position(), {2, 0, 1});
    // The target is straight ahead along +z from (2, 0, 1), so the yaw is back at 0 before the
    // turn of 45 degrees.
    n->LookAt({2, 0, 10});
    ExpectNear(n->Forward(), Vector3::Forward());
    n->Rotate({0, 45, 0});
    EXPECT_NEAR(n->EulerAngles().y, 45.0f, 1e-3f);
}

TEST(Node, FindWithTagSeesOnlyActiveNodesAndTagChanges) {
    World world;
    Node* a = world.CreateNode("A");
    Node* b = world.CreateNode("B");
    a->SetTag("Player");
    b->SetTag("Player");
    // Both nodes match; the one created and tagged first is returned.
    EXPECT_EQ(world.FindWithTag("Player"), a);
    a->SetActive(false);
    EXPECT_EQ(world.FindWithTag("Player"), b);
    // Changing the tag must drop the node from the old tag as well as add it to the new one.
    b->SetTag("Enemy");
    EXPECT_EQ(world.FindWithTag("Player"), nullptr);
    EXPECT_EQ(world.FindWithTag("Enemy"), b);
    // A tagged child under an inactive parent is not found.
    Node* parent = world.CreateNode("P");
    Node* child = world.CreateNode("C", parent);
    child->SetTag("GameManager");
    // The child's own active flag is untouched; an inactive parent is enough to hide it.
    parent->SetActive(false);
    EXPECT_EQ(world.FindWithTag("GameManager"), nullptr);
    parent->SetActive(true);
    EXPECT_EQ(world.FindWithTag("GameManager"), child);
}

TEST(Node, ComponentLookupInChildrenAndParent) {
    World world;
    Node* root = world.CreateNode("Root");
    Node* mid = world.CreateNode("Mid", root);
    Node* leaf = world.CreateNode("Leaf", mid);
    auto* rootMarker = root->AddComponent<Marker>();
    auto* leafOther = leaf->AddComponent<Other>();
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), rootMarker);  // includes itself
    EXPECT_EQ(root->GetComponentInChildren<Other>(), leafOther);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), rootMarker);
    mid->SetActive(false);
    // The inactive middle node hides everything below it unless inactive nodes are asked for.
    EXPECT_EQ(root->GetComponentInChildren<Other>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Other>(true), leafOther);
    // Asking for the base type matches every component: the Marker on Root and the Other on Leaf.
    EXPECT_EQ(root->GetComponentsInChildren<Component>(true).size(), 2u);
}

TEST(Node, ReferencesTestGoneAfterRemovalAtFrameEnd) {
    World world;
    Node* node = world.CreateNode("Bullet");
    node->SetTag("PlayerBullet");
    auto* marker = node->AddComponent<Marker>();
    Ref<Node> nodeRef(node);
    Ref<Marker> markerRef(marker);
    Ref<Node> delayed(world.CreateNode("Hole"));

    world.Destroy(node);
    world.Destroy(delayed.Get(), 0.5f);
    EXPECT_TRUE(nodeRef);  // still there until the frame ends
    world.Step(1.0 / 60.0);
    EXPECT_FALSE(nodeRef);
    // The component goes with its node, so references to either turn false together.
    EXPECT_FALSE(markerRef);
    EXPECT_TRUE(markerRef.IsDangling());
    EXPECT_EQ(world.FindWithTag("PlayerBullet"), nullptr);

    // The delayed one goes in the first frame at which 0.5 s of game time have passed.
    int frames = 1;
    // The limit on frames makes a removal that does not happen fail the test instead of hanging
    // it.
    while (delayed && frames < 100) {
        world.Step(0.1);
        ++frames;
    }
    EXPECT_FALSE(delayed);
    EXPECT_NEAR(world.GetClock().time, 1.0 / 60.0 + 0.5, 0.1 + 1e-6);
    // The clock runs 0.017, 0.117 and so on to 0.517 s, the first frame past the delay. The small
    // addend absorbs rounding in the sum.
    EXPECT_GE(world.GetClock().time + 1e-9, 1.0 / 60.0 + 0.5);
}

TEST(Node, DelayedRemovalHoldsWhileTimeIsFrozen) {
    World world;
    Ref<Node> node(world.CreateNode("Marker"));
    world.Destroy(node.Get(), 1.0f);
    Time::SetTimeScale(0.0f);
    // Ten real seconds pass, ten times the delay, but no game time.
    for (int i = 0; i < 200; ++i) world.Step(0.05);
    EXPECT_TRUE(node);
    Time::SetTimeScale(1.0f);
    // 25 steps of 0.05 s are 1.25 s of game time, enough for the delay of 1 s.
    for (int i = 0; i < 25; ++i) world.Step(0.05);
    EXPECT_FALSE(node);
}

TEST(Node, CachedWorldPlacementFollowsEveryChangeAboveAndBelow) {
    World world;
    Node* root = world.CreateNode("Root");
    Node* arm = world.CreateNode("Arm", root);
    Node* hand = world.CreateNode("Hand", arm);
    hand->SetLocalPosition({0, 0, 1});
    auto near = [](Vector3 a, Vector3 b) { return Vector3::Distance(a, b) < 1e-4f; };
    EXPECT_TRUE(near(hand->Position(), {0, 0, 1}));  // cached from here on

    // One row of the table below. Changes add up from row to row, so an expected position depends
    // on the rows before it.
    struct Step {
        const char* what;
        std::function<void()> change;
        Vector3 expected;
        bool reparents = false;
    };
    Node* other = world.CreateNode("Other");
    other->SetPosition({10, 0, 0});
    const std::vector<Step> steps = {
        {"root moves",
         [&] {
             root->SetPosition({1, 0, 0});
         },
         {1, 0, 1}},
        {"arm turns",
         [&] {
             // The hand's offset (0, 0, 1) turns to (1, 0, 0); with the root at x = 1 that gives x
             // = 2.
             arm->SetLocalRotation(Quaternion::Euler({0, 90, 0}));
         },
         {2, 0, 0}},
        {"root scales",
         [&] {
             // The arm sits on the root's origin, so only the hand's offset doubles: 1 + 2 = 3.
             root->SetLocalScale({2, 2, 2});
         },
         {3, 0, 0}},
        {"arm rotates back in its own axes",
         [&] {
             arm->Rotate({0, -90, 0});
         },
         {1, 0, 2}},
        {"hand moves in world space",
         [&] {
             // Written through the chain: (4, 5, 5) from the arm, divided by the scale of 2,
             // becomes the local position (2, 2.5, 2.5).
             hand->SetPosition({5, 5, 5});
         },
         {5, 5, 5}},
        {"arm changes parent, keeping its place", [&] { arm->SetParent(other); }, {5, 5, 5}, true},
        {"the new parent moves",
         [&] {
             // The arm stayed at (1, 0, 0), which is (-9, 0, 0) below Other. The last row keeps
             // that local value as a world position, so the hand ends at -9 + 4 = -5 in x.
             other->Translate({0, 1, 0}, Space::World);
         },
         {5, 6, 5}},
        {"arm changes parent, keeping its local values",
         [&] { arm->SetParent(nullptr, false); },
         {-5, 5, 5},
         true},
    };
    for (const Step& s : steps) {
        // The stamps: equal readings promise an unchanged placement (and parents).
        const std::uint32_t placed = hand->PlacementStamp();
        const std::uint64_t parents = hand->HierarchyStamp();
        s.change();
        // Compared only for being different; the size or direction of the change means nothing
        // here.
        EXPECT_NE(hand->PlacementStamp(), placed) << s.what;
        // Checked both ways: a new parent further up must change this stamp, and a plain move must
        // leave it alone.
        EXPECT_EQ(hand->HierarchyStamp() != parents, s.reparents) << s.what;
        EXPECT_TRUE(near(hand->Position(), s.expected)) << s.what;
        // Reads the matrix as well as the position, so the two must agree after every change.
        EXPECT_TRUE(near(hand->LocalToWorldMatrix().MultiplyPoint3x4({}), s.expected)) << s.what;
    }
    // The hand was moved but not turned, so it faces the same way as the arm.
    EXPECT_TRUE(near(hand->Forward(), arm->Forward()));

    // Changes elsewhere, or two changes above before anything reads the hand, keep their promise.
    const std::uint32_t placed = hand->PlacementStamp();
    // The last row detached the arm from Other, so moving Other no longer concerns the hand.
    other->SetPosition({-3, 0, 0});
    EXPECT_EQ(hand->PlacementStamp(), placed);
    root->SetPosition({7, 0, 0});
    // The root left this chain when the arm changed parents. The two changes to the arm are those
    // above the hand, made with no read in between.
    arm->SetLocalPosition({0, 1, 0});
    arm->SetLocalRotation(Quaternion::Euler({0, 45, 0}));
    EXPECT_NE(hand->PlacementStamp(), placed);
}

namespace {
// A plain interface that does not derive from Component, to show that a search can ask for such a
// type too.
struct Shootable {
    virtual ~Shootable() = default;
};
struct Crate : Component, Shootable {};
// Must turn up in searches for Crate and for Shootable, not only for its own type.
struct SteelCrate : Crate {};
}  // namespace

TEST(World, FindComponentsKeepsItsTypeListsAcrossJoinsAndRemovals) {
    World world;
    Node* a = world.CreateNode("A");
    auto* crate = a->AddComponent<Crate>();
    a->AddComponent<Marker>();
    ASSERT_EQ(world.FindComponents<Crate>(), std::vector<Crate*>{crate});  // the list starts here
    EXPECT_EQ(world.FindComponents<Shootable>().size(), 1u);

    Node* b = world.CreateNode("B");
    auto* steel = b->AddComponent<SteelCrate>();
    // Joins node A after B's component did, so the expected order tells joining order from node
    // order.
    auto* later = a->AddComponent<Crate>();
    EXPECT_EQ(world.FindComponents<Crate>(), (std::vector<Crate*>{crate, steel, later}))
        << "in the order they joined";
    const std::vector<Shootable*> shootable = world.FindComponents<Shootable>();
    ASSERT_EQ(shootable.size(), 3u);
    // The cast moves the pointer to the Shootable part of the object, whose address can differ
    // from that of the component itself.
    EXPECT_EQ(shootable[1], static_cast<Shootable*>(steel)) << "found through the interface too";

    b->SetActive(false);
    EXPECT_EQ(world.FindComponent<SteelCrate>(), nullptr) << "only active ones";
    EXPECT_EQ(world.FindComponents<SteelCrate>().size(), 1u) << "active or not";
    world.Destroy(b);
    // Takes effect at once, while B above only waits for the frame to end, so exactly B's
    // component is left in between.
    world.DestroyImmediate(a);
    EXPECT_EQ(world.FindComponents<Crate>(), std::vector<Crate*>{steel})
        << "A's removed at once, B's at the frame's end";
    world.Step(1.0 / 60.0);
    // The list for the interface must be emptied as well as the one for the component type.
    EXPECT_TRUE(world.FindComponents<Shootable>().empty());
    EXPECT_EQ(world.FindComponent<Crate>(), nullptr);
}
