/*
 * Drives simulated bodies through a live world and checks forces, explosions, gravity, kinematic
 * moves, compound colliders, trigger calls and removal. Tests build nodes with the fixture's
 * helpers, set fields or queue pushes, then advance in 0.02 s ticks with Step and read back
 * velocities, node positions, ray hits or trigger logs. Pushes, moves and deferred removals show
 * their effect only after a tick, so the place of each Step matters. TriggerLog turns trigger
 * calls into strings, so that both their order and their number can be compared.
 */
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/TerrainData.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

class PhysicsBodies : public PhysicsFixture {
protected:
    // Gravity is off unless asked for, so a velocity read after a tick comes from the test's own
    // push alone. The ball has a radius of 0.25 m, which the resting height and ray distances in
    // later tests rely on.
    Rigidbody* Body(const std::string& name, Vector3 position, float mass = 1.0f, bool gravity = false) {
        Node* n = Sphere(name, position, 0.25f);
        auto* rb = n->AddComponent<Rigidbody>();
        rb->mass = mass;
        rb->useGravity = gravity;
        return rb;
    }
};

TEST_F(PhysicsBodies, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float mass;
        float expectedSpeed;  // after one tick of a 10 N push
    };
    // At a 0.02 s tick the rows expect 0.1, 0.2, 5 and 10 m/s. Only Force and Impulse divide by
    // the mass of 2, and only Force and Acceleration scale with the tick.
    const float dt = Time::FixedDeltaTime();
    const std::vector<Case> cases = {
        {ForceMode::Force, 2.0f, 10.0f / 2.0f * dt},
        {ForceMode::Acceleration, 2.0f, 10.0f * dt},
        {ForceMode::Impulse, 2.0f, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 2.0f, 10.0f},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The balls start 5 m apart in x and are pushed along z, so they never touch and disturb
        // each other's speed.
        Rigidbody* rb = Body("Body" + std::to_string(i), {static_cast<float>(i) * 5.0f, 0, 0}, cases[i].mass);
        rb->AddForce({0, 0, 10}, cases[i].mode);
    }
    Step();
    // The results are matched to the cases by index, which relies on FindComponents returning the
    // bodies in creation order. The size check keeps that indexing in range.
    auto bodies = world.FindComponents<Rigidbody>();
    ASSERT_EQ(bodies.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(cases[i].mode));
        EXPECT_NEAR(bodies[i]->Velocity().z, cases[i].expectedSpeed, 1e-4f);
        // A continuous force lasts one tick only.
    }
    // No push is added before this tick, so the speed must still be 0.1 m/s. A force that
    // persisted would have brought it to 0.2.
    Step();
    EXPECT_NEAR(bodies[0]->Velocity().z, cases[0].expectedSpeed, 1e-4f);
}

TEST_F(PhysicsBodies, ExplosionPushFadesToZeroAtTheRadius) {
    // Bodies along +x from the blast at the origin, radius 10.
    const std::vector<float> distances = {0.5f, 2.5f, 5.0f, 7.5f, 9.99f, 10.0f, 12.0f};
    std::vector<Rigidbody*> bodies;
    for (std::size_t i = 0; i < distances.size(); ++i)
        bodies.push_back(
            Body("B" + std::to_string(i), {distances[i], static_cast<float>(i) * 2.0f, 0}, 1.0f));
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Each body gets a blast centre at its own height, so the push runs purely along x and the
        // expected y speed is zero. The 2 m rows keep the balls clear of one another.
        const Vector3 centre{0, static_cast<float>(i) * 2.0f, 0};
        bodies[i]->AddExplosionForce(1000.0f, centre, 10.0f, 0.0f, ForceMode::Impulse);
    }
    Step();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(distances[i]);
        // The push falls off linearly, and with a mass of 1 the impulse equals the speed. At 2.5 m
        // that is 1000 * (1 - 0.25) = 750 m/s, at 9.99 m it is 1, and from 10 m on it is 0.
        const float expected = distances[i] >= 10.0f ? 0.0f : 1000.0f * (1.0f - distances[i] / 10.0f);
        EXPECT_NEAR(bodies[i]->Velocity().x, expected, 0.05f);
        EXPECT_NEAR(bodies[i]->Velocity().y, 0.0f, 1e-3f);
    }
    // The push points away from the centre.
    Rigidbody* behind = Body("Behind", {-3, 30, 0});
    // At 3 m from the centre the expected speed is 100 * (1 - 0.3) = 70 m/s toward -x, so the
    // bound of -60 checks the direction with some margin.
    behind->AddExplosionForce(100.0f, {0, 30, 0}, 10.0f, 0.0f, ForceMode::Impulse);
    Step();
    EXPECT_LT(behind->Velocity().x, -60.0f);
}

TEST_F(PhysicsBodies, GravityDropsSimulatedBodiesOntoTheGroundAndWritesTheirNodes) {
    Ground();
    Rigidbody* rb = Body("Ball", {0, 5, 0}, 1.0f, true);
    Step();
    // One tick from rest adds 9.81 * 0.02 = 0.196 m/s downward.
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.02f, 1e-3f);
    EXPECT_LT(rb->GetNode().Position().y, 5.0f);
    // 150 ticks are 3 s. The fall of 4.75 m takes about 1 s, which leaves the rest for the ball to
    // settle with its centre one radius, 0.25 m, above the ground.
    Step(150);
    EXPECT_NEAR(rb->GetNode().Position().y, 0.25f, 0.03f);
    EXPECT_NEAR(rb->Velocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsBodies, ASmallFastBallStaysOnAThinSurface) {
    // A height field has no thickness: a ball that moves farther than its own size in one tick
    // must still meet it (a grenade is 6 cm and leaves the hand at 16 m/s).
    auto data = std::make_shared<TerrainData>();
    data->heightResolution = 3;
    data->size = {200, 5, 200};
    data->heights = std::vector<float>(9, 0.0f);
    Node* terrain = world.CreateNode("Terrain");
    // The offset centres the 200 m field on the world origin, so the balls thrown near x = 0 land
    // well inside it.
    terrain->SetPosition({-100, 0, -100});
    terrain->AddComponent<TerrainCollider>()->terrainData = data;
    Box("Plate", {50, -0.01f, 0}, {20, 0.02f, 20});
    struct Case {
        const char* what;
        Vector3 from;
        Vector3 velocity;
    };
    // In one 0.02 s tick a ball covers 0.32 m at 16 m/s and 0.8 m at 40 m/s, against a diameter of
    // 0.12 m, so testing only its end positions could miss the surface.
    const Case cases[] = {
        {"steep onto the terrain", {0, 1.5f, 0}, {3, -16, 0}},
        {"flat onto the terrain", {0, 1.5f, 0}, {15, -5, 0}},
        {"fast, straight down onto the terrain", {0, 20, 0}, {0, -40, 0}},
        {"steep onto a 2 cm plate", {50, 1.5f, 0}, {2, -16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = Sphere("Grenade", c.from, 0.06f);
        auto* rb = n->AddComponent<Rigidbody>();
        rb->mass = 2.5f;
        Step();
        rb->SetVelocity(c.velocity);
        Step(100);
        // A ball at rest has its centre near 0.06. One that got through would have fallen for most
        // of 2 s and be many metres below the bound.
        EXPECT_GT(n->Position().y, -0.05f) << "it went through";
        // The tick after Destroy lets the removal finish before the next ball is made. The first
        // two cases start at the same point, so a leftover ball would be in the way.
        world.Destroy(n);
        Step();
    }
}

TEST_F(PhysicsBodies, KinematicBodiesFollowCodeAndMovePositionLandsAtTheNextTick) {
    Rigidbody* rb = Body("Mover", {0, 0, 0});
    rb->isKinematic = true;
    rb->AddForce({0, 0, 1000}, ForceMode::Impulse);  // ignored: kinematic
    rb->MovePosition({0, 0, 3});
    // MovePosition only stores a target. The node must not move until the next tick applies it.
    EXPECT_EQ(rb->GetNode().Position(), Vector3(0, 0, 0));
    Step();
    EXPECT_EQ(rb->GetNode().Position(), Vector3(0, 0, 3));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 100));
    // The ball's near side is at 3 - 0.25 = 2.75, which is 7.75 m from the ray's start at z = -5.
    // This shows that the collider moved along with the node.
    EXPECT_NEAR(hit.distance, 7.75f, 1e-3f);
    // The target is used once, and further ticks must neither repeat the move nor let the ignored
    // impulse show.
    Step(5);
    EXPECT_EQ(rb->GetNode().Position(), Vector3(0, 0, 3));
}

TEST_F(PhysicsBodies, RagdollSwitchCoversTheSubtreeAndInactiveNodesOnlyWhenAsked) {
    Ground();
    Node* root = world.CreateNode("Enemy");
    root->SetPosition({0, 2, 0});
    std::vector<Rigidbody*> bones;
    Node* parent = root;
    for (int i = 0; i < 3; ++i) {
        Node* bone = world.CreateNode("Bone" + std::to_string(i), parent);
        bone->SetLocalPosition({0, 0.5f, 0});
        bone->AddComponent<CapsuleCollider>()->height = 0.5f;
        bone->GetComponent<CapsuleCollider>()->radius = 0.1f;
        bones.push_back(bone->AddComponent<Rigidbody>());
        parent = bone;
    }
    // The bones form a chain, so switching off the last one leaves the other two active. That
    // gives the subtree call one inactive node to pass over.
    bones[2]->GetNode().SetActive(false);
    Rigidbody::SetKinematicInChildren(*root, true);
    EXPECT_TRUE(bones[0]->isKinematic);
    EXPECT_TRUE(bones[1]->isKinematic);
    EXPECT_FALSE(bones[2]->isKinematic);
    // The third argument extends the switch to inactive nodes.
    Rigidbody::SetKinematicInChildren(*root, true, true);
    EXPECT_TRUE(bones[2]->isKinematic);
    bones[2]->GetNode().SetActive(true);
    // The height is compared exactly, since a kinematic body that nothing moves must not drift by
    // even a rounding error.
    const float before = bones[1]->GetNode().Position().y;
    Step(10);
    EXPECT_EQ(bones[1]->GetNode().Position().y, before);  // kinematic: stays put
    std::vector<float> start;
    for (Rigidbody* b : bones) start.push_back(b->GetNode().Position().y);
    Rigidbody::SetKinematicInChildren(*root, false);
    // The bones start at 2.5, 3 and 3.5 m. Even the highest needs only about 0.85 s to fall, so 2
    // s is ample for a drop of 1.5 m.
    Step(100);
    for (std::size_t i = 0; i < bones.size(); ++i)
        EXPECT_LT(bones[i]->GetNode().Position().y, start[i] - 1.5f) << bones[i]->GetNode().Name();
}

// A collider belongs to the nearest enabled body at or above its node; that answer is kept
// between frames, so every way it can change must reach it.
TEST_F(PhysicsBodies, AColliderJoinsTheBodyAddedMovedToOrRemovedAboveIt) {
    Ground();
    Node* crate = world.CreateNode("Crate");
    crate->SetPosition({0, 3, 0});
    Node* foot = world.CreateNode("Foot", crate);
    // The crate has no collider of its own. With the foot's centre 1 m below it and a radius of
    // 0.5, it can only come to rest at y = 1.5.
    foot->SetLocalPosition({0, -1, 0});
    foot->AddComponent<SphereCollider>()->radius = 0.5f;
    Step();  // no body yet: the foot is fixed geometry

    auto* crateBody = crate->AddComponent<Rigidbody>();
    Step(150);
    EXPECT_NEAR(crate->Position().y, 1.5f, 0.05f) << "the crate stands on its foot";

    Node* ball = world.CreateNode("Ball");
    ball->SetPosition({5, 3, 0});
    auto* ballBody = ball->AddComponent<Rigidbody>();
    Step();
    // Passing false keeps the foot's local offset, so it jumps to 1 m below the ball and the ball
    // also comes to rest at 1.5.
    foot->SetParent(ball, false);
    Step(150);
    EXPECT_NEAR(ball->Position().y, 1.5f, 0.05f) << "the foot went with its new parent's body";
    EXPECT_LT(crate->Position().y, 0.0f) << "the crate, footless, falls through the ground";
    (void)crateBody;

    // This destroys only the body component. The ball's node and the foot under it remain, so the
    // foot must turn back into fixed geometry where it is.
    world.Destroy(ballBody);
    Step(2);
    const Vector3 resting = foot->Position();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.GetNode(), foot) << "the body is gone: the foot is fixed geometry again";
    EXPECT_NEAR(hit.point.y, resting.y + 0.5f, 1e-3f);
}

TEST_F(PhysicsBodies, BadMassIsReportedAndReplaced) {
    // The capture opens before the body exists, so the error is caught whether it is logged on
    // creation or during the tick.
    LogCapture capture;
    Rigidbody* rb = Body("Heavy", {0, 0, 0}, -3.0f);
    Step();
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(capture.Contains("Rigidbody: mass"));
    EXPECT_EQ(rb->mass, 1.0f);
}

TEST_F(PhysicsBodies, CompoundChildrenReportTheirOwnCollider) {
    Node* car = world.CreateNode("Car");
    auto* rb = car->AddComponent<Rigidbody>();
    rb->useGravity = false;
    car->AddComponent<BoxCollider>()->size = {2, 1, 4};
    Node* roof = world.CreateNode("Roof", car);
    roof->SetLocalPosition({0, 1.5f, 0});
    roof->SetLayer(LayerMask::NameToLayer("Vehicle"));
    roof->AddComponent<BoxCollider>()->size = {1, 1, 1};
    Step();
    RaycastHit hit;
    // The roof spans y = 1 to 2 and the car's own box -0.5 to 0.5, so each ray can meet only one
    // of them. The roof has no body, so its hit must name the car's.
    ASSERT_TRUE(Physics::Raycast({0, 1.5f, -10}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.GetNode(), roof);
    EXPECT_EQ(hit.GetRigidbody(), rb);
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.GetNode(), car);
    // The roof's layer alone can be masked out.
    EXPECT_FALSE(Physics::Raycast({0, 1.5f, -10}, {0, 0, 1}, hit, 100, LayerMask::GetMask({"Default"})));
    const auto near = Physics::OverlapSphere({0, 1.5f, 0}, 0.2f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(&near[0]->GetNode(), roof);
}

// Records the trigger calls a node receives. With `removeOther` it removes the other node at once
// from inside the call, which is only safe when contacts are dispatched after the Bullet step.
class TriggerLog : public Component {
public:
    // Entries such as "enter Ball" stand in the order the calls arrived, so a repeated or missing
    // call shows up in a comparison.
    std::vector<std::string> events;
    bool removeOther = false;

protected:
    // The name is copied into the log before the removal, because `other` and its node must not be
    // used after DestroyImmediate.
    void OnTriggerEnter(Collider& other) override {
        events.push_back("enter " + other.GetNode().Name());
        if (removeOther) GetNode().GetWorld()->DestroyImmediate(&other.GetNode());
    }
    void OnTriggerExit(Collider& other) override { events.push_back("exit " + other.GetNode().Name()); }
};

TEST_F(PhysicsBodies, TriggerEnterAndExitReachBothNodesAfterTheStep) {
    Node* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto* zoneLog = zone->AddComponent<TriggerLog>();
    Rigidbody* rb = Body("Ball", {0, 0, -5});
    rb->isKinematic = true;
    auto* ballLog = rb->GetNode().AddComponent<TriggerLog>();
    Step(2);
    EXPECT_TRUE(zoneLog->events.empty());
    rb->MovePosition({0, 0, 0});
    Step(3);
    // The ball has been inside for up to three ticks, yet one entry is expected. Staying in
    // contact must not repeat the call.
    ASSERT_EQ(zoneLog->events, std::vector<std::string>{"enter Ball"});
    ASSERT_EQ(ballLog->events, std::vector<std::string>{"enter Zone"});
    rb->MovePosition({0, 0, 5});
    Step(3);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
}

TEST_F(PhysicsBodies, CapsuleMoverEntersTriggersAndDisablingExits) {
    Ground();
    Node* zone = Box("Zone", {0, 1, 3}, {2, 2, 2}, 0, true);
    auto* zoneLog = zone->AddComponent<TriggerLog>();
    Node* player = world.CreateNode("Player");
    player->SetPosition({0, 1.1f, 0});
    auto* cc = player->AddComponent<CharacterController>();
    Step();
    cc->Move({0, 0, 3});
    Step(2);
    ASSERT_EQ(zoneLog->events, std::vector<std::string>{"enter Player"});
    // The zone's log component stays enabled while its collider goes, so ending the contact this
    // way must still deliver the exit.
    zone->GetComponent<BoxCollider>()->SetEnabled(false);
    Step();
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Player", "exit Player"}));
}

TEST_F(PhysicsBodies, ATriggerCallMayRemoveNodesAtOnce) {
    Node* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
    zone->AddComponent<TriggerLog>()->removeOther = true;
    for (int i = 0; i < 3; ++i) {
        Rigidbody* rb = Body("Ball" + std::to_string(i), {static_cast<float>(i) - 1.0f, 0, 0});
        rb->isKinematic = true;
        // The balls listen too, so each contact has a second receiver whose node the zone's call
        // destroys during the same dispatch.
        rb->GetNode().AddComponent<TriggerLog>();
    }
    Step(2);
    // The enter calls must follow the order in which the balls were created, even though each call
    // removes a node.
    EXPECT_EQ(zone->GetComponent<TriggerLog>()->events,
              (std::vector<std::string>{"enter Ball0", "enter Ball1", "enter Ball2"}));
    EXPECT_EQ(world.FindComponents<Rigidbody>().size(), 0u);
    Step(2);
    // This count comes from the physics service itself, so it shows that the bodies left the
    // simulation and not just the node tree.
    EXPECT_EQ(physics->BodyCount(), 0u);
}

TEST_F(PhysicsBodies, RemovingATouchingNodeMidTouchIsSafe) {
    Node* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    zone->AddComponent<TriggerLog>();
    Rigidbody* rb = Body("Ball", {0, 0, 0});
    rb->isKinematic = true;
    Step(2);
    EXPECT_EQ(zone->GetComponent<TriggerLog>()->events.size(), 1u);
    world.Destroy(&rb->GetNode());
    Step(3);
    EXPECT_EQ(zone->GetComponent<TriggerLog>()->events.size(), 1u);  // no exit into a removed node
    // The zone goes at once, outside a tick, and the ticks that follow must cope with its absence.
    // Nothing else was placed, so both counts must reach zero.
    world.DestroyImmediate(zone);
    Step(2);
    EXPECT_EQ(physics->ColliderCount(), 0u);
    EXPECT_EQ(physics->BodyCount(), 0u);
}

TEST_F(PhysicsBodies, LayerMatrixLetsBodiesPassThrough) {
    Ground();
    const int projectile = LayerMask::NameToLayer("Projectile");
    // NameToLayer gives -1 for an unknown name, so the test stops here before that value could be
    // used as a layer.
    ASSERT_GE(projectile, 0);  // from content/settings/layers.json
    Node* floor = Box("Floor", {0, 2, 0}, {4, 0.2f, 4}, LayerMask::NameToLayer("Player"));
    (void)floor;
    Rigidbody* rb = Body("Grenade", {0, 4, 0}, 1.0f, true);
    rb->GetNode().SetLayer(projectile);
    Step(100);
    // Resting on the floor, whose top is at 2.1, would leave the centre at about 2.35. A height
    // below 1 is possible only after passing through.
    EXPECT_LT(rb->GetNode().Position().y, 1.0f);  // fell through the Player-layer floor
}

}  // namespace
}  // namespace HarnvikTest
