// Pointer routing: which widget receives down, drag, up and click, from a table of cases, plus
// drag deltas, two touches at once and the device path through the input service.
#include <functional>

#include "platform/input/Input.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace UiTest {
namespace {

// Widgets on a 1280x720 canvas: A spans x 460..660, B spans x 600..800 (later sibling, on
// top), both y 260..460; A has an image child at 490..510 x 310..330 with no handler.
constexpr Vector2 kOnlyA{540, 400};
// A x of 630 falls in the strip from 600 to 660 that both widgets cover, so the result shows which
// of them is on top.
constexpr Vector2 kOverlap{630, 360};
constexpr Vector2 kOnlyB{750, 360};
constexpr Vector2 kChildOfA{500, 320};
constexpr Vector2 kNothing{100, 100};

// These pointers refer to objects in the world and dangle once the canvas is destroyed, so each
// case works on a newly built scene.
struct Scene {
    Canvas* canvas;
    Recorder* a;
    Recorder* b;
    Node* childOfA;
};

// The kind decides which field counts: the three pointer kinds use the position, and Do uses the
// callback to change the scene between pointer events.
struct Action {
    enum Kind { Down, Move, Up, Do } kind;
    Vector2 at{};
    std::function<void(Scene&)> run{};
};
Action Down(Vector2 p) { return {Action::Down, p}; }
Action Move(Vector2 p) { return {Action::Move, p}; }
Action Up(Vector2 p) { return {Action::Up, p}; }
Action Do(std::function<void(Scene&)> f) { return {Action::Do, {}, std::move(f)}; }

// The setup changes the standard scene before any input, the actions run in order, and the
// expected list must match the log exactly, including its order.
struct RoutingCase {
    const char* name;
    std::function<void(UiFixture&, Scene&)> setup;
    std::vector<Action> actions;
    std::vector<std::string> expected;
};

// The using declarations make these members public here, so a lambda in the case table can reach
// MakeCanvas through a PointerRouting reference.
class PointerRouting : public UiFixture {
public:
    using UiFixture::MakeCanvas;
    using UiFixture::world;

    // Offsets count from the parent's centre. A at -80 is centred on x 640 - 80 = 560 and so spans
    // 460 to 660, and the child lands at 560 - 60 = 500, 360 - 40 = 320. B is created after A,
    // which puts it on top where they overlap.
    Scene Build() {
        Scene s{};
        s.canvas = MakeCanvas("Canvas");
        s.a = MakeWidget("A", &s.canvas->GetNode(), {-80, 0}, {200, 200});
        s.b = MakeWidget("B", &s.canvas->GetNode(), {60, 0}, {200, 200});
        RectTransform* child = MakeRect(world, "ChildOfA", &s.a->GetNode(), {-60, -40}, {20, 20});
        child->GetNode().AddComponent<Image>();
        s.childOfA = &child->GetNode();
        return s;
    }
};

Image* ImageOf(Recorder* r) { return r->GetNode().GetComponent<Image>(); }

TEST_F(PointerRouting, EventsGoToTheTopmostRaycastTargetWidget) {
    const auto none = [](UiFixture&, Scene&) {};
    // A release at a new position first sends the remaining motion as a drag. Down on A and up
    // over B therefore logs down, begin, drag, up, end. The click depends on where the pointer
    // comes up, not on whether it was dragged: a press that wanders off and returns to A still
    // clicks, between up and end.
    const RoutingCase cases[] = {
        {"overlap: the later sibling is on top",
         none,
         {Down(kOverlap), Up(kOverlap)},
         {"B:down", "B:up", "B:click"}},
        {"outside the overlap the lower widget receives",
         none,
         {Down(kOnlyA), Up(kOnlyA)},
         {"A:down", "A:up", "A:click"}},
        {"raycastTarget off on the top one lets the pointer through",
         [](UiFixture&, Scene& s) {
             if (Image* i = ImageOf(s.b)) i->raycastTarget = false;
         },
         {Down(kOverlap), Up(kOverlap)},
         {"A:down", "A:up", "A:click"}},
        {"an inactive top widget neither blocks nor receives",
         [](UiFixture&, Scene& s) { s.b->GetNode().SetActive(false); },
         {Down(kOverlap), Up(kOverlap)},
         {"A:down", "A:up", "A:click"}},
        {"a disabled top image neither blocks nor receives",
         [](UiFixture&, Scene& s) {
             // Only the image is disabled here and B's handler stays on. The next case does the
             // reverse and expects an empty log: the image still takes the hit, and A is a sibling
             // of B, not a parent the event could pass to.
             if (Image* i = ImageOf(s.b)) i->SetEnabled(false);
         },
         {Down(kOverlap), Up(kOverlap)},
         {"A:down", "A:up", "A:click"}},
        {"a top widget whose handler is disabled still blocks",
         [](UiFixture&, Scene& s) { s.b->SetEnabled(false); },
         {Down(kOverlap), Up(kOverlap)},
         {}},
        {"a higher canvas sort order is on top, whatever the scene order",
         [](UiFixture& f, Scene& s) {
             // The cast holds because the loop below passes the running fixture itself. Moving B
             // under a canvas with sort order -1 puts it below A, although it was created later.
             Canvas* low = static_cast<PointerRouting&>(f).MakeCanvas("LowCanvas", -1);
             s.b->GetNode().SetParent(&low->GetNode(), false);
         },
         {Down(kOverlap), Up(kOverlap)},
         {"A:down", "A:up", "A:click"}},
        {"a child without handlers passes the events to its parent",
         none,
         {Down(kChildOfA), Up(kChildOfA)},
         {"A:down", "A:up", "A:click"}},
        {"nothing under the pointer: no events", none, {Down(kNothing), Move(kOnlyA), Up(kOnlyA)}, {}},
        {"no click when the pointer comes up over another widget",
         none,
         {Down(kOnlyA), Up(kOnlyB)},
         {"A:down", "A:begin", "A:drag", "A:up", "A:end"}},
        {"no click when the pointer comes up over nothing",
         none,
         {Down(kOnlyA), Up(kNothing)},
         {"A:down", "A:begin", "A:drag", "A:up", "A:end"}},
        {"drags follow the pressed widget off it and back; the click still counts",
         none,
         {Down(kOnlyA), Move(kNothing), Move(kOnlyB), Move(kOnlyA), Up(kOnlyA)},
         {"A:down", "A:begin", "A:drag", "A:drag", "A:drag", "A:up", "A:click", "A:end"}},
        {"a pointer that does not move sends no drag",
         none,
         {Down(kOnlyA), Move(kOnlyA), Up(kOnlyA)},
         {"A:down", "A:up", "A:click"}},
        {"a widget deactivated while pressed receives nothing more",
         none,
         {Down(kOnlyA), Do([](Scene& s) { s.a->GetNode().SetActive(false); }), Move(kOnlyB), Up(kOnlyB)},
         {"A:down"}},
        {"a widget hidden and shown again while held still gets its up and click",
         none,
         {Down(kOnlyB), Do([](Scene& s) { s.b->GetNode().SetActive(false); }),
          Do([](Scene& s) { s.b->GetNode().SetActive(true); }), Up(kOnlyB)},
         {"B:down", "B:up", "B:click"}},
    };
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = Build();
        c.setup(*this, scene);
        // Clearing after the setup keeps anything logged while the scene was built or changed out
        // of the comparison.
        log.clear();
        for (const Action& a : c.actions) {
            switch (a.kind) {
                case Action::Down:
                    ui->PointerDown(kMousePointerId, a.at);
                    break;
                case Action::Move:
                    ui->PointerMove(kMousePointerId, a.at);
                    break;
                case Action::Up:
                    ui->PointerUp(kMousePointerId, a.at);
                    break;
                case Action::Do:
                    a.run(scene);
                    break;
            }
        }
        EXPECT_EQ(log, c.expected);
        // Each case ends with an up, which must release the pointer even if the press hit nothing
        // or its widget was deactivated. The cases share one pointer id, so a press left over
        // would spill into the next one.
        EXPECT_FALSE(ui->IsPointerDown(kMousePointerId));
        // All cases share one world, so the canvases must go before the next Build, or old widgets
        // would lie under the new ones. "LowCanvas" exists only in the sort order case, hence the
        // null check.
        for (Node* root : std::vector<Node*>{world.FindNode("Canvas"), world.FindNode("LowCanvas")})
            if (root) world.DestroyImmediate(root);
    }
}

TEST_F(PointerRouting, DragDeltasAreTheMotionSinceThePreviousEventAndSumToTheWholeMove) {
    Scene s = Build();
    // This point is on A alone, left of B's edge at 600 and clear of the child, so A owns the
    // whole drag.
    const Vector2 press{520, 360};
    ui->PointerDown(7, press);
    EXPECT_EQ(s.a->last.delta, Vector2(0, 0));
    // The repeated position sends no drag, so five moves give four deltas and the up adds the
    // fifth.
    const Vector2 moves[] = {{525, 362}, {540, 350}, {540, 350}, {600, 300}, {700, 380}};
    for (Vector2 m : moves) ui->PointerMove(7, m);
    ui->PointerUp(7, {705, 381});  // the last stretch arrives as a drag before the up

    const std::vector<Vector2> expected = {{5, 2}, {15, -12}, {60, -50}, {100, 80}, {5, 1}};
    EXPECT_EQ(s.a->dragDeltas, expected);
    Vector2 sum;
    for (Vector2 d : s.a->dragDeltas) sum += d;
    // The deltas add up to (185, 21), which is (705, 381) minus (520, 360). No motion is lost or
    // counted twice.
    EXPECT_EQ(sum, Vector2(705, 381) - press);
    EXPECT_EQ(s.a->last.pointerId, 7);
    EXPECT_EQ(s.a->last.pressPosition, press);
    EXPECT_EQ(s.a->last.position, Vector2(705, 381));
    // The press and drag targets stay with A for the whole gesture, while the current raycast
    // follows the pointer. The two differ here because x 705 is inside B.
    EXPECT_EQ(s.a->last.pointerDrag, &s.a->GetNode());
    EXPECT_EQ(s.a->last.pointerPress, &s.a->GetNode());
    EXPECT_EQ(s.a->last.pointerCurrentRaycast, &s.b->GetNode());  // released over B
    EXPECT_TRUE(s.a->last.dragging);
    EXPECT_TRUE(s.b->dragDeltas.empty());
}

TEST_F(PointerRouting, TwoTouchesOnTwoWidgetsAreRoutedIndependently) {
    Scene s = Build();
    ui->PointerDown(0, kOnlyA);
    ui->PointerDown(1, kOnlyB);
    ui->PointerMove(0, kOnlyA + Vector2(10, 0));
    ui->PointerMove(1, kOnlyB + Vector2(0, 5));
    // The delta is measured from this finger's own last position: from (10, 0) to (12, 3) gives
    // (2, 3), whatever the other finger did in between.
    ui->PointerMove(0, kOnlyA + Vector2(12, 3));
    // The finger comes up where it last moved to, so no extra drag comes before the up.
    ui->PointerUp(1, kOnlyB + Vector2(0, 5));
    // Releasing one finger must leave the other one pressed.
    EXPECT_TRUE(ui->IsPointerDown(0));
    EXPECT_EQ(s.b->last.pointerId, 1);
    ui->PointerUp(0, kOnlyA + Vector2(12, 3));
    EXPECT_EQ(
        log, (std::vector<std::string>{"A:down", "B:down", "A:begin", "A:drag", "B:begin", "B:drag", "A:drag",
                                       "B:up", "B:click", "B:end", "A:up", "A:click", "A:end"}));
    EXPECT_EQ(s.a->dragDeltas, (std::vector<Vector2>{{10, 0}, {2, 3}}));
    EXPECT_EQ(s.b->dragDeltas, (std::vector<Vector2>{{0, 5}}));
    EXPECT_EQ(s.a->last.pointerId, 0);
}

TEST_F(PointerRouting, SampledPointersMissingFromALaterFrameAreReleased) {
    Build();
    using Sample = UiService::PointerSample;
    // The flags act as held, pressed in this frame and released in this frame. A press that goes
    // on is true, true, false, and the following frame is true, false, false.
    ui->ProcessSamples({Sample{4, kOnlyA, true, true, false}});
    ui->ProcessSamples({Sample{4, kOnlyA + Vector2(3, 0), true, false, false}});
    ui->ProcessSamples({});  // the finger vanished (focus lost): released where it was last
    EXPECT_EQ(log, (std::vector<std::string>{"A:down", "A:begin", "A:drag", "A:up", "A:click", "A:end"}));
    log.clear();
    // The pointer is no longer held when this frame is sampled, yet the pressed and released flags
    // still produce a full down, up and click.
    ui->ProcessSamples({Sample{kMousePointerId, kOnlyB, false, true, true}});  // a tap within one frame
    EXPECT_EQ(log, (std::vector<std::string>{"B:down", "B:up", "B:click"}));
}

// The real device path: events injected into the input service reach the widgets in the next
// frame, the mouse as pointer -1 and each finger under its own id.
TEST(PointerRoutingFromDevices, TouchesAndTheMouseArriveThroughTheInputService) {
    RegisterUiTypes();
    Screen::SetResolution(1280, 720, false);
    World world;
    world.AddService(std::make_unique<InputService>());
    world.AddService(std::make_unique<UiService>());
    auto* input = world.GetService<InputService>();
    std::vector<std::string> log;
    Node* canvas = world.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    // Centred on the 1280x720 screen, the pad covers x 440 to 840 and y 160 to 560, so every
    // position used below falls inside it.
    RectTransform* pad = MakeRect(world, "Pad", canvas, {0, 0}, {400, 400});
    pad->GetNode().AddComponent<Image>()->color = Color::Clear();  // invisible touch areas still receive
    auto* rec = pad->GetNode().AddComponent<Recorder>();
    // The recorder writes into this test's own log and puts its name before each event, as in
    // "Pad:down".
    rec->log = &log;
    rec->name = "Pad";

    input->Inject(InputEvent::TouchAt(InputEvent::Type::TouchBegan, 3, {640, 360}));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(rec->last.pointerId, 3);
    input->Inject(InputEvent::TouchAt(InputEvent::Type::TouchMoved, 3, {650, 365}));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(rec->last.delta, Vector2(10, 5));
    // The touch ends where it last moved to, so the log holds a single drag. The extra frame after
    // it would reveal any event sent late or twice.
    input->Inject(InputEvent::TouchAt(InputEvent::Type::TouchEnded, 3, {650, 365}));
    world.Step(1.0 / 60.0);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(log, (std::vector<std::string>{"Pad:down", "Pad:begin", "Pad:drag", "Pad:up", "Pad:click",
                                             "Pad:end"}));

    log.clear();
    // The position goes in ahead of the button, both in one frame, so the press lands at (700,
    // 400) and the jump there is not taken for a drag.
    input->Inject(InputEvent::MousePositionAt({700, 400}));
    input->Inject(InputEvent::MouseDown(0));
    world.Step(1.0 / 60.0);
    input->Inject(InputEvent::MouseUp(0));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(log, (std::vector<std::string>{"Pad:down", "Pad:up", "Pad:click"}));
    EXPECT_EQ(rec->last.pointerId, kMousePointerId);
    input->Inject(InputEvent::MouseDown(1));  // other buttons are not UI pointers
    world.Step(1.0 / 60.0);
    // The count is still the three events of the left click, so the second button added nothing.
    EXPECT_EQ(log.size(), 3u);
}

}  // namespace
}  // namespace UiTest
