// The animation phase with a crowd of soldiers: state machines of two layers, blend trees,
// procedural gait clips with foot IK, root motion, events, and an IK pass that puts every left
// hand on its rifle and turns every head to a point (goal: 100 soldiers <= 1 ms per frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/animation/AnimationService.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SoldierRig.h"
#include "platform/core/Asset.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"

using namespace Engine;

namespace {

/// What the player does in its IK pass: left hand on the gun, head toward the aim point.
class GripAndLook : public Component {
protected:
    void OnAnimatorIK(int layer) override {
        if (layer != 0) return;
        auto* animator = GetNode().GetComponent<Animator>();
        auto* rig = GetNode().GetComponent<SoldierRig>();
        Node* grip = rig->SupportGrip();
        animator->SetIKPosition(AvatarIKGoal::LeftHand, grip->Position());
        animator->SetIKRotation(AvatarIKGoal::LeftHand, grip->Rotation());
        animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.0f);
        animator->SetIKRotationWeight(AvatarIKGoal::LeftHand, 1.0f);
        animator->SetLookAtPosition(GetNode().Position() + Vector3{3.0f, 1.8f, 6.0f});
        animator->SetLookAtWeight(1.0f, 0.3f, 1.0f);
    }
};

// 100 player soldiers on a grid, each moving its own way: walks, runs, strafes, crouches,
// aims, and some in the middle of a reload.
void Populate(World& world, bool movers) {
    RegisterAnimationTypes();
    const auto controller = Assets::Load<AnimatorController>("animation/player.json");
    for (int i = 0; i < 100; ++i) {
        auto node = std::make_unique<Node>("Soldier" + std::to_string(i));
        node->SetPosition({static_cast<float>(i % 10) * 3.0f, 0.0f, static_cast<float>(i / 10 * 3)});
        auto* rig = node->AddComponent<SoldierRig>();
        rig->rifle = true;
        auto* animator = node->AddComponent<Animator>();
        animator->controller = controller;
        if (movers) {
            auto* mover = node->AddComponent<CharacterController>();
            mover->height = 1.8f;
            mover->radius = 0.3f;
            mover->center = {0.0f, 0.9f, 0.0f};
        }
        node->AddComponent<GripAndLook>();
        Node* n = world.Attach(std::move(node));
        Animator* a = n->GetComponent<Animator>();
        a->SetFloat("Forward", (i % 5) * 0.5f - 1.0f);
        a->SetFloat("Strafe", (i % 3) - 1.0f);
        a->SetBool("IsRun", i % 7 == 0);
        a->SetBool("IsCrouch", i % 6 == 1);
        a->SetBool("IsAiming", i % 2 == 0);
        if (i % 4 == 3) a->SetTrigger("Reload");
    }
    for (int f = 0; f < 30; ++f) world.Step(1.0 / 60.0);
}

}  // namespace

// The animation phase alone for 100 soldiers (root motion moves their nodes).
static void BM_Animate100SoldiersWithIK(benchmark::State& state) {
    World world;
    Populate(world, false);
    AnimationService* service = world.GetService<AnimationService>();
    for (auto _ : state) service->Animate(1.0f / 60.0f);
}
BENCHMARK(BM_Animate100SoldiersWithIK)->Unit(benchmark::kMillisecond);

// The same with root motion through each soldier's capsule mover (Bullet sweeps included).
static void BM_Animate100SoldiersWithIKAndMovers(benchmark::State& state) {
    World world;
    RegisterPhysicsTypes();
    PhysicsWorld::Ensure(world);
    Populate(world, true);
    AnimationService* service = world.GetService<AnimationService>();
    for (auto _ : state) service->Animate(1.0f / 60.0f);
}
BENCHMARK(BM_Animate100SoldiersWithIKAndMovers)->Unit(benchmark::kMillisecond);

// Whole frames of a world that holds only the 100 soldiers (frame dispatch, animation, and
// the bookkeeping of 5,000 nodes).
static void BM_Frame100Soldiers(benchmark::State& state) {
    World world;
    Populate(world, false);
    for (auto _ : state) world.Step(1.0 / 60.0);
}
BENCHMARK(BM_Frame100Soldiers)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
