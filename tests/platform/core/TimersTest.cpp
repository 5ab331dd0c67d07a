/*
 * Covers calls delayed by name and tasks that wait for seconds or for the next frame, both driven
 * by stepping the World. A Gun component counts its calls and notes how far its tasks got. Delays
 * follow game time and so stop at time scale zero, while waits for the next frame go on. Calls and
 * tasks also differ in what ends them: deactivating the node stops its tasks but not a pending
 * call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {
struct Gun : Component {
    int rearmed = 0;
    int reloads = 0;
    std::vector<std::string> steps;

    // The names given here are the ones Invoke looks up; a name missing here is an error.
    static void Reflect(TypeBuilder<Gun>& t) {
        t.Method("CanShootNow", &Gun::CanShootNow).Method("Reload", &Gun::Reload);
    }
    void CanShootNow() { ++rearmed; }
    void Reload() { ++reloads; }

    Task Sequence() {
        steps.push_back("begin");
        co_await WaitForSeconds{0.5};
        steps.push_back("after 0.5 s");
        co_await NextFrame{};
        steps.push_back("next frame");
    }
    // Notes a tick before it waits, so starting the task already adds one.
    Task EveryFrame() {
        for (;;) {
            steps.push_back("tick");
            co_await NextFrame{};
        }
    }
};

class Timers : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the gun is used, so that its methods can be found by name.
        Registry::Register<Gun>("TestGun");
        gun = world.CreateNode("Gun")->AddComponent<Gun>();
    }
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    World world;
    Gun* gun = nullptr;
};
}  // namespace

TEST_F(Timers, TimedCallRunsOnceAfterItsDelayAndCanBeCancelled) {
    world.Step(0.1);
    // The clock is at 0.1 s, so the call is due at 0.35 s: the frames at 0.2 and 0.3 s are too
    // early and the one at 0.4 s runs it.
    gun->Invoke("CanShootNow", 0.25f);
    EXPECT_TRUE(gun->IsInvoking("CanShootNow"));
    Frames(2);
    EXPECT_EQ(gun->rearmed, 0);
    Frames(1);
    EXPECT_EQ(gun->rearmed, 1);
    EXPECT_FALSE(gun->IsInvoking("CanShootNow"));
    Frames(5);
    EXPECT_EQ(gun->rearmed, 1);

    gun->Invoke("Reload", 0.1f);
    gun->Invoke("Reload", 0.2f);
    gun->Invoke("CanShootNow", 0.1f);
    gun->CancelInvoke("Reload");  // every pending call of the name
    Frames(5);
    EXPECT_EQ(gun->reloads, 0);
    // Only one more than before: cancelling one name left the pending call of the other in place.
    EXPECT_EQ(gun->rearmed, 2);
}

TEST_F(Timers, ZeroDelayRunsNextFrameAndDisabledComponentsStillRun) {
    world.Step(0.1);
    gun->Invoke("CanShootNow", 0.0f);
    gun->GetNode().SetActive(false);  // a gun switched away mid-cooldown must still re-arm
    // Even without a delay the call does not run inside Invoke; it waits for the next frame.
    EXPECT_EQ(gun->rearmed, 0);
    world.Step(0.1);
    EXPECT_EQ(gun->rearmed, 1);
}

TEST_F(Timers, UnknownMethodIsOneErrorLine) {
    LogCapture capture;
    gun->Invoke("NoSuchMethod", 1.0f);
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_FALSE(gun->IsInvoking("NoSuchMethod"));
}

TEST_F(Timers, TimeScaleZeroHoldsTimedCallsAndSecondWaitsButFramesStep) {
    world.Step(0.1);
    // Due at 0.1 + 0.2 = 0.3 s of game time.
    gun->Invoke("CanShootNow", 0.2f);
    gun->StartTask("Sequence", gun->Sequence());
    gun->StartTask("EveryFrame", gun->EveryFrame());
    EXPECT_EQ(gun->steps, (std::vector<std::string>{"begin", "tick"}));  // ran at once to the first wait

    Time::SetTimeScale(0.0f);
    Frames(30);
    EXPECT_EQ(gun->rearmed, 0);
    EXPECT_EQ(std::count(gun->steps.begin(), gun->steps.end(), "after 0.5 s"), 0);
    // One tick from starting the task and one for each of the 30 frames.
    EXPECT_EQ(std::count(gun->steps.begin(), gun->steps.end(), "tick"), 31);

    Time::SetTimeScale(1.0f);
    Frames(2);
    EXPECT_EQ(gun->rearmed, 1);
    // Brings the clock to 0.6 s, which ends the wait of 0.5 s begun at 0.1 s.
    Frames(3);
    EXPECT_EQ(std::count(gun->steps.begin(), gun->steps.end(), "after 0.5 s"), 1);
    Frames(1);
    EXPECT_EQ(std::count(gun->steps.begin(), gun->steps.end(), "next frame"), 1);
    // A task that reaches its end no longer counts as running.
    EXPECT_FALSE(gun->IsTaskRunning("Sequence"));
}

TEST_F(Timers, TasksStopByNameOnDeactivationAndWithTheirComponent) {
    gun->StartTask("EveryFrame", gun->EveryFrame());
    gun->StartTask("Sequence", gun->Sequence());
    gun->StopTask("EveryFrame");
    EXPECT_FALSE(gun->IsTaskRunning("EveryFrame"));
    EXPECT_TRUE(gun->IsTaskRunning("Sequence"));
    Frames(3);
    // Only the tick from starting it; the stopped task was not resumed in three frames.
    EXPECT_EQ(std::count(gun->steps.begin(), gun->steps.end(), "tick"), 1);

    gun->StartTask("EveryFrame", gun->EveryFrame());
    gun->GetNode().SetActive(false);
    // Takes effect at once, with no frame in between.
    EXPECT_FALSE(gun->IsTaskRunning("EveryFrame"));
    EXPECT_FALSE(gun->IsTaskRunning("Sequence"));
    gun->GetNode().SetActive(true);

    // Disabling only the component keeps its tasks going.
    gun->StartTask("EveryFrame", gun->EveryFrame());
    gun->SetEnabled(false);
    Frames(2);
    EXPECT_TRUE(gun->IsTaskRunning("EveryFrame"));

    // The raw pointer must not be used once the node is removed, so the outcome is read through
    // this reference.
    Ref<Gun> ref(gun);
    world.Destroy(&gun->GetNode());
    Frames(2);
    EXPECT_FALSE(ref);
}
