/*
 * Steps a World by chosen frame times and checks which component hooks run, in what order and in
 * which frame. Recorder components write a line per hook into one shared log, so the order between
 * components shows up as plain text to compare. The fixture empties that log before a test, and
 * tests empty it again part-way so that a comparison covers just the frames after that point.
 * Frame lengths matter: a physics tick comes every 0.02 s of game time, so a 0.01 s step may or
 * may not contain one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {
// Shared by the recorders on purpose: a log per component could not show the order between two of
// them.
std::vector<std::string> g_log;

/// Appends "<name>.<hook>" for every hook the engine calls.
struct Recorder : Component {
    std::string name;
    // Optional; an empty function is skipped. It runs after the "Update" line is written, so
    // whatever it triggers is logged behind that line.
    std::function<void(Recorder&)> onUpdate;
    explicit Recorder(std::string n = "R") : name(std::move(n)) {}
    void Log(const char* hook) { g_log.push_back(name + "." + hook); }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void OnDisable() override { Log("OnDisable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override {
        Log("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDestroy() override { Log("OnDestroy"); }
};

/// A recorder with a timed call and a task, to place them in the frame.
struct TimedRecorder : Recorder {
    using Recorder::Recorder;
    // Makes Due reachable by its name, which is how Invoke asks for it.
    static void Reflect(TypeBuilder<TimedRecorder>& t) { t.Method("Due", &TimedRecorder::Due); }
    void Due() { Log("Due"); }
    // Waits before it logs, so starting the task writes nothing; the first line comes when a later
    // frame resumes it.
    Task EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            Log("Task");
        }
    }
};

class Lifecycle : public ::testing::Test {
protected:
    // The log is a global and outlives the fixture, so lines from an earlier test would otherwise
    // lead the next comparison.
    void SetUp() override { g_log.clear(); }
    /// The log without physics ticks, for tests about the other hooks.
    static std::vector<std::string> FrameHooks() {
        std::vector<std::string> out;
        // Matches a substring of the whole line, so a recorder whose own name contained
        // "FixedUpdate" would vanish from the result too.
        for (const auto& line : g_log)
            if (line.find("FixedUpdate") == std::string::npos) out.push_back(line);
        return out;
    }
    World world;
};
}  // namespace

TEST_F(Lifecycle, FirstFrameRunsHooksInPhaseOrderAndSceneOrder) {
    Node* a = world.CreateNode("A");
    a->AddComponent<Recorder>("a");
    Node* b = world.CreateNode("B");
    b->AddComponent<Recorder>("b");
    // No frame has run yet: Awake and OnEnable come from within AddComponent, while Start waits
    // for the first step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    g_log.clear();

    world.Step(0.02);  // exactly one physics tick
    // One phase finishes for both components before the next phase begins, rather than one
    // component running through all its hooks.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate",
                                               "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// A timed call due by the frame's time is seen by that frame's ticks; tasks resume after them.
TEST_F(Lifecycle, DueTimedCallsRunBeforeFrameTicksAndTasksAfter) {
    Registry::Register<TimedRecorder>("TestTimedRecorder");
    auto* r = world.CreateNode("T")->AddComponent<TimedRecorder>("t");
    // Gets Start out of the way and puts the clock at 0.02 s, so the call below is due at about
    // 0.32 s.
    world.Step(0.02);
    r->Invoke("Due", 0.3f);  // 0.3f is a hair above 0.3: still due in the frame that reaches 0.3 s
    r->StartTask("EveryFrame", r->EveryFrame());
    // Fourteen steps take the clock from 0.02 to 0.30 s, one step short of the due time. The step
    // after the clear reaches 0.32 s and is the one compared.
    for (int i = 0; i < 14; ++i) world.Step(0.02);
    g_log.clear();
    world.Step(0.02);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"t.FixedUpdate", "t.Due", "t.Update", "t.Task", "t.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentCreatedDuringAFrameStartsInTheNext) {
    Node* a = world.CreateNode("A");
    auto* spawner = a->AddComponent<Recorder>("spawner");
    // The callback runs in every Update, so this flag limits it to one child. It is captured by
    // reference and has to outlive the steps below.
    bool spawned = false;
    spawner->onUpdate = [&](Recorder& self) {
        if (spawned) return;
        spawned = true;
        self.GetNode().GetWorld()->CreateNode("Child")->AddComponent<Recorder>("late");
    };
    world.Step(0.01);  // no physics tick in this frame
    // The child wakes in the middle of the Update phase, inside AddComponent, yet gets no Start,
    // Update or LateUpdate in this frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"spawner.Awake", "spawner.OnEnable", "spawner.Start",
                                               "spawner.Update", "late.Awake", "late.OnEnable",
                                               "spawner.LateUpdate"}));
    g_log.clear();
    world.Step(0.01);
    // The second 0.01 s step completes 0.02 s, so a physics tick falls here, and the newcomer's
    // Start still comes before it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"late.Start", "spawner.FixedUpdate", "late.FixedUpdate",
                                               "spawner.Update", "late.Update", "spawner.LateUpdate",
                                               "late.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveNodeWakesOnActivationAndStopsTicking) {
    // Built inactive and outside the world, so neither adding the component nor attaching the node
    // wakes it. Attach takes over ownership, and the returned pointer is used from then on.
    auto detached = std::make_unique<Node>("Pooled");
    detached->SetActive(false);
    detached->AddComponent<Recorder>("p");
    Node* node = world.Attach(std::move(detached));
    world.Step(0.01);
    EXPECT_TRUE(g_log.empty());  // never woke, never ticked

    node->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    // The pending Start runs in this step, which is why it is missing after the second activation.
    world.Step(0.01);
    node->SetActive(false);
    EXPECT_EQ(g_log.back(), "p.OnDisable");
    g_log.clear();
    world.Step(0.01);
    EXPECT_TRUE(g_log.empty());
    node->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.OnEnable"}));  // Awake and Start run once only
    g_log.clear();
    world.Step(0.01);
    // Game time reaches 0.04 s here, where a physics tick is due, so the ticks are filtered out.
    EXPECT_EQ(FrameHooks(), (std::vector<std::string>{"p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentSkipsStartUntilEnabled) {
    Node* n = world.CreateNode("N");
    auto* r = n->AddComponent<Recorder>("r");
    // AddComponent has already run Awake and OnEnable, so OnDisable follows at once and only Start
    // is held back.
    r->SetEnabled(false);
    world.Step(0.01);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    g_log.clear();
    r->SetEnabled(true);
    world.Step(0.01);
    EXPECT_EQ(FrameHooks(), (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(Lifecycle, RemovalDisablesThenDestroysChildrenWithParent) {
    Node* parent = world.CreateNode("P");
    parent->AddComponent<Recorder>("parent");
    world.CreateNode("C", parent)->AddComponent<Recorder>("child");
    world.Step(0.01);
    g_log.clear();
    // Only queues the removal: both nodes still get their Update and LateUpdate in the next frame
    // and go at its end.
    world.Destroy(parent);
    world.Step(0.01);
    // The whole subtree is disabled, parent first, before the first OnDestroy, so a hook in
    // OnDisable still finds its relatives undestroyed.
    EXPECT_EQ(FrameHooks(),
              (std::vector<std::string>{"parent.Update", "child.Update", "parent.LateUpdate",
                                        "child.LateUpdate", "parent.OnDisable", "child.OnDisable",
                                        "parent.OnDestroy", "child.OnDestroy"}));
    EXPECT_EQ(world.ComponentCount(), 0u);
}

TEST_F(Lifecycle, PhysicsTicksFollowTheScaledClock) {
    world.CreateNode("N")->AddComponent<Recorder>("r");
    // Counts since the last clear of the log, so each count below covers one stretch of 60 frames.
    auto ticks = [&] { return std::count(g_log.begin(), g_log.end(), "r.FixedUpdate"); };
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(ticks(), 50);  // one second at 0.02 s
    g_log.clear();
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(ticks(), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r.Update"), 60);  // frames still run
    Time::SetTimeScale(0.5f);
    g_log.clear();
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 60.0);
    // 60 frames are one real second, which at half speed is 0.5 s of game time: 0.5 / 0.02 = 25
    // ticks.
    EXPECT_EQ(ticks(), 25);
}

TEST_F(Lifecycle, DeltaTimeIsScaledAndClamped) {
    world.Step(2.0);
    // A 2 s frame is cut to a third of a second for game code, while the unscaled value keeps the
    // full length.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 2.0f);
    Time::SetTimeScale(0.5f);
    world.Step(0.1);
    // 0.1 s at half speed is 0.05 s, well under the limit, so only the scale applies.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
}
