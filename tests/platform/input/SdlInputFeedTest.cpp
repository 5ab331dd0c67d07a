// The SDL feed on SDL's dummy video driver: real SDL events in, engine input out.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/KeyLabel.h"
#include "platform/input/SdlInputFeed.h"

using namespace Engine;

namespace {

// Gives each test a real window and a World with an InputService. The helpers build one SDL event
// each and hand it to FeedSdlEvent; the static Input calls show its effect after the next
// world.Step, so a test feeds first, steps, then checks.
class SdlFeed : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override {
        // SDL picks its video driver during initialisation, so the variable has to be set before
        // the next call.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        _window = SDL_CreateWindow("input test", 0, 0, kWidth, kHeight, 0);
        ASSERT_NE(_window, nullptr) << SDL_GetError();
        _windowId = SDL_GetWindowID(_window);
        // The raw pointer is taken before the move: afterwards the unique_ptr is empty and the
        // world owns the service.
        auto service = std::make_unique<InputService>();
        input = service.get();
        world.AddService(std::move(service));
    }
    // GoogleTest runs this even when an ASSERT in SetUp failed, so the window may still be null
    // here.
    void TearDown() override {
        if (_window) SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Without a scancode the event carries just the label, and the engine key then has to come
    // from sym.
    void Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0, SDL_Scancode at = SDL_SCANCODE_UNKNOWN) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = _windowId;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = at;
        FeedSdlEvent(&e);
    }
    void Motion(int x, int y, int dx, int dy, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = _windowId;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        FeedSdlEvent(&e);
    }
    void Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = _windowId;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        FeedSdlEvent(&e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y growing downward,
    // not as pixels.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = _windowId;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        FeedSdlEvent(&e);
    }

    World world;
    InputService* input = nullptr;

private:
    SDL_Window* _window = nullptr;
    Uint32 _windowId = 0;
};

TEST_F(SdlFeed, KeysByLabelWithRepeatsAndUnknownKeysIgnored) {
    Key(SDL_KEYDOWN, SDLK_r);
    Key(SDL_KEYDOWN, SDLK_1);
    Key(SDL_KEYDOWN, SDLK_LSHIFT);
    Key(SDL_KEYDOWN, SDLK_VOLUMEUP);  // not an engine key
    world.Step(0.1);
    EXPECT_TRUE(Input::GetKeyDown("R"));
    EXPECT_TRUE(Input::GetKeyDown("Alpha1"));
    EXPECT_TRUE(Input::GetKey("LeftShift"));
    Key(SDL_KEYUP, SDLK_r);
    Key(SDL_KEYDOWN, SDLK_r, 1);  // auto-repeat arriving late must not press the key again
    world.Step(0.1);
    EXPECT_TRUE(Input::GetKeyUp("R"));
    EXPECT_FALSE(Input::GetKey("R"));
    // One more frame, in case the late repeat was queued and would press R again now.
    world.Step(0.1);
    EXPECT_FALSE(Input::GetKey("R"));
}

// Keys are read by their physical position: on an AZERTY layout the key under the left hand that
// a US keyboard labels W types "z" and is still W to the game; the top row's "&" is still 1.
TEST_F(SdlFeed, KeysByPositionWhateverTheLayout) {
    // Label and position disagree on purpose in the letter rows: the key labelled A sits at Q and
    // must count as Q, so a lookup by label would fail there.
    const struct {
        SDL_Keycode label;
        SDL_Scancode at;
        const char* engineKey;
    } cases[] = {
        {SDLK_z, SDL_SCANCODE_W, "W"},
        {SDLK_q, SDL_SCANCODE_A, "A"},
        {SDLK_a, SDL_SCANCODE_Q, "Q"},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, "Alpha1"},
        {SDLK_F3, SDL_SCANCODE_F3, "F3"},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, "LeftShift"},
        {SDLK_COMMA, SDL_SCANCODE_M, "M"},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, "Space"},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, "Return"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engineKey);
        Key(SDL_KEYDOWN, c.label, 0, c.at);
        world.Step(0.1);
        EXPECT_TRUE(Input::GetKeyDown(c.engineKey));
        // Released within the same round, so that each GetKeyDown starts from a keyboard with
        // nothing held.
        Key(SDL_KEYUP, c.label, 0, c.at);
        world.Step(0.1);
        EXPECT_FALSE(Input::GetKey(c.engineKey));
    }
}

TEST_F(SdlFeed, MouseIsFlippedToALowerLeftOriginWithUpMotionPositive) {
    Motion(10, 0, 3, 4);  // SDL: y grows downward
    world.Step(0.1);
    // The top row, y = 0, becomes 480 - 1 - 0 = 479, the highest row when counting from below.
    EXPECT_EQ(Input::MousePosition(), Vector2(10.0f, kHeight - 1.0f));
    // Motion is scaled by 0.1 per pixel: 3 gives 0.3, and 4 downward gives -0.4 as up is positive.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.3f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.4f);

    // No motion event goes before this press, so the new position can come from the button event
    // alone; y = 479 turns into 0.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, kHeight - 1);
    world.Step(0.1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::MousePosition(), Vector2(20.0f, 0.0f))
        << "the press moves the pointer to where it happened";

    // Mouse events that SDL makes up from touches would press the UI twice.
    Motion(300, 300, 50, 50, SDL_TOUCH_MOUSEID);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 300, SDL_TOUCH_MOUSEID);
    world.Step(0.1);
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Had the made-up motion of 50 pixels been counted, the axis would not be zero.
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(SdlFeed, FingersGetSmallIdsReusedAfterLiftAndFocusLossCancelsThem) {
    // The first id needs more than 32 bits, so it cannot be passed through as a small finger id
    // and has to be mapped to one.
    const SDL_FingerID first = 0x7fff'0000'1234, second = 99;
    Finger(SDL_FINGERDOWN, first, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, second, 0.0f, 1.0f);
    world.Step(0.1);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    // Half of 639 is 319.5. The y of 0.25 from the top is 0.75 from the bottom, 0.75 * 479 =
    // 359.25.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 0.5f * (kWidth - 1));
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 0.75f * (kHeight - 1));
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(0.0f, 0.0f));
    EXPECT_TRUE(Input::TouchSupported());

    Finger(SDL_FINGERUP, first, 0.5f, 0.25f);
    // The lift gets a frame of its own before the next finger comes down; after it id 0 is free.
    world.Step(0.1);
    Finger(SDL_FINGERDOWN, 12345, 0.1f, 0.1f);  // a new finger takes the freed id 0
    world.Step(0.1);
    ASSERT_EQ(Input::TouchCount(), 2);
    // The index is not the finger id: the finger with id 1 stayed down and is now first, so the
    // new one with id 0 comes second.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // W has to be down for a frame before the focus goes, so that its release shows as GetKeyUp in
    // the frame after.
    Key(SDL_KEYDOWN, SDLK_w);
    world.Step(0.1);
    FeedSdlEvent(&focus);
    world.Step(0.1);
    EXPECT_TRUE(Input::GetKeyUp("W"));
    for (int i = 0; i < Input::TouchCount(); ++i) EXPECT_EQ(Input::GetTouch(i).phase, TouchPhase::Canceled);
}

}  // namespace

// Labels come from the layout in force; SDL's dummy driver has the US one, as a headless run has.
TEST_F(SdlFeed, KeyLabelsNameThePositionsKey) {
    // These are texts to show a player, not engine key names: Alpha1 reads as 1 and Comma as the
    // sign itself. Mouse1 is the right button, as in the mouse test, and None gives an empty text.
    const std::pair<KeyCode, const char*> cases[] = {
        {KeyCode::W, "W"},         {KeyCode::Alpha1, "1"},           {KeyCode::LeftShift, "Left Shift"},
        {KeyCode::Space, "Space"}, {KeyCode::Escape, "Escape"},      {KeyCode::Comma, ","},
        {KeyCode::UpArrow, "Up"},  {KeyCode::Mouse1, "Right Mouse"}, {KeyCode::Keypad5, "Keypad 5"},
        {KeyCode::None, ""},
    };
    for (const auto& [key, label] : cases) EXPECT_EQ(KeyLabel(key), label) << KeyName(key);
}
