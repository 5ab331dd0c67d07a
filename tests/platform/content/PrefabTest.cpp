/*
 * Loads templates from the fixtures folder and checks the copies made from them. Tests start from
 * the soldier template that the fixture reads. Instantiate places a copy in the fixture's world,
 * where its components wake; Build hands back a linked and checked copy that belongs to no world
 * and has not woken. The template itself is shared, so damage to one copy, or its removal, must
 * not reach another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/content/ContentTestTypes.h"

using namespace Engine;
using namespace ContentTest;

namespace {
class Prefabs : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        // The base SetUp has to run first: it registers the component types that the template
        // names and points the content root at the fixtures.
        soldier = Assets::Load<Prefab>("templates/soldier.json");
        ASSERT_NE(soldier, nullptr);
    }
    std::shared_ptr<Prefab> soldier;
};

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
}  // namespace

TEST_F(Prefabs, TwoInstancesAreIndependentAndTheirReferencesStayInside) {
    Node* a = Instantiate(*soldier, {1, 0, 0}, Quaternion::Identity());
    Node* b = Instantiate(*soldier, {-4, 0, 2}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    EXPECT_EQ(world.Roots().size(), 2u);
    EXPECT_EQ(g_awakes, 4);  // a health and a gun switch in each copy woke on joining

    for (Node* copy : {a, b}) {
        SCOPED_TRACE(copy == a ? "first" : "second");
        auto* gun = Must(Must(copy->FindChild("Gun"))->GetComponent<TestSwitch>());
        auto* health = Must(copy->GetComponent<TestHealth>());
        // Looking up the head through this copy catches a reference that still leads into the
        // template or into the other copy.
        EXPECT_EQ(gun->target.Get(), copy->FindChild("Head"));
        // IDamageable is the second base of TestHealth, so its address can differ from the
        // component's own; the cast compares like with like.
        EXPECT_EQ(gun->victim.Get(), static_cast<IDamageable*>(health));
        EXPECT_EQ(gun->lamps[1].Get(), copy->FindChild("Head"));
        EXPECT_EQ(health->health, 100);
        EXPECT_EQ(copy->Tag(), "Enemy");
    }
    ExpectNear(a->Position(), {1, 0, 0});
    ExpectNear(b->Position(), {-4, 0, 2});
    // The gun's offset is turned by the root's rotation before the root's position is added. A
    // turn about y leaves its height at 1.2.
    ExpectNear(Must(b->FindChild("Gun"))->Position(),
               Vector3{-4, 0, 2} + Quaternion::Euler(0, 90, 0) * Vector3{0.3f, 1.2f, 0.5f});

    Must(a->GetComponent<TestHealth>())->Hurt(30);
    EXPECT_EQ(Must(a->GetComponent<TestHealth>())->health, 70);
    EXPECT_EQ(Must(b->GetComponent<TestHealth>())->health, 100);
    world.DestroyImmediate(a);
    EXPECT_TRUE(Must(Must(b->FindChild("Gun"))->GetComponent<TestSwitch>())->target);
    EXPECT_EQ(world.FindNodesWithTag("Enemy"), std::vector<Node*>{b});
}

TEST_F(Prefabs, InstantiateUnderAParentPlacesTheRootAtTheWorldPose) {
    Node* holder = world.CreateNode("Holder");
    holder->SetPosition({10, 0, 0});
    holder->SetRotation(Quaternion::Euler(0, 180, 0));
    holder->SetLocalScale({2, 2, 2});
    // The holder is moved, turned and doubled in size so that a pose wrongly taken as local would
    // show. To stand at z 4 the copy needs local z -2: doubled to -4, then flipped to 4 by the
    // half turn.
    Node* copy = Instantiate(*soldier, {10, 0, 4}, Quaternion::Euler(0, 90, 0), holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), holder);
    ExpectNear(copy->Position(), {10, 0, 4});
    EXPECT_NEAR(copy->EulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(Prefabs, BuildMakesADetachedCheckedCopyAndTheFileIsReadOnce) {
    EXPECT_EQ(Assets::Load<Prefab>("templates/soldier.json"), soldier);  // cached: read once
    EXPECT_EQ(soldier->RootName(), "Soldier");
    // The root counts too: Soldier, Gun and Head make three.
    EXPECT_EQ(soldier->NodeCount(), 3);

    std::unique_ptr<Node> copy = soldier->Build();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWorld(), nullptr);
    EXPECT_EQ(g_awakes, 0);
    // Health starts at 0 and is filled from maxHealth by OnValidate, so 100 proves that the check
    // ran although nothing woke.
    EXPECT_EQ(Must(copy->GetComponent<TestHealth>())->health, 100);  // designer check ran
    EXPECT_EQ(Must(Must(copy->FindChild("Gun"))->GetComponent<TestSwitch>())->target.Get(),
              copy->FindChild("Head"));
    EXPECT_EQ(world.ComponentCount(), 0u);
}

TEST_F(Prefabs, ATemplateMayNameItselfInATemplateField) {
    auto bullet = Assets::Load<Prefab>("templates/bullet.json");
    ASSERT_NE(bullet, nullptr);
    Node* shot = Instantiate(*bullet, {0, 1, 0}, Quaternion::Identity());
    ASSERT_NE(shot, nullptr);
    auto* sw = Must(shot->GetComponent<TestSwitch>());
    // The field holds the very same asset, not a second reading of the file.
    EXPECT_EQ(sw->spawn, bullet);
    EXPECT_EQ(sw->target.Get(), shot);
    Node* next = Instantiate(*sw->spawn, {0, 2, 0}, Quaternion::Identity());
    ASSERT_NE(next, nullptr);
    // A copy made through the field links to itself, not to the shot that it was spawned from.
    EXPECT_EQ(Must(next->GetComponent<TestSwitch>())->target.Get(), next);
}

TEST_F(Prefabs, BrokenTemplateIsRefusedWithOneLine) {
    LogCapture capture;
    EXPECT_EQ(
        Prefab::FromString(R"({"root": {"name": "X", "components": [{"type": "TestCrate", "uv": [1]}]}})",
                           "templates/x.json"),
        nullptr);
    // Comparing the whole list also proves that nothing else was logged.
    EXPECT_EQ(
        capture.Errors(),
        std::vector<std::string>{
            "Content: templates/x.json: node 'X' component 'TestCrate' field 'uv': expected [x,y], got [1]"});
    // Without this the next comparison would still see the first template's line.
    capture.Clear();
    EXPECT_EQ(Prefab::FromString(R"({"nodes": []})", "templates/y.json"), nullptr);
    EXPECT_EQ(
        capture.Errors(),
        std::vector<std::string>{R"(Content: templates/y.json: expected {"root": {...}}, got {"nodes":[]})"});
}
