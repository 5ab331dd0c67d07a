// Menus with a game pad: selection moves among the widgets on screen, A presses, B goes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/render/Cursor.h"
#include "platform/ui/Button.h"
#include "platform/ui/PadNavigation.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiDrawList.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace UiTest {
namespace {

// Drives menu navigation with synthetic pad input and checks which widget is selected, pressed or
// changed. The fixture builds a world with input, UI and navigation services and one canvas of
// widgets at known places, so each direction has a predictable neighbour. Tests inject pad events,
// step the world so the services handle them, then read the selection, the click log and the
// widget values. The cursor lock state lives outside the world, so the fixture sets it before a
// test and puts it back afterwards.
class PadMenus : public ::testing::Test {
protected:
    PadMenus() {
        RegisterUiTypes();
        Screen::SetResolution(1280, 720, false);
        world.AddService(std::make_unique<InputService>());
        world.AddService(std::make_unique<UiService>());
        world.AddService(std::make_unique<PadNavigation>());
        input = world.GetService<InputService>();
        nav = world.GetService<PadNavigation>();
        Cursor::SetLockState(CursorLockMode::None);
        canvas = world.CreateNode("Canvas");
        canvas->AddComponent<Canvas>();
        //           Top
        //   Left    Mid    Right        Back (upper right)
        //          Volume (slider)
        //   Hidden (under a cover)
        for (const auto& [name, at] : std::vector<std::pair<std::string, Vector2>>{{"Top", {0, 200}},
                                                                                   {"Left", {-300, 0}},
                                                                                   {"Mid", {0, 0}},
                                                                                   {"Right", {300, 0}},
                                                                                   {"BackButton", {500, 300}},
                                                                                   {"Hidden", {-500, -300}}})
            AddButton(name, at);
        // The cover has the same centre as "Hidden" but measures 200x100 against 120x60, and it is
        // created later, so it hides the whole button.
        RectTransform* cover = MakeRect(world, "Cover", canvas, {-500, -300}, {200, 100});
        cover->GetNode().AddComponent<Image>();
        RectTransform* s = MakeRect(world, "Volume", canvas, {0, -200}, {200, 40});
        s->GetNode().AddComponent<Image>();
        volume = s->GetNode().AddComponent<Slider>();
        volume->SetMaxValue(10.0f);
        volume->SetWholeNumbers(true);
        // The maximum is set to 10 first, so 5 lies inside the range and leaves room for a step to
        // the right. One DPadRight in the first test takes it to 6.
        volume->SetValue(5.0f);
        RectTransform* t = MakeRect(world, "Mute", canvas, {300, -200}, {60, 60});
        t->GetNode().AddComponent<Image>();
        mute = t->GetNode().AddComponent<Toggle>();
        mute->SetIsOnWithoutNotify(false);
    }
    ~PadMenus() override { Cursor::SetLockState(CursorLockMode::None); }

    void AddButton(const std::string& name, Vector2 at) {
        RectTransform* r = MakeRect(world, name, canvas, at, {120, 60});
        r->GetNode().AddComponent<Image>();
        // The name is captured by value because the parameter refers to an element of the
        // constructor's temporary list, which is gone before any click. Clicks are appended, so
        // the log keeps their order and any repeats.
        r->GetNode().AddComponent<Button>()->AddOnClickListener([this, name] { clicks.push_back(name); });
    }
    // Press and release go into separate frames, so the navigation sees a held button before it
    // sees the release. A test that needs the two halves apart injects them itself.
    void Tap(PadButton button) {
        input->Inject(InputEvent::PadDown(button));
        world.Step(1.0 / 60.0);
        input->Inject(InputEvent::PadUp(button));
        world.Step(1.0 / 60.0);
    }
    // A dash stands for no selection, so a test can compare text without checking for null.
    std::string Selected() const { return nav->Selected() ? nav->Selected()->NodePtr()->Name() : "-"; }

    // The world owns the services and nodes; the raw pointers below are only valid while it lives.
    World world;
    InputService* input = nullptr;
    PadNavigation* nav = nullptr;
    Node* canvas = nullptr;
    Slider* volume = nullptr;
    Toggle* mute = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(PadMenus, DPadMovesTheSelectionAPressesBGoesBack) {
    struct Step {
        PadButton button;
        const char* selected;
    };
    // The rows form one walk: each starts from the selection the row before left behind, so
    // inserting or reordering a row changes what the later ones should expect.
    const Step steps[] = {
        {PadButton::DPadDown, "BackButton"},  // the first move takes the widget highest on screen
        {PadButton::DPadLeft, "Top"},
        {PadButton::DPadDown, "Mid"},
        {PadButton::DPadLeft, "Left"},
        {PadButton::DPadLeft, "Left"},     // nothing further that way: the selection stays
        {PadButton::DPadDown, "Volume"},   // "Hidden" is covered, so never reachable
        {PadButton::DPadRight, "Volume"},  // a slider takes left and right as its value
        {PadButton::DPadDown, "Volume"},
        {PadButton::DPadUp, "Mid"},
        {PadButton::A, "Mid"},
        {PadButton::B, "Mid"},
    };
    world.Step(1.0 / 60.0);
    for (const Step& s : steps) {
        Tap(s.button);
        EXPECT_EQ(Selected(), s.selected) << PadButtonName(s.button);
    }
    // Only the single DPadRight changed the value, from 5 to 6. The DPadDown after it left both
    // the value and the selection alone.
    EXPECT_EQ(volume->Value(), 6.0f);
    // A clicked the selected "Mid", while B clicked "BackButton" without moving the selection
    // there.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Mid", "BackButton"}));
    EXPECT_TRUE(nav->Selected()->IsSelected());
    EXPECT_EQ(nav->Selected()->CurrentTint(), nav->Selected()->selectedColor);
    const auto& quads = UiDrawList::Current().quads;
    // The frame is drawn as four untextured quads in the frame colour, so a second frame or a
    // missing side would change the count.
    EXPECT_EQ(
        std::count_if(quads.begin(), quads.end(),
                      [](const UiQuad& q) { return q.color == PadNavigation::kFrameColor && !q.texture; }),
        4)
        << "a frame round the selection";

    // Selecting directly skips the walk to the toggle. It starts off, so one press of A must turn
    // it on.
    nav->Select(mute);
    Tap(PadButton::A);
    EXPECT_TRUE(mute->IsOn());
}

TEST_F(PadMenus, TheLeftStickMovesOncePerPushAndRepeatsWhenHeld) {
    world.Step(1.0 / 60.0);
    nav->Select(world.FindNode("Left")->GetComponent<Button>());
    input->Inject(InputEvent::PadAxisAt(PadAxis::LeftX, 0.9f));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(Selected(), "Mid");
    // Falling from 0.9 to 0.4 neither ends the push nor starts a new one, so the selection stays
    // on "Mid".
    input->Inject(InputEvent::PadAxisAt(PadAxis::LeftX, 0.4f));  // still past the release mark
    world.Step(1.0 / 60.0);
    EXPECT_EQ(Selected(), "Mid");
    // With the two frames already stepped, the stick has been held for 32 frames, about 0.53
    // seconds, when the selection is read.
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60.0);  // held half a second: one repeat
    EXPECT_EQ(Selected(), "Right");
    // Centring the stick for a frame ends the first push, so the move to -0.6 counts as a new one
    // and goes from "Right" back to "Mid".
    input->Inject(InputEvent::PadAxisAt(PadAxis::LeftX, 0.0f));
    world.Step(1.0 / 60.0);
    input->Inject(InputEvent::PadAxisAt(PadAxis::LeftX, -0.6f));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(Selected(), "Mid");
}

// In play the cursor is locked and A is the jump; a screen capturing the next button suspends the
// navigation. Neither presses anything, nor does the later release of a press made then.
TEST_F(PadMenus, NothingHappensWhileLockedOrSuspendedNorOnTheReleaseOfSuchAPress) {
    world.Step(1.0 / 60.0);
    Button* mid = world.FindNode("Mid")->GetComponent<Button>();
    nav->Select(mid);
    Cursor::SetLockState(CursorLockMode::Locked);
    Tap(PadButton::A);
    Tap(PadButton::DPadLeft);
    // Locking the cursor also drops the selection, which is why "Mid" has to be selected again
    // below.
    EXPECT_EQ(Selected(), "-");
    input->Inject(InputEvent::PadDown(PadButton::A));  // held from play into the pause panel
    world.Step(1.0 / 60.0);
    Cursor::SetLockState(CursorLockMode::None);
    // With "Mid" selected before the release, a click would show up in the log if the release
    // alone were enough to press it.
    nav->Select(mid);
    input->Inject(InputEvent::PadUp(PadButton::A));
    world.Step(1.0 / 60.0);

    nav->SetSuspended(true);
    Tap(PadButton::DPadLeft);
    input->Inject(InputEvent::PadDown(PadButton::A));  // the button a screen captured
    world.Step(1.0 / 60.0);
    nav->SetSuspended(false);
    input->Inject(InputEvent::PadUp(PadButton::A));
    world.Step(1.0 / 60.0);
    // Suspending keeps the selection, unlike locking, and the DPadLeft sent meanwhile did not move
    // it to "Left".
    EXPECT_EQ(Selected(), "Mid");
    EXPECT_TRUE(clicks.empty());
    // A complete tap afterwards still clicks once, so the empty log above comes from the ignored
    // presses and not from navigation that stopped working.
    Tap(PadButton::A);
    EXPECT_EQ(clicks, std::vector<std::string>{"Mid"});
}

}  // namespace
}  // namespace UiTest
