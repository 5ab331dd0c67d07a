/*
 * Runs one scripted scene twice and requires both runs to match byte for byte in every frame.
 * RunScene builds a fresh World, applies the same inputs frame by frame and returns a snapshot per
 * frame, and the test compares the two lists. Inputs depend only on the frame number and loop
 * indices, so a difference must come from the simulation or from state that outlives a world.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

// One busy scene: a falling pile, a car driving and turning, a mover walking into a wall, and a
// blast half way. Returns every node's placement after every frame, as raw bytes.
std::vector<std::vector<unsigned char>> RunScene(int frames) {
    World world;
    PhysicsWorld::Ensure(world);
    Node* ground = world.CreateNode("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
    Node* wall = world.CreateNode("Wall");
    wall->SetPosition({-10, 1, 4});
    wall->AddComponent<BoxCollider>()->size = {6, 2, 1};
    std::vector<Rigidbody*> pile;
    for (int i = 0; i < 30; ++i) {
        Node* n = world.CreateNode("Crate" + std::to_string(i));
        // Crates are staggered over three columns in x and two rows in z, each 0.7 m higher than
        // the last, so they land one after another and keep making new contacts. Number 29 starts
        // at 21.3 m.
        n->SetPosition({static_cast<float>(i % 3) * 0.6f, 1.0f + static_cast<float>(i) * 0.7f,
                        static_cast<float>(i % 2) * 0.3f});
        n->SetEulerAngles({static_cast<float>(i * 17), static_cast<float>(i * 29), 0});
        if (i % 2)
            n->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        else
            n->AddComponent<SphereCollider>()->radius = 0.3f;
        pile.push_back(n->AddComponent<Rigidbody>());
    }
    Node* car = world.CreateNode("Car");
    car->SetPosition({10, 1, 0});
    auto* carBody = car->AddComponent<Rigidbody>();
    carBody->mass = 1200;
    car->AddComponent<BoxCollider>()->size = {1.8f, 0.6f, 4};
    std::vector<WheelCollider*> wheels;
    const Vector3 spots[4] = {
        {-0.9f, -0.2f, 1.4f}, {0.9f, -0.2f, 1.4f}, {-0.9f, -0.2f, -1.4f}, {0.9f, -0.2f, -1.4f}};
    for (int i = 0; i < 4; ++i) {
        Node* w = world.CreateNode("Wheel" + std::to_string(i), car);
        w->SetLocalPosition(spots[i]);
        wheels.push_back(w->AddComponent<WheelCollider>());
    }
    Node* walker = world.CreateNode("Walker");
    walker->SetPosition({-10, 1.05f, 0});
    auto* cc = walker->AddComponent<CharacterController>();

    std::vector<std::vector<unsigned char>> states;
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 4; ++i) {
            // Wheels 2 and 3, at z = -1.4, drive the car, while wheels 0 and 1, at z = +1.4, steer
            // it.
            wheels[static_cast<std::size_t>(i)]->motorTorque = i >= 2 ? 900.0f : 0.0f;
            wheels[static_cast<std::size_t>(i)]->steerAngle = i < 2 ? 15.0f : 0.0f;
        }
        // The wall's near face is at z = 3.5, so at 0.07 m a frame the walker reaches it well
        // before the run of 240 frames ends and then keeps pressing against it.
        cc->Move({0.013f, -0.1f, 0.07f});
        // The blast fires in one frame only, number 120 of 240.
        if (f == frames / 2)
            for (Rigidbody* rb : pile) rb->AddExplosionForce(4000.0f, {0.3f, 0, 0}, 8.0f, 1.0f);
        world.Step(1.0 / 60.0);
        std::vector<unsigned char> bytes;
        for (const auto& root : world.Roots()) {
            std::vector<Node*> todo{root.get()};
            // An explicit stack walks the whole subtree, so the wheels under the car are recorded
            // too. The visiting order is part of the snapshot, and a change in child order would
            // also count as a difference.
            while (!todo.empty()) {
                Node* n = todo.back();
                todo.pop_back();
                const Vector3 p = n->Position();
                const Quaternion q = n->Rotation();
                // Comparing bytes is stricter than comparing floats, because 0.0 and -0.0 would
                // differ. It relies on these types having no padding, whose content would be
                // arbitrary.
                const auto* pb = reinterpret_cast<const unsigned char*>(&p);
                const auto* qb = reinterpret_cast<const unsigned char*>(&q);
                bytes.insert(bytes.end(), pb, pb + sizeof(p));
                bytes.insert(bytes.end(), qb, qb + sizeof(q));
                for (Node* c : n->Children()) todo.push_back(c);
            }
        }
        // Velocities are added so that runs which differ in speed are caught even while their
        // positions still agree.
        for (Rigidbody* rb : pile) {
            const Vector3 v = rb->Velocity();
            const auto* vb = reinterpret_cast<const unsigned char*>(&v);
            bytes.insert(bytes.end(), vb, vb + sizeof(v));
        }
        states.push_back(std::move(bytes));
    }
    return states;
}

TEST(PhysicsDeterminism, SameSceneSameCallsGiveBitIdenticalSteps) {
    const int frames = 240;
    const auto first = RunScene(frames);
    const auto second = RunScene(frames);
    // Equal lengths are needed before the loop indexes both lists. The loop then stops at the
    // first frame that differs, which is the useful one to know.
    ASSERT_EQ(first.size(), second.size());
    for (int f = 0; f < frames; ++f)
        ASSERT_TRUE(first[static_cast<std::size_t>(f)] == second[static_cast<std::size_t>(f)])
            << "frames differ from frame " << f;
    // The scene really moved (a run that does nothing would pass trivially).
    EXPECT_FALSE(first.front() == first.back());
}

}  // namespace
}  // namespace HarnvikTest
