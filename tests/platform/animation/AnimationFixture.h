/*
 * Gives animation tests a world they step by hand, controllers parsed from text, and a component
 * that notes what an Animator sends to its node. A test parses a controller, hands it to an
 * animated node, adds a recorder to that node if it needs one, and then steps the world.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationService.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Node.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace HarnvikTest {

/// Records the animation events and IK passes that reach its node, in order.
class EventRecorder : public Engine::Component {
public:
    // Not owned: the test keeps the vector alive. While it is null, events are dropped, but IK
    // passes are still counted.
    std::vector<std::string>* log = nullptr;
    int ikPasses = 0;

    void A() { Record("A"); }
    void B() { Record("B"); }
    void C() { Record("C"); }
    // Makes the methods known by name, which is how an animation event finds the one to call.
    static void Reflect(Engine::TypeBuilder<EventRecorder>& t) {
        t.Method("A", &EventRecorder::A).Method("B", &EventRecorder::B).Method("C", &EventRecorder::C);
    }

protected:
    void OnAnimatorIK(int) override { ++ikPasses; }

private:
    void Record(const char* name) {
        if (log) log->push_back(name);
    }
};

/// A world with the animation types registered, and helpers that make controllers from JSON
/// text and animated nodes.
class AnimationFixture : public ::testing::Test {
protected:
    Engine::World world;

    AnimationFixture() {
        Engine::RegisterAnimationTypes();
        Engine::Registry::Register<EventRecorder>("EventRecorder");
    }

    // A parse failure marks the test as failed and still returns the null pointer, so the caller
    // goes on running.
    static std::shared_ptr<Engine::AnimatorController> Controller(std::string_view json) {
        std::string error;
        auto controller = Engine::AnimatorController::Parse(json, "test.json", error);
        EXPECT_TRUE(controller) << error;
        return controller;
    }

    Engine::Animator* Animated(const std::shared_ptr<Engine::AnimatorController>& controller,
                               const std::string& name = "Animated") {
        Engine::Node* n = world.CreateNode(name);
        auto* animator = n->AddComponent<Engine::Animator>();
        animator->controller = controller;
        return animator;
    }

    void Step(int frames = 1, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i) world.Step(seconds);
    }
};

}  // namespace HarnvikTest
