// The bot's keyboard and mouse turned into a game pad: which pad controls its keys hold, how far
// the right stick tilts for a turn, and that the pad menus get a quiet pad.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/AutoplayPad.h"
#include "platform/input/Input.h"
#include "platform/render/Cursor.h"

using namespace Engine;

namespace {

struct PadWorld {
    World world;
    InputService* input;
    AutoplayPad pad;
    PadWorld() : input(AddInput(world)), pad(*input, 0.4f, AutoplayPad::Look{}) {
        Cursor::SetLockState(CursorLockMode::Locked);
        world.Step(1.0 / 60.0);  // the frame time the first flush reads
    }
    ~PadWorld() { Cursor::SetLockState(CursorLockMode::None); }
    static InputService* AddInput(World& w) {
        auto service = std::make_unique<InputService>();
        InputService* raw = service.get();
        w.AddService(std::move(service));
        return raw;
    }
    /// The bot's events of one frame, flushed at its end; the next frame sees them.
    void Frame(const std::vector<InputEvent>& events = {}) {
        for (const InputEvent& e : events) pad.Take(e);
        pad.Flush();
        world.Step(1.0 / 60.0);
    }
};

TEST(AutoplayPad, TiltTurnsTheViewByTheMeantDegreesThroughDeadZoneAndCurve) {
    struct Row {
        float degrees, seconds;
        AutoplayPad::Look look;
        float out;  // the stick after the game's dead zone and curve, as a share of full turn
    };
    const std::vector<Row> rows = {
        {1.0f, 1.0f / 60.0f, {160.0f, 0.15f, 2.0f}, 1.0f * 60.0f / 160.0f},
        {0.1f, 1.0f / 60.0f, {160.0f, 0.15f, 2.0f}, 0.1f * 60.0f / 160.0f},
        {1.0f, 1.0f / 60.0f, {80.0f, 0.0f, 1.0f}, 1.0f * 60.0f / 80.0f},
        {1.0f, 1.0f / 30.0f, {160.0f, 0.5f, 3.0f}, 1.0f * 30.0f / 160.0f},
        {50.0f, 1.0f / 60.0f, {160.0f, 0.15f, 2.0f}, 1.0f},  // more than a frame gives: full tilt
        {0.0f, 1.0f / 60.0f, {160.0f, 0.15f, 2.0f}, 0.0f},
        {1.0f, 0.0f, {160.0f, 0.15f, 2.0f}, 0.0f},  // a paused frame turns nothing
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.degrees) + " degrees, dead zone " + std::to_string(r.look.deadZone));
        const float tilt = AutoplayPad::TiltFor(r.degrees, r.seconds, r.look);
        EXPECT_LE(tilt, 1.0f);
        const Vector2 out =
            ApplyResponseCurve(ApplyRadialDeadZone({tilt, 0.0f}, r.look.deadZone), r.look.responseCurve);
        EXPECT_NEAR(out.x, r.out, 1e-4f);
    }
}

TEST(AutoplayPad, EachKeyOfTheBotHoldsItsPadControlAndATapLastsOneFrame) {
    struct Row {
        KeyCode key;
        PadButton button;
    };
    const std::vector<Row> rows = {
        {KeyCode::Mouse0, PadButton::RightTrigger},
        {KeyCode::Mouse1, PadButton::LeftTrigger},
        {KeyCode::R, PadButton::X},
        {KeyCode::Space, PadButton::A},
        {KeyCode::C, PadButton::B},
        {KeyCode::B, PadButton::B},
        {KeyCode::G, PadButton::RightShoulder},
        {KeyCode::F, PadButton::Y},
        {KeyCode::Escape, PadButton::Start},
        {KeyCode::LeftShift, PadButton::LeftStick},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(KeyName(r.key)));
        PadWorld w;
        w.Frame({InputEvent::KeyDown(r.key)});
        EXPECT_TRUE(Input::GetPadButtonDown(r.button));
        w.Frame();
        EXPECT_TRUE(Input::GetPadButton(r.button)) << "held while the key is";
        w.Frame({InputEvent::KeyUp(r.key)});
        EXPECT_TRUE(Input::GetPadButtonUp(r.button));
        if (r.key != KeyCode::LeftShift) {
            w.Frame({InputEvent::KeyDown(r.key), InputEvent::KeyUp(r.key)});  // a tap within a frame
            EXPECT_TRUE(Input::GetPadButtonDown(r.button));
            w.Frame();
            EXPECT_TRUE(Input::GetPadButtonUp(r.button));
        }
    }
}

TEST(AutoplayPad, SticksFollowMovementKeysAndMouseMotionAndGoQuietInTheMenus) {
    PadWorld w;
    w.Frame({InputEvent::KeyDown(KeyCode::W), InputEvent::KeyDown(KeyCode::A),
             InputEvent::KeyDown(KeyCode::Mouse0), InputEvent::MouseMove({-3.0f, 1.0f})});
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftY), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftX), -1.0f);
    EXPECT_LT(Input::GetPadAxis(PadAxis::RightX), -0.15f) << "past the dead zone, to the left";
    EXPECT_GT(Input::GetPadAxis(PadAxis::RightY), 0.0f);
    EXPECT_GT(-Input::GetPadAxis(PadAxis::RightX), 2.0f * Input::GetPadAxis(PadAxis::RightY));
    w.Frame();
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::RightX), 0.0f) << "no motion: the look stick centres";
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftY), 1.0f);

    // The cursor comes free (an ended level): nothing is held that would walk the pad menus.
    Cursor::SetLockState(CursorLockMode::None);
    w.Frame({InputEvent::MouseMove({5.0f, 0.0f})});
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftX), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftY), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::RightX), 0.0f);
    EXPECT_FALSE(Input::GetPadButton(PadButton::RightTrigger));
    Cursor::SetLockState(CursorLockMode::Locked);
    w.Frame();
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftY), 1.0f) << "back in play, the held keys hold again";
    EXPECT_TRUE(Input::GetPadButton(PadButton::RightTrigger));
}

}  // namespace
