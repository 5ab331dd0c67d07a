// The scoped view's head bob and the weapon sway.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/player/HeadBob.h"
#include "game/player/HeadBobGN.h"
#include "game/player/WeaponSway.h"
#include "tests/game/feel/FeelFixture.h"

using Engine::Vector3;
using Harnvik::HeadBob;
using Harnvik::WeaponSway;

namespace HarnvikTest {
namespace {

// Two pi rounded to float. The expected phase wraps by subtracting this, so it has to match the
// wrap point that Timer() uses.
constexpr float FullTurn = 6.2831855f;

// The node is moved to its rest position before the bob is added, so whatever height the component
// takes as its base is this one. The world owns both; the raw pointers stay good as long as w
// does.
struct Bob : ::testing::Test {
    FeelWorld w;
    Engine::Node* node = nullptr;
    HeadBob* bob = nullptr;
    // Three different non-zero values, so a mixed-up axis or a return to the origin shows up in
    // the comparisons.
    const Vector3 rest{0.1f, 1.5f, -0.2f};
    Bob() {
        node = w.world.CreateNode("Sight");
        node->SetLocalPosition(rest);
        bob = node->AddComponent<HeadBob>();
    }
};

TEST_F(Bob, AtRestWithTheScopeOpenAndNoInput) {
    w.player->SetScoping(true);
    w.input->Move(1, 0);
    // By the wave checked in the next test, the seventh frame shows sin(6 * 0.2) = 0.93 of the
    // height, about 0.0019 above rest.
    w.Step(7);  // mid-wave, away from the rest height
    ASSERT_NE(node->LocalPosition().y, rest.y);
    w.input->Move(0, 0);
    w.Step();
    // Compared exactly: without input the node is put straight back in one frame, not eased
    // towards rest, and the phase goes back to zero with it.
    EXPECT_EQ(node->LocalPosition(), rest);
    EXPECT_EQ(bob->Timer(), 0.0f);
}

TEST_F(Bob, FollowsTheWaveFramePerFrameAndClampsDiagonalInputToFullHeight) {
    struct Case {
        const char* what;
        // The scale is |h| + |v| clamped to 1: 0.5 + 0.5 gives 1, 1 + 1 is cut from 2 to 1, and
        // 0.3 back gives 0.3 because the sign drops out.
        float h, v, scale;
    };
    const std::vector<Case> cases = {
        {"full forward", 0, 1, 1},
        {"0.5 forward and 0.5 sideways: full height", 0.5f, 0.5f, 1},
        {"full diagonal: clamped to full height", -1, 1, 1},
        {"0.3 back: 0.3 of the height", 0, -0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case starts the phase at zero; the fixture's own node takes no
        // part.
        FeelWorld cw;
        Engine::Node* n = cw.world.CreateNode("Sight");
        n->SetLocalPosition(rest);
        HeadBob* b = n->AddComponent<HeadBob>();
        cw.player->SetScoping(true);
        cw.input->Move(c.h, c.v);
        float phase = 0.0f;
        for (int frame = 0; frame < 40; ++frame) {  // past one wrap of the phase (32 steps)
            cw.Step();
            // The sine is taken before the phase advances, so the first frame still shows the rest
            // height and Timer() is one step ahead of the height on show.
            const float wave = std::sin(phase);
            phase += 0.2f;
            // The wrap subtracts instead of resetting: after 32 steps 6.4 becomes about 0.117, and
            // the wave goes on without a jump.
            if (phase > FullTurn) phase -= FullTurn;
            // Neighbouring floats near 1.5 are about 1.2e-7 apart, so the tolerance allows for
            // rounding while staying far below the 0.002 height of the wave.
            EXPECT_NEAR(n->LocalPosition().y, rest.y + wave * 0.002f * c.scale, 1e-6f) << frame;
            EXPECT_FLOAT_EQ(b->Timer(), phase) << frame;
            EXPECT_EQ(n->LocalPosition().x, rest.x);
            EXPECT_EQ(n->LocalPosition().z, rest.z);
        }
        EXPECT_GE(b->Timer(), 0.0f);
        EXPECT_LE(b->Timer(), FullTurn);
    }
}

TEST_F(Bob, StandsWithTheScopeClosedOrTheGamePausedAndKeepsItsHeight) {
    w.player->SetScoping(true);
    w.input->Move(0, 1);
    w.Step(5);
    const Vector3 held = node->LocalPosition();
    const float phase = bob->Timer();
    // The input stays held here. A closed scope freezes both height and phase, unlike an open
    // scope without input, which resets them.
    w.player->SetScoping(false);
    w.Step(5);
    EXPECT_EQ(node->LocalPosition(), held);
    EXPECT_EQ(bob->Timer(), phase);
    // With the scope open and the input still held, the pause flag alone can be what holds the
    // node.
    w.player->SetScoping(true);
    bob->SetIsGamePaused(true);
    w.Step(5);
    EXPECT_EQ(node->LocalPosition(), held);
    bob->SetIsGamePaused(false);
    w.Step();
    EXPECT_NE(bob->Timer(), phase);
}

TEST_F(Bob, TheAdapterHoldsItWhileStoppedAndAfterTheEnd) {
    Harnvik::GameManager* manager = nullptr;
    {
        // The capture ends with this block, so the set-up's messages do not mix with those of the
        // calls below.
        Engine::LogCapture log;  // the bare manager reports what its scene lacks
        manager = w.AddGameManager();
        node->AddComponent<Harnvik::HeadBobGN>();
        w.Step();
    }
    w.player->SetScoping(true);
    w.input->Move(0, 1);
    // The member pointer lets one table drive different manager calls; moves says whether the
    // phase should change in the frames after the call.
    struct Step {
        const char* what;
        void (Harnvik::GameManager::*call)();
        bool moves;
    };
    // The order matters, as each row starts from the state the row before left: the resume sets
    // the bob going again, so the end has a moving bob to stop.
    const std::vector<Step> steps = {
        {"stopped", &Harnvik::GameManager::StopGame, false},
        {"resumed", &Harnvik::GameManager::ResumeGame, true},
        {"ended", &Harnvik::GameManager::EndGame, false},
    };
    Engine::LogCapture log;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        (manager->*s.call)();
        // Read after the call, so the comparison covers just the two frames that follow. They add
        // 0.4 to a running phase, which cannot land on the old value.
        const float before = bob->Timer();
        w.Step(2);
        EXPECT_EQ(bob->Timer() != before, s.moves);
    }
}

TEST(HeadBobGN, SaysWhatItMisses) {
    struct Case {
        bool manager, bob;
        std::string error;
    };
    // Each row leaves out one of the two things the adapter needs, which ties the message to that
    // lack.
    const std::vector<Case> cases = {
        {false, true, "HeadBobGN: has not found GameManager in the game."},
        {true, false, "HeadBobGN: has not found HeadBob script in this GameObject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        FeelWorld w;
        Engine::LogCapture log;
        if (c.manager) w.AddGameManager();
        Engine::Node* n = w.world.CreateNode("Sight");
        if (c.bob) n->AddComponent<HeadBob>();
        n->AddComponent<Harnvik::HeadBobGN>();
        w.Step();
        // Looks for the message among the others, since the bare manager logs errors of its own.
        EXPECT_TRUE(log.Contains(c.error));
    }
}

// Like the bob's fixture, but a frame runs before the test body, so the component has been set up
// at rest while there is no turn yet.
struct Sway : ::testing::Test {
    FeelWorld w;
    Engine::Node* node = nullptr;
    WeaponSway* sway = nullptr;
    const Vector3 rest{0.0f, 0.17f, -0.08f};
    Sway() {
        node = w.world.CreateNode("Sight");
        node->SetLocalPosition(rest);
        sway = node->AddComponent<WeaponSway>();
        w.Step();  // set-up
    }
};

TEST_F(Sway, EasesAgainstTheTurnAndStopsAtTheCapPerAxis) {
    struct Case {
        const char* what;
        float h, v;
        // The offset is the turn times -0.005, cut to 0.03 either way. A turn of 2 gives -0.01; -7
        // would give 0.035 and is cut to 0.03, so the cap starts at 6 units.
        Vector3 offset;  // where it settles
    };
    const std::vector<Case> cases = {
        {"a hard turn right and up: left and down by the cap", 100, 100, {-0.03f, -0.03f, 0}},
        {"a hard turn left and down: right and up by the cap", -40, -7, {0.03f, 0.03f, 0}},
        {"a small turn: 0.005 per unit", 2, -1, {-0.01f, 0.005f, 0}},
        {"no turn: at rest", 0, 0, {0, 0, 0}},
    };
    w.player->SetScoping(true);
    // The cases share one node, and each starts where the last one settled: the second crosses
    // from one cap to the other, and the last eases back to rest with the scope still open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.input->SetHorizontalRotationVar(c.h);
        w.input->SetVerticalRotationVar(c.v);
        // Four seconds if a step is a sixtieth, long enough to settle. The cap is checked in every
        // frame, so an overshoot on the way fails too.
        for (int frame = 0; frame < 240; ++frame) {
            w.Step();
            const Vector3 d = node->LocalPosition() - rest;
            ASSERT_LE(std::fabs(d.x), 0.03f + 1e-6f) << frame;
            ASSERT_LE(std::fabs(d.y), 0.03f + 1e-6f) << frame;
            ASSERT_NEAR(d.z, 0.0f, 1e-6f);
        }
        const Vector3 d = node->LocalPosition() - rest;
        EXPECT_NEAR(d.x, c.offset.x, 1e-4f);
        EXPECT_NEAR(d.y, c.offset.y, 1e-4f);
    }
}

TEST_F(Sway, LagsBehindTheFirstFrameOfATurn) {
    w.player->SetScoping(true);
    w.input->SetHorizontalRotationVar(100);
    w.Step();
    const float x = node->LocalPosition().x - rest.x;
    EXPECT_LT(x, 0.0f);
    EXPECT_GT(x, -0.03f);  // smoothed, not there at once
}

TEST_F(Sway, SnapsBackInTheLateTickTheScopeClosesThenLeavesTheNodeAlone) {
    w.player->SetScoping(true);
    w.input->SetHorizontalRotationVar(100);
    w.input->SetVerticalRotationVar(-100);
    w.Step(30);
    ASSERT_NE(node->LocalPosition(), rest);
    w.player->SetScoping(false);
    // The turn input is still set, yet one frame with the scope closed brings the node back
    // exactly, without the easing used while it is open.
    w.Step();
    EXPECT_EQ(node->LocalPosition(), rest);
    node->SetLocalPosition(rest + Vector3{0.5f, 0, 0});  // something else moves it: left alone
    w.Step(3);
    // The extra parentheses keep the commas inside the braces from being read as macro arguments.
    EXPECT_EQ(node->LocalPosition(), (rest + Vector3{0.5f, 0, 0}));
}

}  // namespace
}  // namespace HarnvikTest
