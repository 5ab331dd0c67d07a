/*
 * Drives animator controllers written as inline JSON through their state machines and checks which
 * state each layer is in, and how far through it. A test sets parameters, calls Advance with a
 * chosen number of seconds, then reads the state back; conditions are judged during Advance, so a
 * parameter has no effect on the state until then. The last test steps the world instead, to see
 * which animators the service moves. Times are chosen so that each step lands clearly before or
 * after a threshold.
 */
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "tests/platform/animation/AnimationFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

// Adds nothing to the shared fixture beyond a suite name.
class StateMachine : public AnimationFixture {};

// A two-state controller whose one transition tests `condition` (JSON) on parameters
// f (float), i (int), b (bool), t (trigger).
std::string TwoStates(const std::string& condition) {
    // The text is spliced between the brackets of the conditions array, so it may hold several
    // objects separated by commas. A duration of 0 makes the switch immediate, so a single step is
    // enough to see it.
    return R"({"parameters": [{"name": "f", "type": "float"}, {"name": "i", "type": "int"},
                             {"name": "b", "type": "bool"}, {"name": "t", "type": "trigger"}],
              "layers": [{"name": "Base", "states": [
                 {"name": "Start", "transitions": [{"to": "Target", "duration": 0, "conditions": [)" +
           condition + R"(]}]},
                 {"name": "Target"}]}]})";
}

TEST_F(StateMachine, TransitionsFollowTheirConditions) {
    // The setter is a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char* condition;
        void (*set)(Animator&);
        bool taken;
    };
    // Values equal to the threshold are included to pin Greater and Less as strict: 0.5 is not
    // greater than 0.5. Cases with an empty setter test the default, which is false for bools and
    // unset for triggers. In the two-condition case that sets only b, f is still 0 and so not
    // above 0.
    const std::vector<Case> cases = {
        {R"({"parameter": "f", "mode": "Greater", "threshold": 0.5})",
         [](Animator& a) { a.SetFloat("f", 0.6f); }, true},
        {R"({"parameter": "f", "mode": "Greater", "threshold": 0.5})",
         [](Animator& a) { a.SetFloat("f", 0.5f); }, false},
        {R"({"parameter": "f", "mode": "Less", "threshold": -0.1})",
         [](Animator& a) { a.SetFloat("f", -0.2f); }, true},
        {R"({"parameter": "f", "mode": "Less", "threshold": -0.1})",
         [](Animator& a) { a.SetFloat("f", -0.1f); }, false},
        {R"({"parameter": "i", "mode": "Equals", "threshold": 3})", [](Animator& a) { a.SetInteger("i", 3); },
         true},
        {R"({"parameter": "i", "mode": "Equals", "threshold": 3})", [](Animator& a) { a.SetInteger("i", 2); },
         false},
        {R"({"parameter": "i", "mode": "NotEqual", "threshold": 3})",
         [](Animator& a) { a.SetInteger("i", 2); }, true},
        {R"({"parameter": "i", "mode": "Greater", "threshold": 1})",
         [](Animator& a) { a.SetInteger("i", 2); }, true},
        {R"({"parameter": "b", "mode": "If"})", [](Animator& a) { a.SetBool("b", true); }, true},
        {R"({"parameter": "b", "mode": "If"})", [](Animator&) {}, false},
        {R"({"parameter": "b", "mode": "IfNot"})", [](Animator&) {}, true},
        {R"({"parameter": "b", "mode": "IfNot"})", [](Animator& a) { a.SetBool("b", true); }, false},
        {R"({"parameter": "t", "mode": "If"})", [](Animator& a) { a.SetTrigger("t"); }, true},
        {R"({"parameter": "t", "mode": "If"})", [](Animator&) {}, false},
        // Every condition must hold.
        {R"({"parameter": "b", "mode": "If"}, {"parameter": "f", "mode": "Greater", "threshold": 0})",
         [](Animator& a) { a.SetBool("b", true); }, false},
        {R"({"parameter": "b", "mode": "If"}, {"parameter": "f", "mode": "Greater", "threshold": 0})",
         [](Animator& a) {
             a.SetBool("b", true);
             a.SetFloat("f", 1.0f);
         },
         true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The index tells apart cases that share the same condition text.
        SCOPED_TRACE(std::to_string(i) + ": " + cases[i].condition);
        // Each case gets its own animator, so no parameter value carries over from the one before.
        Animator* a = Animated(Controller(TwoStates(cases[i].condition)), "Case" + std::to_string(i));
        cases[i].set(*a);
        a->Advance(1.0f / 60.0f);
        EXPECT_EQ(a->CurrentStateName(), cases[i].taken ? "Target" : "Start");
    }
}

TEST_F(StateMachine, ExitTimeWaitsForTheStateAndCrossfadesOverTheDuration) {
    // With no conditions, the exit time alone starts the transition: 0.75 of 2 s is 1.5 s, and the
    // 0.5 s crossfade then ends at 2.0 s. The steps below stop at 1.4, 1.6, 1.95 and 2.05 s.
    Animator* a = Animated(Controller(R"({"layers": [{"name": "Base", "states": [
        {"name": "Start", "clip": "x", "length": 2.0, "transitions": [{"to": "Next", "exitTime": 0.75, "duration": 0.5}]},
        {"name": "Next", "clip": "y", "length": 1.0}]}]})"));
    a->Advance(1.4f);  // 0.7 of the state
    EXPECT_EQ(a->CurrentStateName(), "Start");
    EXPECT_FALSE(a->IsInTransition());
    a->Advance(0.2f);  // passes 0.75 at 1.5 s: the crossfade has run 0.1 s
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_EQ(a->NextStateName(), "Next");
    // 0.45 s into the crossfade, just short of its end.
    a->Advance(0.35f);
    EXPECT_TRUE(a->IsInTransition());
    // 0.55 s after it began, so the crossfade is over and Next has become the current state.
    a->Advance(0.1f);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_EQ(a->CurrentStateName(), "Next");
    // The destination played through the whole crossfade: 0.55 s of a 1 s clip.
    EXPECT_NEAR(a->CurrentNormalizedTime(), 0.55f, 1e-4f);
}

TEST_F(StateMachine, AnyStateTransitionsDoNotRestartTheirOwnDestination) {
    // The condition stays true throughout, so the any-state transition could be taken again on
    // every step.
    Animator* a = Animated(Controller(R"({"parameters": [{"name": "b", "type": "bool"}],
        "layers": [{"name": "Base", "anyState": [{"to": "Hit", "duration": 0, "conditions": [{"parameter": "b", "mode": "If"}]}],
                    "states": [{"name": "Idle"}, {"name": "Hit", "clip": "x", "length": 1.0}]}]})"));
    a->SetBool("b", true);
    a->Advance(0.1f);
    EXPECT_EQ(a->CurrentStateName(), "Hit");
    a->Advance(0.3f);
    EXPECT_EQ(a->CurrentStateName(), "Hit");
    // 0.1 s and 0.3 s add up to 0.4 of a 1 s clip. The first step counts in full because the
    // switch happens at its start; a restart in the second step would give a smaller value.
    EXPECT_NEAR(a->CurrentNormalizedTime(), 0.4f, 1e-4f);
}

TEST_F(StateMachine, TriggerIsConsumedByTheTransitionThatUsesIt) {
    // Idle leaves only on the trigger, and Act, which does not loop, returns by itself once its
    // 0.5 s are over.
    Animator* a = Animated(Controller(R"({"parameters": [{"name": "Go", "type": "trigger"}],
        "layers": [{"name": "Base", "states": [
          {"name": "Idle", "transitions": [{"to": "Act", "duration": 0, "conditions": [{"parameter": "Go", "mode": "If"}]}]},
          {"name": "Act", "clip": "x", "length": 0.5, "loop": false,
           "transitions": [{"to": "Idle", "exitTime": 1.0, "duration": 0}]}]}]})"));
    a->SetTrigger("Go");
    a->Advance(0.1f);
    EXPECT_EQ(a->CurrentStateName(), "Act");
    EXPECT_FALSE(a->GetTrigger("Go"));
    // Act has now had 0.6 s, past its end, and the spent trigger leaves the machine resting in
    // Idle.
    a->Advance(0.5f);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    a->Advance(0.1f);
    EXPECT_EQ(a->CurrentStateName(), "Idle") << "a used trigger must not fire twice";

    // Set while no transition can use it, it waits.
    a->SetTrigger("Go");
    a->Advance(0.01f);
    EXPECT_EQ(a->CurrentStateName(), "Act");
    // Set during Act, whose only transition tests no trigger, so nothing consumes it yet.
    a->SetTrigger("Go");
    a->Advance(0.2f);
    EXPECT_TRUE(a->GetTrigger("Go"));
    // Act reaches 0.61 s in this step. The step passes through Idle and takes the second
    // transition as well, so one Advance can chain several.
    a->Advance(0.4f);  // back in Idle, where the waiting trigger is used at once
    EXPECT_EQ(a->CurrentStateName(), "Act");
    EXPECT_FALSE(a->GetTrigger("Go"));
}

TEST_F(StateMachine, EveryLayerSeesATriggerInTheStepThatUsesIt) {
    // Both layers wait for the same trigger. If the first layer's transition cleared it straight
    // away, the second would stay in "Alive", so it may be cleared only after all layers have been
    // judged.
    Animator* a = Animated(Controller(R"({"parameters": [{"name": "Died", "type": "trigger"}],
        "layers": [
          {"name": "Base", "anyState": [{"to": "Dead", "duration": 0, "conditions": [{"parameter": "Died", "mode": "If"}]}],
           "states": [{"name": "Alive"}, {"name": "Dead"}]},
          {"name": "Upper", "mask": "UpperBody",
           "anyState": [{"to": "Dead", "duration": 0, "conditions": [{"parameter": "Died", "mode": "If"}]}],
           "states": [{"name": "Alive"}, {"name": "Dead"}]}]})"));
    a->SetTrigger("Died");
    a->Advance(0.02f);
    // Layers are numbered in the order the controller lists them: 0 is Base and 1 is Upper.
    EXPECT_EQ(a->CurrentStateName(0), "Dead");
    EXPECT_EQ(a->CurrentStateName(1), "Dead");
    EXPECT_FALSE(a->GetTrigger("Died"));
}

TEST_F(StateMachine, UnknownOrMistypedParametersLogOneLinePerName) {
    Animator* a = Animated(Controller(R"({"parameters": [{"name": "Forward", "type": "float"}],
        "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})"));
    LogCapture capture;
    a->SetFloat("Nope", 1.0f);
    a->SetFloat("Nope", 2.0f);
    // Reading an unknown parameter yields false and adds no new line, because its name has already
    // been reported.
    EXPECT_FALSE(a->GetBool("Nope"));
    a->SetBool("Forward", true);
    a->SetBool("Forward", false);
    a->Advance(0.1f);
    const auto errors = capture.Errors();
    // Five wrong calls on two names give two lines, in the order the names were first misused.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("'Nope' does not exist"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("'Forward' is not a bool"), std::string::npos) << errors[1];
    // The refused SetBool calls must leave the float at its default.
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.0f);
}

TEST_F(StateMachine, BrokenControllersAreRefusedWithOneLineNamingTheFault) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each expected text is a fragment of the message, enough to show which check refused the
    // controller. The transition to the missing state "B" also lacks conditions and an exit time,
    // so that case depends on the target being checked first.
    const std::vector<Case> cases = {
        {"{not json", "not valid JSON"},
        {R"({"layers": []})", "needs at least one layer"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "A", "transitions": [{"to": "B", "duration": 0.1}]}]}]})",
         "names no state"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "A", "transitions": [{"to": "A", "duration": 0.1}]}]}]})",
         "needs conditions or an 'exitTime'"},
        {R"({"parameters": [{"name": "f", "type": "float"}], "layers": [{"name": "Base", "states": [{"name": "A",
            "transitions": [{"to": "A", "conditions": [{"parameter": "f", "mode": "If"}]}]}]}]})",
         "If/IfNot need a bool or trigger"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "A", "transitions": [{"to": "A",
            "conditions": [{"parameter": "Ghost", "mode": "If"}]}]}]}]})",
         "'Ghost'"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "x", "events": [{"time": 1.5, "function": "F"}]}]}]})",
         "between 0 and 1"},
        {R"({"parameters": [{"name": "b", "type": "bool"}], "layers": [{"name": "Base", "states": [{"name": "A",
            "blendTree": {"type": "1D", "parameter": "b", "motions": [{"clip": "x", "threshold": 0}]}}]}]})",
         "must be a float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Parse reports failure twice over, by returning null and by filling this string, which
        // starts empty for each case.
        std::string error;
        EXPECT_EQ(AnimatorController::Parse(c.json, "broken.json", error), nullptr);
        EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(StateMachine, ServiceAdvancesOnlyEnabledAnimatorsOnActiveNodes) {
    // All three animators share one controller, yet each keeps its own playback time, so one can
    // run while the others stand still.
    const auto controller = Controller(
        R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "x", "length": 1.0}]}]})");
    Animator* running = Animated(controller, "Running");
    Animator* disabled = Animated(controller, "Disabled");
    Animator* hidden = Animated(controller, "Hidden");
    // Two separate ways to stop an animator: switching off the component itself, or deactivating
    // the node it sits on.
    disabled->SetEnabled(false);
    hidden->GetNode().SetActive(false);
    // Thirty steps make half a second, which is half of the 1 s clip. The tolerance allows for
    // rounding that builds up over the steps.
    Step(30);
    EXPECT_NEAR(running->CurrentNormalizedTime(), 0.5f, 1e-3f);
    // Exactly zero: a stopped animator must not have advanced by even one step.
    EXPECT_FLOAT_EQ(disabled->CurrentNormalizedTime(), 0.0f);
    EXPECT_FLOAT_EQ(hidden->CurrentNormalizedTime(), 0.0f);
}

}  // namespace
}  // namespace HarnvikTest
