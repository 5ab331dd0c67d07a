// Pads through SDL's game-controller layer, with SDL's virtual joysticks standing in for pads.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputFeed.h"
#include "platform/input/SdlPadService.h"

using namespace Engine;

namespace {

// A World with the input service and the pad service over it. The player's mapping file is given
// as none.txt in the test's folder, which is not created, so pads start with the bundled mappings.
class SdlPads : public ::testing::Test {
protected:
    void SetUp() override {
        auto service = std::make_unique<InputService>();
        input = service.get();
        world.AddService(std::move(service));
        auto pads = std::make_unique<SdlPadService>(Assets::ContentPath("gamecontrollerdb.txt"),
                                                    (Dir() / "none.txt").string());
        service_ = pads.get();
        world.AddService(std::move(pads));
    }
    void TearDown() override {
        // Detaching a device moves the indices of those after it down by one, so the loop runs
        // from the last to the first and skips none.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        std::filesystem::remove_all(Dir());
    }

    // The folder carries the name of the running test, so two tests do not share files, and each
    // call creates it if it is gone. It needs a running test, since current_test_info is null
    // outside one.
    static std::filesystem::path Dir() {
        const auto dir =
            std::filesystem::temp_directory_path() /
            ("harnvik-pads-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        return dir;
    }

    /// A virtual pad with every standard button and axis; returns its device index.
    static int AttachPad() {
        // The counts come from SDL's controller enums, 6 axes and 15 buttons, so a test can use a
        // controller constant as the raw button or axis number. SDL checks the version field
        // before it accepts the description.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
        desc.name = "virtual pad";
        return SDL_JoystickAttachVirtualEx(&desc);
    }

    /// SDL's events of this moment through the feed, then one frame.
    void Pump() {
        // States set on a virtual joystick become events only when SDL updates its joysticks, so
        // this comes before the queue is drained. The step comes last and makes the whole batch
        // one frame of input.
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) FeedSdlEvent(&e);
        world.Step(0.1);
    }

    World world;
    InputService* input = nullptr;
    SdlPadService* service_ = nullptr;
};

TEST_F(SdlPads, PlugPressMoveUnplug) {
    const int index = AttachPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    // The attach has only queued an event; the pad counts once that has gone through the feed.
    Pump();
    ASSERT_EQ(Input::PadCount(), 1);
    SDL_Joystick* joystick = SDL_JoystickOpen(index);  // the test's own handle, to set its state
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    // The lowest axis value is one further from zero than 32767, yet it must give exactly 1 after
    // the sign is turned.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    // A fully pulled trigger is an axis in SDL, but the engine also has to report it as a held
    // button.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Pump();
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::A));
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftY), 1.0f) << "up is positive";
    EXPECT_TRUE(Input::GetPadButton(PadButton::RightTrigger));
    EXPECT_GT(Input::GetAxis("Vertical"), 0.0f) << "the stick walks";

    // Unplugged while held: everything it held is let go.
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    Pump();
    EXPECT_EQ(Input::PadCount(), 0);
    // The release has to show in the same frame in which the pad disappears, or game code waiting
    // for it would miss it.
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::A));
    EXPECT_FALSE(Input::GetPadButton(PadButton::RightTrigger));
    EXPECT_EQ(Input::GetPadAxis(PadAxis::LeftY), 0.0f);
}

// Two pads act as one: a button is held while either holds it.
TEST_F(SdlPads, TwoPadsShareButtonsAndFocusLossStartsOver) {
    // No device has the ids used here: the events go straight to the feed, and the pads are
    // counted from them.
    auto button = [&](SDL_JoystickID pad, Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.which = pad;
        e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
        FeedSdlEvent(&e);
    };
    button(100, SDL_CONTROLLERBUTTONDOWN);
    button(200, SDL_CONTROLLERBUTTONDOWN);
    world.Step(0.1);
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::B));
    EXPECT_EQ(Input::PadCount(), 2);
    // Held by 100 and 200, then by 200 alone, then by none: only the last step may release B.
    button(100, SDL_CONTROLLERBUTTONUP);
    world.Step(0.1);
    EXPECT_TRUE(Input::GetPadButton(PadButton::B)) << "the other pad still holds it";
    button(200, SDL_CONTROLLERBUTTONUP);
    world.Step(0.1);
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::B));

    // Focus lost with B held: released; the next press after focus returns counts.
    button(100, SDL_CONTROLLERBUTTONDOWN);
    world.Step(0.1);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    FeedSdlEvent(&focus);
    world.Step(0.1);
    EXPECT_FALSE(Input::GetPadButton(PadButton::B));
    // Pad 100 sent no release in between. If it were still noted as holding B, this press would be
    // no change and GetPadButtonDown would stay false.
    button(100, SDL_CONTROLLERBUTTONDOWN);
    world.Step(0.1);
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::B));
}

// A joystick SDL cannot map is no pad; the log says where a mapping line for it would go.
TEST_F(SdlPads, AnUnmappedJoystickIsNamedWithItsGuid) {
    LogCapture capture;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // As a flight stick it gets no mapping from SDL, unlike the pad from AttachPad, so it arrives
    // as a plain joystick.
    desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    desc.naxes = 3;
    desc.nbuttons = 4;
    desc.name = "odd stick";
    ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0) << SDL_GetError();
    Pump();
    EXPECT_EQ(Input::PadCount(), 0);
    // The GUID follows the bracket and is left out of the comparison; only its place in the
    // message is checked.
    EXPECT_TRUE(capture.Contains("\"odd stick\" ("));
    EXPECT_TRUE(capture.Contains("has no pad mapping; a line for it in " + (Dir() / "none.txt").string()));
}

TEST_F(SdlPads, MappingFilesLoadWithBadLinesNamedAndAMissingFileSaidOnce) {
    const auto path = (Dir() / "gamecontrollerdb.txt").string();
    // The temporary stream closes at the end of this statement, so both lines are on disk before
    // they are loaded. The second has a binding that cannot be read.
    std::ofstream(path) << "03000000aaaa0000bbbb000000000000,Own Pad,a:b1,b:b0,platform:Linux,\n"
                           "03000000aaaa0000bbbb000000000000,Own Pad,a:b1,b:bee,\n";
    LogCapture capture;
    EXPECT_EQ(SdlPadService::LoadMappings(path, true), 1);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(capture.Contains(path + ":2:"));
    // The flag decides what a missing file means: with true it gives 0 and no error, with false -1
    // and an error. A folder in place of the file is an error even with true, which makes three in
    // the end.
    EXPECT_EQ(SdlPadService::LoadMappings((Dir() / "absent.txt").string(), true), 0);
    EXPECT_EQ(capture.Errors().size(), 1u) << "a player without a file of their own is normal";
    EXPECT_EQ(SdlPadService::LoadMappings((Dir() / "absent.txt").string(), false), -1);
    EXPECT_EQ(SdlPadService::LoadMappings(Dir().string(), true), -1) << "a folder";
    EXPECT_EQ(capture.Errors().size(), 3u);
}

}  // namespace
