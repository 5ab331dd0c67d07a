/*
 * Feeds small JSON controllers to an animator and checks which animation events reach the
 * components on its node, in what order and how often. Recorders append the called method names to
 * one shared log, which a test compares with the expected sequence and clears before its next
 * stretch of time. Time moves either through world.Step, where the clock cuts long frames short,
 * or through Advance on the animator, which takes the full span. The last test counts IK passes
 * instead of events.
 */
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "tests/platform/animation/AnimationFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

class AnimationEvents : public AnimationFixture {
protected:
    std::vector<std::string> log;

    // The recorders write to the fixture's one log, so with two of them a single event shows up as
    // two entries.
    Animator* WithRecorders(const char* json, int recorders = 1) {
        Animator* a = Animated(Controller(json));
        for (int i = 0; i < recorders; ++i) a->GetNode().AddComponent<EventRecorder>()->log = &log;
        return a;
    }
};

// The events stand out of time order (0.75, 0.25, 0.5), so a log reading A, B, C shows that they
// are raised by time and not by their place in the list.
constexpr const char* kLoop =
    R"({"layers": [{"name": "Base", "states": [{"name": "Loop", "clip": "x", "length": 1.0,
    "events": [{"time": 0.75, "function": "C"}, {"time": 0.25, "function": "A"}, {"time": 0.5, "function": "B"}]}]}]})";

TEST_F(AnimationEvents, EachCrossingRaisesOnceInTimeOrderAcrossLoops) {
    WithRecorders(kLoop);
    world.Step(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    log.clear();
    // One long frame (the clock allows a third of a second) repeated: 0.3 -> 0.6333 -> 0.9667 -> 1.3.
    for (int i = 0; i < 3; ++i) world.Step(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"B", "C", "A"}));
    log.clear();
    // Straight through Advance, far longer than a loop: 1.3 -> 3.3.
    world.FindComponent<Animator>()->Advance(2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"B", "C", "A", "B", "C", "A"}));
}

TEST_F(AnimationEvents, EventsAtTheEdgesOfAStateAreRaisedOnceAlsoWhenTheStateIsLeftAtOnce) {
    // A plays once; its event at 1.0 sits exactly where a zero-length transition leaves it,
    // and B's event at 0 is where B starts. One frame passes both and almost half of B.
    Animator* a = WithRecorders(R"({"layers": [{"name": "Base", "states": [
        {"name": "First", "clip": "x", "length": 0.5, "loop": false,
         "events": [{"time": 0.0, "function": "C"}, {"time": 1.0, "function": "A"}],
         "transitions": [{"to": "Second", "exitTime": 1.0, "duration": 0}]},
        {"name": "Second", "clip": "y", "length": 1.0, "loop": false,
         "events": [{"time": 0.0, "function": "B"}, {"time": 0.4, "function": "C"}, {"time": 0.9, "function": "A"}]}]}]})");
    // First uses 0.5 s of the 0.95 and leaves 0.45 for Second, which passes B at 0 and C at 0.4
    // but not yet A at 0.9.
    a->Advance(0.95f);
    EXPECT_EQ(log, (std::vector<std::string>{"C", "A", "B", "C"}));
    log.clear();
    a->Advance(5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    log.clear();
    // Second does not loop and its last event has been raised, so more time adds nothing.
    a->Advance(5.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(AnimationEvents, AStateFadingOutStillRaisesItsEvents) {
    Animator* a = WithRecorders(
        R"({"parameters": [{"name": "go", "type": "bool"}], "layers": [{"name": "Base", "states": [
        {"name": "Old", "clip": "x", "length": 1.0, "events": [{"time": 0.2, "function": "A"}],
         "transitions": [{"to": "New", "duration": 0.5, "conditions": [{"parameter": "go", "mode": "If"}]}]},
        {"name": "New", "clip": "y", "length": 1.0, "events": [{"time": 0.1, "function": "B"}]}]}]})");
    a->Advance(0.05f);
    // Set after Old has run for 0.05 s, so the fade belongs to the next Advance. Within that step
    // B is due after 0.1 s and A after 0.15 s.
    a->SetBool("go", true);
    a->Advance(0.2f);  // Old at 0.25 (passes A at 0.2), New at 0.2 (passes B at 0.1): B came first
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
}

TEST_F(AnimationEvents, EveryComponentWithTheMethodIsCalledAndOthersAreSkippedQuietly) {
    WithRecorders(R"({"layers": [{"name": "Base", "states": [{"name": "S", "clip": "x", "length": 1.0,
        "events": [{"time": 0.1, "function": "A"}, {"time": 0.2, "function": "NobodyHasThis"}]}]}]})",
                  2);
    world.Step(0.3);  // an error line here would fail the test
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A"}));
}

TEST_F(AnimationEvents, IkPassRunsForLayersThatAskEvenWhileTimeStandsStill) {
    Animator* a = Animated(Controller(R"({"layers": [
        {"name": "Base", "ikPass": true, "states": [{"name": "S", "clip": "x", "length": 1.0}]},
        {"name": "NoIk", "states": [{"name": "S"}]},
        {"name": "Upper", "ikPass": true, "states": [{"name": "S"}]}]})"));
    auto* recorder = a->GetNode().AddComponent<EventRecorder>();
    Step(2);
    // Two of the three layers ask for the pass: 2 frames x 2 layers = 4. Three more frames at time
    // scale 0 add 6, which gives the 10 below.
    EXPECT_EQ(recorder->ikPasses, 4);
    Time::SetTimeScale(0.0f);
    Step(3);
    // The scale is set through a static call and not on this animator, so it goes back to 1 before
    // the test ends.
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(recorder->ikPasses, 10);
    EXPECT_NEAR(a->CurrentNormalizedTime(), 2.0f / 60.0f, 1e-4f);
}

}  // namespace
}  // namespace HarnvikTest
