/*
 * Feeds hand-made input events into a world and checks what the static Input calls report after
 * each step. Most tests share one cycle: queue events on the service with Inject, Step once so
 * they become that frame's state, then read through Input. Row tables run this cycle over
 * consecutive frames of one world, so a row's expected values depend on the rows above it. The
 * replay tests add a text format: device events are recorded to a file and played back, or lines
 * are parsed directly, and bad lines are counted through captured log errors. Events must be
 * queued before the step that is meant to show them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputReplay.h"
#include "platform/input/ReplayReader.h"

using namespace Engine;

namespace {

/// A world with the input service and a fixed frame time.
struct InputWorld {
    World world;
    // Borrowed pointer: the world owns the service, so this is valid only as long as the world
    // member lives.
    InputService* input;
    explicit InputWorld() {
        auto service = std::make_unique<InputService>();
        // The raw pointer has to be taken before the move, because the unique_ptr is null once it
        // has been handed to AddService.
        input = service.get();
        world.AddService(std::move(service));
    }
    // The default of 0.1 s suits tests that look at presses and phases. Tests that check smoothed
    // axis values mostly pass the step explicitly, since their expected numbers depend on it.
    void Step(double dt = 0.1) { world.Step(dt); }
};

// Builds a path in the system temp folder from the given name, the run's random seed and the
// running test's name, so different tests do not share a file. It reads current_test_info(), which
// is null outside a running test, so call it only from inside a test body. It creates nothing and
// leaves removal to the caller.
std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           (name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

using Type = InputEvent::Type;

// ---------------------------------------------------------------------------------------------
// Axes

struct AxisKeys {
    // The axis name as Input::GetAxis expects it. The positive key drives this axis toward +1 and
    // the negative key toward -1.
    const char* axis;
    KeyCode positive;
    KeyCode negative;
};

// Carries no state of its own. The body builds a fresh InputWorld for each key pair, so no axis
// value leaks from one pair into the next.
class KeyAxisSmoothing : public ::testing::TestWithParam<AxisKeys> {};

// Follows one axis through rise, hold, fall, reversal and both keys held. The value moves toward
// the raw target by at most 0.3 per frame and stops on it: 0.9 goes to 1.0, not 1.2. On reversal
// it restarts from 0, so 0.4 becomes -0.3 rather than 0.1. With both keys held the value goes
// straight from -0.6 to 0 instead of easing back to -0.3.
TEST_P(KeyAxisSmoothing, MovesAtThreePerSecondAndSnapsOnTheOppositeKey) {
    const AxisKeys keys = GetParam();
    InputWorld w;
    struct Row {
        std::vector<InputEvent> events;
        // The smoothed value from GetAxis, compared with a tolerance because it is built up from
        // repeated float steps.
        float value;
        // The unsmoothed target from GetAxisRaw. With keys alone it is exactly -1, 0 or 1, so it
        // is compared for equality.
        float raw;
    };
    const InputEvent posDown = InputEvent::KeyDown(keys.positive), posUp = InputEvent::KeyUp(keys.positive);
    const InputEvent negDown = InputEvent::KeyDown(keys.negative), negUp = InputEvent::KeyUp(keys.negative);
    // Frames of 0.1 s: 3 units per second is 0.3 per frame.
    const std::vector<Row> rows = {
        {{posDown}, 0.3f, 1.0f}, {{}, 0.6f, 1.0f},          {{}, 0.9f, 1.0f},
        {{}, 1.0f, 1.0f},        {{}, 1.0f, 1.0f},          {{posUp}, 0.7f, 0.0f},
        {{}, 0.4f, 0.0f},        {{negDown}, -0.3f, -1.0f},  // snap: from +0.4 to 0, then on toward -1
        {{}, -0.6f, -1.0f},      {{posDown}, 0.0f, 0.0f},    // both held: at rest
        {{}, 0.0f, 0.0f},        {{negUp}, 0.3f, 1.0f},     {{posUp}, 0.0f, 0.0f},
        {{}, 0.0f, 0.0f},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row's events all go in before its single step, so they count as one frame. A row with
        // no events still steps, which is how the axis is seen to keep moving while a key stays
        // held.
        for (const InputEvent& e : rows[i].events) w.input->Inject(e);
        w.Step(0.1);
        EXPECT_NEAR(Input::GetAxis(keys.axis), rows[i].value, 1e-5f) << keys.axis << " frame " << i + 1;
        EXPECT_EQ(Input::GetAxisRaw(keys.axis), rows[i].raw) << keys.axis << " frame " << i + 1;
    }
}

// Both key pairs of an axis are listed because letters and arrows must drive it in the same way.
INSTANTIATE_TEST_SUITE_P(Keys, KeyAxisSmoothing,
                         ::testing::Values(AxisKeys{"Horizontal", KeyCode::D, KeyCode::A},
                                           AxisKeys{"Horizontal", KeyCode::RightArrow, KeyCode::LeftArrow},
                                           AxisKeys{"Vertical", KeyCode::W, KeyCode::S},
                                           AxisKeys{"Vertical", KeyCode::UpArrow, KeyCode::DownArrow}),
                         [](const ::testing::TestParamInfo<AxisKeys>& c) {
                             // GoogleTest needs parameter names that are unique within the suite
                             // and made of letters, digits or underscores. The axis name alone
                             // would occur twice, so the two key names are joined, as in "DA" for
                             // D and A.
                             return std::string(KeyName(c.param.positive)) +
                                    std::string(KeyName(c.param.negative));
                         });

// Mouse axes are the summed motion of the frame times 0.1: x is (10 + 5) * 0.1 = 1.5, y is (-3 +
// 1) * 0.1 = -0.2 and the wheel is 2 * 0.1 = 0.2. The key axis still moves by 0.3 at time scale 0,
// so it must use the unscaled frame time.
TEST(InputAxes, KeyAxesRunOnTheUnscaledClockAndMouseAxesAreMotionTimesATenth) {
    InputWorld w;
    Time::SetTimeScale(0.0f);  // a paused game still reads its menus' axes
    w.input->Inject(InputEvent::KeyDown(KeyCode::D));
    w.input->Inject(InputEvent::MouseMove({10.0f, -3.0f}));
    w.input->Inject(InputEvent::MouseMove({5.0f, 1.0f}));
    w.input->Inject(InputEvent::Wheel(2.0f));
    w.Step(0.1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.5f);  // both moves of the frame, unsmoothed
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.2f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 1.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    // With no absolute position given so far, the pointer position is the running sum of the
    // moves, starting at the origin.
    EXPECT_EQ(Input::MousePosition(), Vector2(15.0f, -2.0f));
    w.Step(0.1);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "motion belongs to one frame only";
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(Input::MousePosition(), Vector2(15.0f, -2.0f));
    // Carries both a delta and an absolute position. The delta still feeds the axes, 4 * 0.1 =
    // 0.4, while the position is taken as given instead of becoming 19, 2.
    w.input->Inject(InputEvent::MouseMoveTo({4.0f, 4.0f}, {100.0f, 200.0f}));
    w.Step(0.1);
    EXPECT_EQ(Input::MousePosition(), Vector2(100.0f, 200.0f)) << "an absolute position wins over the sum";
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.4f);
    // The time scale is global, so it is put back for the tests that run later in this process.
    // The checks above are all EXPECT, which do not leave the function on failure, so this line is
    // still reached.
    Time::SetTimeScale(1.0f);
}

TEST(InputAxes, UnknownAxisOrKeyNameReadsZeroWithOneErrorLinePerName) {
    InputWorld w;
    LogCapture capture;
    w.Step();
    // Reads each wrong name three times. Six failed lookups must leave two error lines, one per
    // name, so that a typo in code that polls every frame does not fill the log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Input::GetAxis("Horizontl"), 0.0f);
        EXPECT_FALSE(Input::GetKey("space"));  // names are as printed: "Space"
    }
    ASSERT_EQ(capture.Errors().size(), 2u);
    EXPECT_TRUE(capture.Contains("\"Horizontl\""));
    EXPECT_TRUE(capture.Contains("\"space\""));
}

// A world without the service must still answer: reads give false, 0 or no touches instead of
// crashing.
TEST(InputAxes, NoServiceReadsNothing) {
    World world;
    world.Step(0.1);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::TouchCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Keys and buttons

TEST(InputKeys, PressIsSeenDownInOneFrameHeldUntilReleaseAndUpInOneFrame) {
    InputWorld w;
    struct Row {
        std::vector<InputEvent> events;
        bool held, down, up;
    };
    const std::vector<Row> rows = {
        {{InputEvent::KeyDown(KeyCode::Space)}, true, true, false},
        {{InputEvent::KeyDown(KeyCode::Space)}, true, false, false},  // OS key repeat
        {{}, true, false, false},
        {{InputEvent::KeyUp(KeyCode::Space)}, false, false, true},
        {{}, false, false, false},
        {{InputEvent::KeyUp(KeyCode::Space)}, false, false, false},  // release of a key not held
        // A tap shorter than a frame: held and down in one frame, up in the next.
        {{InputEvent::KeyDown(KeyCode::Space), InputEvent::KeyUp(KeyCode::Space)}, true, true, false},
        {{}, false, false, true},
        {{}, false, false, false},
    };
    // One world runs through all the rows, so reordering or removing a row changes the starting
    // state of the ones after it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const InputEvent& e : rows[i].events) w.input->Inject(e);
        w.Step();
        EXPECT_EQ(Input::GetKey("Space"), rows[i].held) << "frame " << i + 1;
        EXPECT_EQ(Input::GetKeyDown("Space"), rows[i].down) << "frame " << i + 1;
        EXPECT_EQ(Input::GetKeyUp("Space"), rows[i].up) << "frame " << i + 1;
    }
}

TEST(InputKeys, MouseButtonsAreTheirOwnKeysAndFocusLossReleasesEverything) {
    InputWorld w;
    w.input->Inject(InputEvent::MouseDown(1));
    w.input->Inject(InputEvent::KeyDown(KeyCode::LeftShift));
    w.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    // Mouse button 1 is also reachable as a key named "Mouse1", so one lookup by name serves
    // keyboard and mouse alike.
    EXPECT_TRUE(Input::GetKey("Mouse1"));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // An index with no button behind it reads as not pressed.
    EXPECT_FALSE(Input::GetMouseButton(7));
    // Focus loss has to look like ordinary releases: held keys and buttons report up for one
    // frame. Code that waits for the up edge would otherwise miss it.
    w.input->Inject(InputEvent::ReleaseAllInput());
    w.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_TRUE(Input::GetKeyUp("LeftShift"));
    EXPECT_FALSE(Input::GetKey("LeftShift"));
}

TEST(InputKeys, EveryKeyNameRoundTrips) {
    // Starts at 1, so the value 0 is left out. Walking up to Count means a newly added key without
    // a name fails here.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        ASSERT_FALSE(KeyName(key).empty()) << k;
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    EXPECT_EQ(KeyFromName("Alpha1"), KeyCode::Alpha1);
    EXPECT_EQ(KeyFromName("R"), KeyCode::R);
    // Lookup is case-sensitive, and an unknown key name gives KeyCode::None.
    EXPECT_EQ(KeyFromName("r"), KeyCode::None);
}

// ---------------------------------------------------------------------------------------------
// Pads

TEST(InputPads, ButtonsAndTriggersChangeOncePerFrameLikeKeys) {
    InputWorld w;
    const InputEvent aDown = InputEvent::PadDown(PadButton::A), aUp = InputEvent::PadUp(PadButton::A);
    auto rt = [](float v) { return InputEvent::PadAxisAt(PadAxis::RightTrigger, v); };
    struct Row {
        std::vector<InputEvent> events;
        bool aHeld, aDown, aUp;
        bool rtHeld, rtDown, rtUp;
        float rtAxis;
    };
    const std::vector<Row> rows = {
        {{aDown, rt(0.4f)}, true, true, false, false, false, false, 0.4f},  // under half way: not pressed
        {{aDown, rt(0.5f)}, true, false, false, true, true, false, 0.5f},   // repeat; trigger at half way
        {{aUp, rt(0.35f)}, false, false, true, true, false, false, 0.35f},  // still held above 0.3
        {{rt(0.2f)}, false, false, false, false, false, true, 0.2f},
        {{rt(7.0f)}, false, false, false, true, true, false, 1.0f},  // clamped to the axis range
        // Released and pulled again within a frame: the release shows next frame, and the values
        // after it wait behind it, so the frame after ends on the pad's last value.
        {{rt(0.0f), rt(0.9f), rt(0.6f)}, false, false, false, false, false, true, 0.0f},
        {{}, false, false, false, true, true, false, 0.6f},
        // The trigger as a button event pulls its axis fully.
        {{InputEvent::PadUp(PadButton::RightTrigger)}, false, false, false, false, false, true, 0.0f},
        {{aDown, aUp}, true, true, false, false, false, false, 0.0f},  // a tap: down now, up next frame
        {{}, false, false, true, false, false, false, 0.0f},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        for (const InputEvent& e : r.events) w.input->Inject(e);
        w.Step();
        // Adds the frame number to any failure message in this pass, which saves repeating it on
        // the seven checks below.
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        // Enum and name forms of the calls are mixed on purpose across these checks, so both ways
        // of naming a button are covered by the same rows.
        EXPECT_EQ(Input::GetPadButton(PadButton::A), r.aHeld);
        EXPECT_EQ(Input::GetPadButtonDown("Pad:A"), r.aDown);
        EXPECT_EQ(Input::GetPadButtonUp(PadButton::A), r.aUp);
        EXPECT_EQ(Input::GetPadButton("Pad:RightTrigger"), r.rtHeld);
        EXPECT_EQ(Input::GetPadButtonDown(PadButton::RightTrigger), r.rtDown);
        EXPECT_EQ(Input::GetPadButtonUp(PadButton::RightTrigger), r.rtUp);
        EXPECT_FLOAT_EQ(Input::GetPadAxis("Pad:RightTrigger"), r.rtAxis);
    }
}

// A stick pushed fully moves "Horizontal"/"Vertical" exactly as the keys do, so a pad session
// and a keyboard session of the same moves end in the same place.
TEST(InputPads, LeftStickDrivesTheMovementAxesLikeTheKeys) {
    // Plays the frames in a fresh world and returns the axis value after each one. Since both
    // sessions start from rest, the two lists can be compared with exact equality, which also
    // covers the easing back and the reversal.
    auto run = [](const std::vector<std::vector<InputEvent>>& frames, const char* axis) {
        InputWorld w;
        std::vector<float> values;
        for (const auto& frame : frames) {
            for (const InputEvent& e : frame) w.input->Inject(e);
            w.Step(0.1);
            values.push_back(Input::GetAxis(axis));
        }
        return values;
    };
    auto ly = [](float v) { return InputEvent::PadAxisAt(PadAxis::LeftY, v); };
    auto lx = [](float v) { return InputEvent::PadAxisAt(PadAxis::LeftX, v); };
    const InputEvent w = InputEvent::KeyDown(KeyCode::W), wUp = InputEvent::KeyUp(KeyCode::W);
    const InputEvent s = InputEvent::KeyDown(KeyCode::S), sUp = InputEvent::KeyUp(KeyCode::S);
    EXPECT_EQ(run({{ly(1)}, {}, {}, {}, {ly(0)}, {}, {ly(-1)}, {}, {ly(0)}}, "Vertical"),
              run({{w}, {}, {}, {}, {wUp}, {}, {s}, {}, {sUp}}, "Vertical"));

    // Made after the two runs above, whose own worlds are destroyed when the lambda returns.
    InputWorld world;
    struct Row {
        std::vector<InputEvent> events;
        float value, raw;
    };
    // Read from the service so that the rows follow its setting. They hold only while half is at
    // least 0.3, meaning a dead zone of at most about 0.285: with a larger one the axis would
    // reach its target in the first frame and the 0.3 expected there would be wrong.
    const float dz = world.input->padMoveDeadZone;
    // With a dead zone of 0.2, for example, this is 0.3 / 0.8 = 0.375. The axis then shows 0.3
    // after one frame and stops at 0.375 in the second.
    const float half = (0.5f - dz) / (1.0f - dz);  // past the dead zone the stick runs 0..1 again
    const std::vector<Row> rows = {
        {{lx(dz * 0.9f)}, 0.0f, 0.0f},  // inside the dead zone
        {{lx(0.5f)}, 0.3f, half},
        {{}, half, half},
        {{InputEvent::KeyDown(KeyCode::A)}, -0.3f, -1.0f},  // a key wins over the stick
        {{InputEvent::KeyUp(KeyCode::A)}, 0.3f, half},      // back to the stick, from rest
        {{lx(-1.0f)}, -0.3f, -1.0f},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const InputEvent& e : rows[i].events) world.input->Inject(e);
        world.Step(0.1);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), rows[i].value, 1e-5f) << "frame " << i + 1;
        EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), rows[i].raw, 1e-5f) << "frame " << i + 1;
    }
}

// Focus loss also clears analog state. The left trigger must give an up edge as a button and read
// 0 as an axis, and a deflected stick returns to 0 in the same frame, so nothing keeps moving
// while the window is away.
TEST(InputPads, FocusLossReleasesButtonsAndCentresSticks) {
    InputWorld w;
    w.input->Inject(InputEvent::PadDown(PadButton::Start));
    w.input->Inject(InputEvent::PadAxisAt(PadAxis::LeftTrigger, 1.0f));
    w.input->Inject(InputEvent::PadAxisAt(PadAxis::RightX, -0.8f));
    w.Step();
    w.input->Inject(InputEvent::ReleaseAllInput());
    w.Step();
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::Start));
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::LeftTrigger));
    EXPECT_FALSE(Input::GetPadButton(PadButton::LeftTrigger));
    EXPECT_EQ(Input::GetPadAxis(PadAxis::LeftTrigger), 0.0f);
    EXPECT_EQ(Input::GetPadAxis(PadAxis::RightX), 0.0f);
}

TEST(InputPads, NamesRoundTripAndUnknownNamesReadNothingWithOneErrorLineEach) {
    // Pad buttons start at value 0, unlike the key loop, which starts at 1.
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) {
        const auto button = static_cast<PadButton>(b);
        ASSERT_TRUE(PadButtonName(button).starts_with("Pad:")) << b;
        EXPECT_EQ(PadButtonFromName(PadButtonName(button)), button);
    }
    for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a) {
        const auto axis = static_cast<PadAxis>(a);
        ASSERT_TRUE(PadAxisName(axis).starts_with("Pad:")) << a;
        EXPECT_EQ(PadAxisFromName(PadAxisName(axis)), axis);
    }
    EXPECT_EQ(PadButtonName(PadButton::LeftShoulder), "Pad:LeftShoulder");
    // PadButton::Count is the not-found result. The bare "A" is rejected because names in code
    // need the "Pad:" prefix, which keeps the pad's A apart from the keyboard's.
    EXPECT_EQ(PadButtonFromName("A"), PadButton::Count);
    InputWorld w;
    LogCapture capture;
    w.Step();
    for (int i = 0; i < 3; ++i) {
        // Three passes over two wrong names must again give two error lines in total, one for each
        // name.
        EXPECT_FALSE(Input::GetPadButton("Pad:a"));
        EXPECT_EQ(Input::GetPadAxis("Pad:LeftZ"), 0.0f);
    }
    ASSERT_EQ(capture.Errors().size(), 2u);
    EXPECT_TRUE(capture.Contains("\"Pad:a\""));
    EXPECT_TRUE(capture.Contains("\"Pad:LeftZ\""));
}

// The dead zone works on the stick's length and keeps its direction. Length 0.5 with a zone of
// 0.25 gives (0.5 - 0.25) / 0.75 = 1/3, and along (0.6, 0.8) that is (0.2, 0.2667). Lengths past 1
// are cut to 1. A NaN stick reads as centred, while a NaN dead zone or exponent leaves the stick
// as it was.
TEST(InputPads, DeadZoneAndResponseCurve) {
    struct Case {
        Vector2 stick;
        float deadZone, exponent;
        Vector2 expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0.1f, 0.0f}, 0.2f, 1.0f, {0.0f, 0.0f}},          // inside
        {{0.2f, 0.0f}, 0.2f, 1.0f, {0.0f, 0.0f}},          // on the edge
        {{0.6f, 0.0f}, 0.2f, 1.0f, {0.5f, 0.0f}},          // rescaled: half way past the edge is 0.5
        {{0.0f, -1.0f}, 0.2f, 1.0f, {0.0f, -1.0f}},        // full stays full
        {{0.6f, 0.8f}, 0.0f, 1.0f, {0.6f, 0.8f}},          // no dead zone: unchanged
        {{0.3f, 0.4f}, 0.25f, 1.0f, {0.2f, 0.26666f}},     // radial: length 0.5 -> 1/3, same direction
        {{1.0f, 1.0f}, 0.2f, 1.0f, {0.70711f, 0.70711f}},  // a corner past full: length 1
        {{0.6f, 0.0f}, 0.2f, 2.0f, {0.25f, 0.0f}},         // curve after the dead zone: 0.5^2
        {{0.0f, 1.0f}, 0.2f, 3.0f, {0.0f, 1.0f}},          // full speed at full deflection
        {{0.6f, 0.0f}, 0.2f, 0.5f, {0.5f, 0.0f}},          // exponents below 1 are linear
        {{0.6f, 0.0f}, -1.0f, 1.0f, {0.6f, 0.0f}},         // a negative dead zone is none
        {{nan, 0.5f}, 0.2f, 2.0f, {0.0f, 0.0f}},           // garbage reads as centred
        {{0.6f, 0.0f}, nan, nan, {0.6f, 0.0f}},
    };
    for (const Case& c : cases) {
        // The order matters: the curve must see the rescaled length. For 0.6 with a zone of 0.2
        // and exponent 2, the dead zone gives 0.5 and the curve 0.25. Curving first would give
        // 0.36 and then 0.2.
        const Vector2 got = ApplyResponseCurve(ApplyRadialDeadZone(c.stick, c.deadZone), c.exponent);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << c.stick.x << "," << c.stick.y << " dz " << c.deadZone;
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << c.stick.x << "," << c.stick.y << " dz " << c.deadZone;
    }
}

// ---------------------------------------------------------------------------------------------
// Touches

TEST(InputTouches, FingersKeepTheirIdsAndGoThroughTheirPhases) {
    InputWorld w;
    auto touch = [](Type t, int id, float x, float y) { return InputEvent::TouchAt(t, id, {x, y}); };
    // The touch of a finger this frame; a missing finger fails the test and reads as id -1.
    auto find = [](int id) -> Touch {
        for (int i = 0; i < Input::TouchCount(); ++i)
            if (Input::GetTouch(i).fingerId == id) return Input::GetTouch(i);
        // ADD_FAILURE records the failure and carries on. The ASSERT macros return without a
        // value, so they cannot be used in a lambda that returns a Touch.
        ADD_FAILURE() << "no touch of finger " << id;
        return Touch{-1, {}, {}, TouchPhase::Canceled};
    };

    w.input->Inject(touch(Type::TouchBegan, 0, 100, 100));
    w.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(find(0).phase, TouchPhase::Began);
    EXPECT_EQ(find(0).deltaPosition, Vector2());
    EXPECT_TRUE(Input::TouchSupported());

    // Two moves in one frame collapse into one touch: the last position, with the delta taken from
    // the previous frame's position, (120, 90) - (100, 100) = (20, -10).
    w.input->Inject(touch(Type::TouchMoved, 0, 110, 95));
    w.input->Inject(touch(Type::TouchMoved, 0, 120, 90));
    w.input->Inject(touch(Type::TouchBegan, 1, 500, 300));
    w.Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(find(0).phase, TouchPhase::Moved);
    EXPECT_EQ(find(0).position, Vector2(120, 90));
    EXPECT_EQ(find(0).deltaPosition, Vector2(20, -10)) << "both moves of the frame";
    EXPECT_EQ(find(1).phase, TouchPhase::Began);

    // A lifted finger stays in the list for the frame in which it ends, with its final delta. A
    // finger that had no event becomes Stationary and does not drop out.
    w.input->Inject(touch(Type::TouchEnded, 0, 121, 90));
    w.Step();
    EXPECT_EQ(find(0).phase, TouchPhase::Ended);
    EXPECT_EQ(find(0).deltaPosition, Vector2(1, 0));
    EXPECT_EQ(find(1).phase, TouchPhase::Stationary);

    // A quick tap of finger 0 again, within one frame: Began is seen before Ended.
    w.input->Inject(touch(Type::TouchBegan, 0, 50, 60));
    // The end arrives in the same frame as the begin, so it is held over to the next step, just
    // like a key tap.
    w.input->Inject(touch(Type::TouchEnded, 0, 50, 60));
    w.Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(find(0).phase, TouchPhase::Began);
    EXPECT_EQ(find(0).position, Vector2(50, 60));
    EXPECT_EQ(find(1).phase, TouchPhase::Stationary);
    w.Step();
    EXPECT_EQ(find(0).phase, TouchPhase::Ended);

    // Only finger 1 is still down here. It is reported once as Canceled, not Ended, so that losing
    // focus is not taken for a tap, and it is gone one frame later.
    w.input->Inject(InputEvent::ReleaseAllInput());
    w.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(find(1).phase, TouchPhase::Canceled);
    w.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range gives a default touch";
}

// ---------------------------------------------------------------------------------------------
// Replay and recording

/// Everything a reader can see in one frame, as text (so a mismatch prints readably).
std::string Snapshot() {
    std::ostringstream s;
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        if (Input::GetKey(key) || Input::GetKeyDown(key) || Input::GetKeyUp(key))
            s << KeyName(key) << (Input::GetKey(key) ? "+" : "") << (Input::GetKeyDown(key) ? "v" : "")
              << (Input::GetKeyUp(key) ? "^" : "") << ' ';
    }
    s << "H=" << Input::GetAxis("Horizontal") << " V=" << Input::GetAxis("Vertical")
      << " MX=" << Input::GetAxis("Mouse X") << " MY=" << Input::GetAxis("Mouse Y")
      << " W=" << Input::GetAxis("Mouse ScrollWheel") << " P=" << Input::MousePosition().x << ','
      << Input::MousePosition().y;
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        s << " T" << t.fingerId << ':' << static_cast<int>(t.phase) << '@' << t.position.x << ','
          << t.position.y << 'd' << t.deltaPosition.x << ',' << t.deltaPosition.y;
    }
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) {
        const auto button = static_cast<PadButton>(b);
        if (Input::GetPadButton(button) || Input::GetPadButtonDown(button) || Input::GetPadButtonUp(button))
            s << ' ' << PadButtonName(button) << (Input::GetPadButton(button) ? "+" : "")
              << (Input::GetPadButtonDown(button) ? "v" : "") << (Input::GetPadButtonUp(button) ? "^" : "");
    }
    for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a)
        s << ' ' << Input::GetPadAxis(static_cast<PadAxis>(a));
    return s.str();
}

// Compares the snapshots of a live run with those of its replay, frame by frame. Both runs use the
// same step of 1/60 s, because smoothed axes depend on frame time and would drift apart otherwise.
TEST(InputReplay, RecordingThenReplayingGivesTheSameFramesExactly) {
    const std::string path = TempFile("harnvik-record").string();
    // What a person did, frame by frame (frames 1-based); fractional values must survive the file.
    std::vector<std::vector<InputEvent>> script(40);
    // Index i holds the events of frame i + 1, so this is frame 1 of the recording.
    script[0] = {InputEvent::MousePositionAt({640.0f, 360.0f})};
    script[1] = {InputEvent::KeyDown(KeyCode::W), InputEvent::MouseMove({3.25f, -1.0f})};
    script[4] = {InputEvent::KeyDown(KeyCode::Space), InputEvent::KeyUp(KeyCode::Space)};  // a tap
    script[6] = {InputEvent::MouseDown(0), InputEvent::MouseMoveTo({0.1f, 0.7f}, {700.5f, 300.25f})};
    script[9] = {InputEvent::KeyDown(KeyCode::A), InputEvent::Wheel(-1.0f)};
    script[12] = {InputEvent::TouchAt(Type::TouchBegan, 0, {10.0f, 20.0f})};
    script[13] = {InputEvent::TouchAt(Type::TouchMoved, 0, {12.5f, 22.0f}), InputEvent::KeyDown(KeyCode::D)};
    script[15] = {InputEvent::TouchAt(Type::TouchEnded, 0, {13.0f, 22.0f}), InputEvent::MouseUp(0),
                  InputEvent::KeyUp(KeyCode::W)};
    // The press and release of A have two axis events between them, so the file must keep the
    // order of events inside a frame as well as their frame number.
    script[17] = {InputEvent::PadDown(PadButton::A), InputEvent::PadAxisAt(PadAxis::LeftX, -0.3125f),
                  InputEvent::PadAxisAt(PadAxis::RightTrigger, 0.75f), InputEvent::PadUp(PadButton::A)};
    script[18] = {InputEvent::PadAxisAt(PadAxis::RightTrigger, 0.1f),
                  InputEvent::PadDown(PadButton::LeftTrigger)};
    // A, D and the left trigger are still held at this point and the left stick is still off
    // centre, so the release has real state to clear, besides the key pressed just before it in
    // the same frame.
    script[20] = {InputEvent::KeyDown(KeyCode::Alpha3), InputEvent::ReleaseAllInput()};

    std::vector<std::string> live;
    {
        InputWorld w;
        w.Step(1.0 / 60.0);  // recording starts mid-run: its frame 1 is the next frame
        ASSERT_TRUE(w.input->StartRecording(path));
        for (const auto& frame : script) {
            // Goes in as a device event and not through Inject, because this is the path that a
            // running replay shuts out, as the second half of the test checks.
            for (const InputEvent& e : frame) w.input->FeedDeviceEvent(e);
            w.Step(1.0 / 60.0);
            live.push_back(Snapshot());
        }
        // Ends the recording before the file is opened for replay below.
        w.input->StopRecording();
    }
    std::vector<std::string> replayed;
    {
        InputWorld w;
        ASSERT_TRUE(w.input->StartReplay(path));
        for (std::size_t i = 0; i < script.size(); ++i) {
            // The live run has no G in it, so if a device event got through during the replay, "G"
            // would show up in the snapshots and the comparison would fail.
            w.input->FeedDeviceEvent(InputEvent::KeyDown(KeyCode::G));  // a person at the keys is ignored
            w.Step(1.0 / 60.0);
            replayed.push_back(Snapshot());
        }
        EXPECT_TRUE(w.input->ReplayFinished());
    }
    ASSERT_EQ(live.size(), replayed.size());
    for (std::size_t i = 0; i < live.size(); ++i) EXPECT_EQ(live[i], replayed[i]) << "frame " << i + 1;
    // Guards against both runs being equally empty, which would also compare equal. Index 4 is the
    // tap of Space, held and down in its first frame.
    EXPECT_NE(live[4].find("Space+v"), std::string::npos) << "sanity: the script did something";
    std::filesystem::remove(path);
}

// Comments, blank lines and a line ending in CR LF must all be accepted. The first step after the
// start plays frame 1, which has no lines here, so Space goes down on the second step.
TEST(InputReplay, HandWrittenFileDrivesKeysAndMouseOnItsFrames) {
    InputWorld w;
    ASSERT_TRUE(
        w.input->StartReplayFromText("# a comment\n"
                                     "\n"
                                     "F 2 key down Space\n"
                                     "F 2 mouse move 10 -3\n"
                                     "F 3 key up Space\r\n"
                                     "F 3 mouse down 0\n"
                                     "F 3 touch 4 began 400 300\n",
                                     "inline"));
    w.Step();
    EXPECT_FALSE(Input::GetKey("Space"));
    w.Step();
    EXPECT_TRUE(Input::GetKeyDown("Space"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.3f);
    // Frame 3 still has events waiting. The replay counts as finished as soon as the step that
    // plays its last event is done.
    EXPECT_FALSE(w.input->ReplayFinished());
    w.Step();
    EXPECT_TRUE(Input::GetKeyUp("Space"));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(400, 300));
    EXPECT_TRUE(w.input->ReplayFinished());
}

TEST(InputReplay, EachBadLineGivesOneErrorNamingFileAndLineAndTheRestStillPlays) {
    const std::vector<std::string> badLines = {
        "F 2 key down Spcae",             // unknown key
        "F 2 key sideways Space",         // unknown action
        "G 2 key down Space",             // not a frame line
        "F 0 key down Space",             // frames start at 1
        "F two key down Space",           // frame not a number
        "F 1 key down Space",             // frame goes backwards
        "F 2 mouse move 10",              // missing dy
        "F 2 mouse move 10 x",            // not a number
        "F 2 mouse down 5",               // no such button
        "F 2 touch 1 hovered 3 4",        // unknown phase
        "F 2 touch -1 began 3 4",         // negative finger
        "F 2 joystick 3",                 // unknown device
        "F 2 mouse move nan 1",           // not finite
        "F 2 pad down Z",                 // unknown pad button
        "F 2 pad down Pad:A",             // replay lines name buttons without "Pad:"
        "F 2 pad axis LeftZ 0.5",         // unknown pad axis
        "F 2 pad axis LeftX 1.5",         // sticks run -1..1
        "F 2 pad axis LeftTrigger -0.5",  // triggers run 0..1
        "F 2 pad axis LeftX",             // missing value
        "F 2 pad press A",                // unknown pad action
    };
    for (const std::string& bad : badLines) {
        InputWorld w;
        LogCapture capture;
        const std::string text =
            "F 2 key down W\n"
            "F 2 mouse move 5 5\n" +
            bad + "\n" + "F 3 key down Return\n";
        ASSERT_TRUE(w.input->StartReplayFromText(text, "level1.replay"));
        // Two steps are needed to reach frame 2, because nothing is scheduled for frame 1.
        w.Step();
        w.Step();
        EXPECT_TRUE(Input::GetKeyDown("W")) << bad;
        // Exactly 5 * 0.1 from the good mouse line. A bad line such as "mouse move 10 x" that was
        // applied in part would change this sum.
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.5f) << bad;
        w.Step();
        EXPECT_TRUE(Input::GetKeyDown("Return")) << bad;
        EXPECT_FALSE(Input::GetKey("Space")) << bad;
        // The count covers parsing and all three steps, so a bad line must not be reported again
        // while the replay runs.
        ASSERT_EQ(capture.Errors().size(), 1u) << bad;
        EXPECT_NE(capture.Errors()[0].find("level1.replay:3"), std::string::npos) << capture.Errors()[0];
    }
}

// A failed start must leave nothing half active: both calls return false, each logs one error, and
// live input goes on as before.
TEST(InputReplay, UnreadableReplayAndUnwritableRecordingFailWithOneErrorLine) {
    InputWorld w;
    LogCapture capture;
    EXPECT_FALSE(w.input->StartReplay("/nonexistent/dir/x.replay"));
    EXPECT_FALSE(w.input->ReplayActive());
    EXPECT_FALSE(w.input->StartRecording("/nonexistent/dir/x.replay"));
    EXPECT_FALSE(w.input->Recording());
    EXPECT_EQ(capture.Errors().size(), 2u);
    w.input->Inject(InputEvent::KeyDown(KeyCode::E));
    w.Step();
    EXPECT_TRUE(Input::GetKeyDown("E")) << "input still works";
}

// A frame number with a typo (far ahead of its neighbours) costs that line only; it used to
// throw away every line after it, each with its own error line.
TEST(InputReplay, OneBadFrameNumberSkipsOnlyItsLine) {
    struct Case {
        const char* text;
        std::vector<std::int64_t> frames;  // of the events played
        int errorLine;
    };
    const Case cases[] = {
        {"F 2 key down W\nF 99999 key down Space\nF 3 key down Return\nF 4 key up W\n", {2, 3, 4}, 2},
        {"F 2 key down W\nF 5 key up W\nF 1 key down Space\nF 6 key down Return\n", {2, 5, 6}, 3},
        {"F 9999 key down W\nF 3 key down Return\nF 4 key up Return\n", {3, 4}, 1},
        {"F 2 key down W\nF 7 key up W\nF 7 key down Space\nF 3 key down Return\n", {2, 7, 7}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        std::vector<std::int64_t> frames;
        for (const ReplayEntry& e : ParseReplay(c.text, "typo.replay")) frames.push_back(e.frame);
        EXPECT_EQ(frames, c.frames);
        // One error in total shows that the neighbours of the bad line were not reported along
        // with it.
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_NE(capture.Errors()[0].find("typo.replay:" + std::to_string(c.errorLine) + ":"),
                  std::string::npos)
            << capture.Errors()[0];
    }
}

// Many bad lines give a bounded number of error lines; an endless line is refused, not buffered.
TEST(InputReplay, BadLinesNeverFloodTheLog) {
    std::string text;
    // All these lines share frame 1, which is in order, so they are rejected for the unknown
    // device and not for their frame number.
    for (int i = 0; i < 500; ++i) text += "F 1 joystick " + std::to_string(i) + "\n";
    // One line of 1,048,576 characters, counted as a single bad line. The good line after it must
    // still be found, so the reader has to skip to the next newline.
    text += std::string(1u << 20, 'x') + "\nF 2 key down W\n";
    LogCapture capture;
    const std::vector<ReplayEntry> parsed = ParseReplay(text, "flood.replay");
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].frame, 2);
    // The extra one is the closing summary line.
    EXPECT_EQ(capture.Errors().size(), static_cast<std::size_t>(ReplayReader::kMaxReportedLines) + 1);
    // There are 501 bad lines, the 500 above and the long one. With 491 in the summary, 10 were
    // reported singly, so this text must change together with kMaxReportedLines.
    EXPECT_TRUE(capture.Contains("491 more bad lines skipped"));
}

// What is not a regular file, or is larger than a replay may be, is refused at once with one
// error line (a folder used to play as an empty replay, /dev/zero ran out of memory, a pipe
// would block the start).
TEST(InputReplay, OnlyRegularFilesOfBoundedSizeAreReplayed) {
    // The process id keeps test runs that happen at the same time apart. It matters because mkfifo
    // below fails if the path already exists.
    const auto dir =
        std::filesystem::temp_directory_path() / ("harnvik-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto fifo = dir / "pipe.replay";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = dir / "huge.replay";
    // Starts with a valid line, so the size is what gets this file refused. The next line makes it
    // one byte larger than the limit.
    std::ofstream(huge) << "F 1 key down W\n";
    std::filesystem::resize_file(huge, ReplayReader::kMaxFileBytes + 1);  // sparse: costs no disk
    // A folder, a character device, a pipe and an oversized file. Nothing ever writes to the pipe,
    // so a plain blocking open for reading would hang the test instead of failing it.
    for (const std::string& path : {dir.string(), std::string("/dev/zero"), fifo.string(), huge.string()}) {
        SCOPED_TRACE(path);
        // A new world and capture for each path, so the count of one error belongs to this path
        // alone.
        InputWorld w;
        LogCapture capture;
        EXPECT_FALSE(w.input->StartReplay(path));
        EXPECT_FALSE(w.input->ReplayActive());
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_TRUE(capture.Contains(path));
    }
    std::filesystem::remove_all(dir);
}

// Writes events as replay lines and parses them back, which must give equal events. Values such as
// 1/3 have no short decimal form, so the writer has to print enough digits to restore the same
// float. A trigger sent as a button must come back as a button event, not as an axis value. A new
// event kind should be added to this list.
TEST(InputReplay, FormatAndParseAgreeOnEveryEventKind) {
    const std::vector<InputEvent> events = {
        InputEvent::KeyDown(KeyCode::LeftControl),
        InputEvent::KeyUp(KeyCode::Alpha9),
        InputEvent::MouseDown(2),
        InputEvent::MouseUp(0),
        InputEvent::MouseMove({-1.5f, 1e-3f}),
        InputEvent::MouseMoveTo({1, 2}, {1279.0f, 0.0f}),
        InputEvent::MousePositionAt({0.1f, 0.2f}),
        InputEvent::Wheel(0.5f),
        InputEvent::TouchAt(Type::TouchBegan, 3, {1.0f / 3.0f, 2.0f}),
        InputEvent::TouchAt(Type::TouchMoved, 3, {4, 5}),
        InputEvent::TouchAt(Type::TouchEnded, 3, {4, 5}),
        InputEvent::TouchAt(Type::TouchCanceled, 9, {6, 7}),
        InputEvent::ReleaseAllInput(),
        InputEvent::PadDown(PadButton::A),
        InputEvent::PadUp(PadButton::DPadLeft),
        InputEvent::PadDown(PadButton::RightTrigger),
        InputEvent::PadAxisAt(PadAxis::LeftY, -1.0f / 3.0f),
        InputEvent::PadAxisAt(PadAxis::LeftTrigger, 1.0f),
    };
    std::string text;
    for (std::size_t i = 0; i < events.size(); ++i)
        text += FormatReplayEvent(static_cast<std::int64_t>(i + 1), events[i]) + "\n";
    const std::vector<ReplayEntry> parsed = ParseReplay(text, "memory");
    // Stops here on a mismatch, because the loop below indexes both lists with the same i. The
    // text is printed to show which line was lost.
    ASSERT_EQ(parsed.size(), events.size()) << text;
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(parsed[i].frame, static_cast<std::int64_t>(i + 1));
        // Compares with the event's own equality, and prints the event in replay form on failure
        // so that the kind that broke is readable.
        EXPECT_TRUE(parsed[i].event == events[i]) << FormatReplayEvent(1, events[i]);
    }
}

}  // namespace
