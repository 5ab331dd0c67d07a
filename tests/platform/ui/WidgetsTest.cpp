// The widgets: text quads from the font atlas, drawing order and hiding, slider drags and
// values, toggles, buttons and their content calls, and the designer types content names.
#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace UiTest {
namespace {

using Widgets = UiFixture;

// Drives the widgets as a player and content would, then checks what they draw, store and call.
// Drawing is checked by building a fresh draw list and reading its quads, for text down to the
// atlas pixels. Input goes through the service's pointer calls, and its effects show in widget
// values, code listeners and a target component that counts calls made by method name. Rejected
// values and broken bindings are checked through a log capture, which is created just before the
// step whose errors are counted.
std::vector<UiQuad> Draw(UiService& ui) {
    UiDrawList list;
    ui.BuildDrawList(list);
    return list.quads;
}

// Reads the nearest texel. v grows upwards while pixel rows are counted from the top, hence 1 - v.
// The clamp matters at the far edges: u = 1 would otherwise give a column equal to the width, one
// past the last.
float AlphaAt(const Texture& t, Vector2 uv) {
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(t.Width())), 0, t.Width() - 1);
    const int y =
        std::clamp(static_cast<int>((1.0f - uv.y) * static_cast<float>(t.Height())), 0, t.Height() - 1);
    return t.GetPixel(x, y).a;
}

// Steps of half a texel make sure no column or row in the range is skipped. The upper bounds are
// excluded, and an empty range gives 0, which the callers' ink check then rejects.
float MaxAlpha(const Texture& t, Vector2 uvMin, Vector2 uvMax) {
    float best = 0.0f;
    for (float v = uvMin.y; v < uvMax.y; v += 0.5f / static_cast<float>(t.Height()))
        for (float u = uvMin.x; u < uvMax.x; u += 0.5f / static_cast<float>(t.Width()))
            best = std::fmax(best, AlphaAt(t, {u, v}));
    return best;
}

TEST_F(Widgets, TextBecomesOneAtlasQuadPerVisibleGlyphInsideItsRectangle) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* r = MakeRect(world, "Label", &canvas->GetNode(), {0, 0}, {400, 100});
    auto* text = r->GetNode().AddComponent<Text>();
    text->text = "Hi A";
    text->fontSize = 20;
    text->color = Color(1, 0.5f, 0, 1);
    const Rect box = r->GetWorldRect();  // (440, 310) .. (840, 410)

    std::vector<UiQuad> quads = Draw(*ui);
    ASSERT_EQ(quads.size(), 3u);  // the space draws nothing
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const UiQuad& q = quads[i];
        ASSERT_TRUE(q.texture);
        // All glyphs share one texture, so a run of text does not switch textures between its
        // letters.
        EXPECT_EQ(q.texture, quads[0].texture);
        EXPECT_EQ(q.color, text->color);
        // Only the left and top edges are compared with the box, the two sides an upper-left
        // aligned text starts from.
        EXPECT_GE(q.min.x, box.XMin());
        EXPECT_LE(q.max.y, box.YMax());
        EXPECT_GT(q.max.x, q.min.x);
        EXPECT_GT(q.max.y, q.min.y);
        // Left edges must rise strictly, so the quads come in reading order and no two letters
        // start at the same place.
        if (i > 0) {
            EXPECT_GT(q.min.x, quads[i - 1].min.x);
        }
        EXPECT_GT(MaxAlpha(*q.texture, q.uvMin, q.uvMax), 0.9f) << "glyph " << i << " has no ink";
    }
    // The right way up: the A's apex (top middle) is ink, between its feet (bottom middle) is not.
    const UiQuad& a = quads[2];
    const float midU = (a.uvMin.x + a.uvMax.x) * 0.5f;
    // Sampled at 92 percent of the glyph's height, and near its foot just below. A glyph stored
    // upside down would swap the two readings and fail both checks.
    EXPECT_GT(AlphaAt(*a.texture, {midU, a.uvMin.y + (a.uvMax.y - a.uvMin.y) * 0.92f}), 0.5f);
    EXPECT_LT(AlphaAt(*a.texture, {midU, a.uvMin.y + (a.uvMax.y - a.uvMin.y) * 0.05f}), 0.1f);
    // Upper-left: the capital H is about 0.73 em tall, its top just under the box top.
    EXPECT_NEAR(quads[0].max.y - quads[0].min.y, 0.73f * 20, 2.0f);
    EXPECT_NEAR(quads[0].min.x, box.XMin() + 2, 2.0f);
    EXPECT_GT(quads[0].max.y, box.YMax() - 8);

    // Centred in both directions, the run sits around the box centre.
    text->alignment = TextAnchor::MiddleCenter;
    // The assignment replaces the quads, so the reference to the A taken above must not be used
    // from here on.
    quads = Draw(*ui);
    ASSERT_EQ(quads.size(), 3u);
    // The run's middle lies between the first glyph's left edge and the last one's right edge; the
    // tolerance leaves room for the blank margins around the letters.
    EXPECT_NEAR((quads.front().min.x + quads.back().max.x) * 0.5f, box.Center().x, 3.0f);
    EXPECT_NEAR((quads.front().min.y + quads.front().max.y) * 0.5f, box.Center().y, 4.0f);

    // Wrapping: a narrow box puts the second word on a lower line.
    text->alignment = TextAnchor::UpperLeft;
    text->text = "Level 12";
    r->sizeDelta = {70, 100};
    quads = Draw(*ui);
    // Five letters and two digits; the space adds no quad, so index 5 is the digit 1, the first
    // glyph of the second word.
    ASSERT_EQ(quads.size(), 7u);
    // The digit's top must lie below the bottom of the L, so the lines do not overlap; the check
    // after it shows that the new line starts at the left edge again.
    EXPECT_LT(quads[5].max.y, quads[0].min.y);
    EXPECT_NEAR(quads[5].min.x, quads[0].min.x, 3.0f);

    // Scaled canvas: glyphs are rasterised at the scaled size, twice as tall.
    Screen::SetResolution(2560, 1440, false);
    // With the default reference resolution the factor becomes 2, so font size 20 is drawn at 40
    // pixels and the H grows from about 14.6 to 29.2 pixels.
    canvas->GetNode().AddComponent<CanvasScaler>();
    text->text = "H";
    quads = Draw(*ui);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].max.y - quads[0].min.y, 0.73f * 40, 2.0f);
    EXPECT_GT(text->PreferredWidth(), 0.5f * 20);
}

TEST_F(Widgets, DrawOrderFollowsSortOrderAndTreeOrderAndHiddenNodesDrawNothing) {
    Canvas* top = MakeCanvas("Top", 10);
    Canvas* bottom = MakeCanvas("Bottom", 0);
    // The red value serves as the image's identity in the draw list. All images share one size and
    // the centre of their parent, so only the list order tells which lies on top.
    auto add = [&](Node* parent, const char* name, float red) {
        RectTransform* r = MakeRect(world, name, parent, {0, 0}, {50, 50});
        r->GetNode().AddComponent<Image>()->color = Color(red, 0, 0, 1);
        return &r->GetNode();
    };
    // The canvas that must end up in front is created and filled first, so creation order alone
    // would give the wrong result.
    add(&top->GetNode(), "T", 0.9f);
    Node* parent = add(&bottom->GetNode(), "P", 0.1f);
    add(parent, "Child", 0.2f);
    Node* sibling = add(&bottom->GetNode(), "Sibling", 0.3f);
    // Parent() leads back from the new node to the one it was created under, so this variable
    // holds the sibling itself, and its child 0 is the node that gets the text.
    Node* hiddenText = MakeRect(world, "HiddenText", sibling, {0, 0}, {100, 20})->GetNode().Parent();
    auto* label = hiddenText->GetChild(0)->AddComponent<Text>();
    label->text = "x";
    add(&bottom->GetNode(), "Transparent", 0.4f)->GetComponent<Image>()->color = Color::Clear();

    // Text is reported as -1: its quad has a texture and keeps the default colour with full red,
    // while the images here have smaller red values.
    auto reds = [&] {
        std::vector<float> out;
        for (const UiQuad& q : Draw(*ui)) out.push_back(q.texture && q.color.r == 1 ? -1.0f : q.color.r);
        return out;
    };
    // Back to front: the low-order canvas first; parents under children; the text on top of
    // its sibling image; a fully transparent image emits nothing.
    EXPECT_EQ(reds(), (std::vector<float>{0.1f, 0.2f, 0.3f, -1.0f, 0.9f}));
    // Two ways of hiding with different reach: an inactive node takes its whole subtree along,
    // here the text, while a disabled image drops only its own quad and leaves the child's.
    sibling->SetActive(false);
    parent->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(reds(), (std::vector<float>{0.2f, 0.9f}));
    top->SetEnabled(false);
    EXPECT_EQ(reds(), (std::vector<float>{0.2f}));

    // Render fills the renderer's list, replacing last frame's.
    UiDrawList::Current().quads.resize(40);
    world.Step(1.0 / 60.0);
    // The 40 stale entries are gone, and only the child's quad remains from the hiding steps
    // above.
    EXPECT_EQ(UiDrawList::Current().quads.size(), 1u);
}

// The filled bar is cut to a quarter of 200, so it runs from 640 to 690, and its texture range is
// cut by the same share, so the picture is cropped and not squeezed. For the square sprite the
// height of 20 is the limit: it becomes 20x20, centred in the bar at 640 + 90 = 730.
TEST_F(Widgets, ImageFillAndPreserveAspect) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* r = MakeRect(world, "Bar", &canvas->GetNode(), {0, 0}, {200, 20}, {0, 0});
    auto* image = r->GetNode().AddComponent<Image>();
    image->type = ImageType::FilledHorizontal;
    image->fillAmount = 0.25f;
    std::vector<UiQuad> quads = Draw(*ui);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].min, Vector2(640, 360));
    EXPECT_EQ(quads[0].max, Vector2(690, 380));
    EXPECT_FLOAT_EQ(quads[0].uvMax.x, 0.25f);

    image->type = ImageType::Simple;
    image->preserveAspect = true;
    image->sprite = std::make_shared<Texture>(10, 10);
    quads = Draw(*ui);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].min, Vector2(730, 360));
    EXPECT_EQ(quads[0].max, Vector2(750, 380));
    EXPECT_EQ(quads[0].texture, image->sprite);
}

// A horizontal slider 200 units wide centred on screen (x 540..740), with fill and handle
// inside a track that fills it, in the usual layout.
struct SliderRig {
    // Plain pointers to components that live on the world's nodes; the rig itself releases nothing
    // and is of use only as long as the world.
    Slider* slider;
    RectTransform* fill;
    RectTransform* handle;
};
// The two areas stretch over the root with no margins, so both follow its rectangle exactly. The
// fill has no size of its own: its length comes from the anchors that the slider moves. The handle
// keeps a width of 20 and is carried along by its anchors.
SliderRig MakeSlider(World& world, Node* parent) {
    RectTransform* root = MakeRect(world, "Slider", parent, {0, 0}, {200, 20});
    // Gives the track itself something for pointers to hit, so that a press beside the handle
    // reaches the slider.
    root->GetNode().AddComponent<Image>();
    auto* slider = root->GetNode().AddComponent<Slider>();
    RectTransform* fillArea = MakeRect(world, "FillArea", &root->GetNode(), {0, 0}, {0, 0});
    fillArea->anchorMin = {0, 0};
    fillArea->anchorMax = {1, 1};
    RectTransform* fill = MakeRect(world, "Fill", &fillArea->GetNode(), {0, 0}, {0, 0});
    fill->GetNode().AddComponent<Image>();
    RectTransform* handleArea = MakeRect(world, "HandleArea", &root->GetNode(), {0, 0}, {0, 0});
    handleArea->anchorMin = {0, 0};
    handleArea->anchorMax = {1, 1};
    RectTransform* handle = MakeRect(world, "Handle", &handleArea->GetNode(), {0, 0}, {20, 0});
    handle->GetNode().AddComponent<Image>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    return {slider, fill, handle};
}

TEST_F(Widgets, SliderDragSetsTheValueFromThePointerWithinTheRange) {
    Canvas* canvas = MakeCanvas("Canvas");
    SliderRig rig = MakeSlider(world, &canvas->GetNode());
    Slider& s = *rig.slider;
    s.SetMaxValue(100);
    s.SetWholeNumbers(true);
    RectTransform* targetRect = MakeRect(world, "Target", &canvas->GetNode(), {0, 300}, {10, 10});
    auto* target = targetRect->GetNode().AddComponent<CallTarget>();
    // Registers a call by node and method name, the way content does; the listener below takes the
    // path used by code. Both must hear the same changes.
    s.onValueChanged.push_back({&targetRect->GetNode(), "Hit"});
    std::vector<float> heard;
    s.AddOnValueChangedListener([&](float v) { heard.push_back(v); });

    struct Step {
        Vector2 at;
        float value;
    };
    // Press at a quarter, drag on, past both ends (clamped), and with whole numbers rounded.
    const Step steps[] = {
        {{590, 365}, 25}, {{641.2f, 300}, 51}, {{900, 365}, 100}, {{100, 365}, 0}, {{691, 365}, 76}};
    // The press alone sets the value: (590 - 540) / 200 is a quarter of 100. The handle is still
    // around 540 and 20 wide, so this press lands beside it.
    ui->PointerDown(2, steps[0].at);
    EXPECT_FLOAT_EQ(s.Value(), steps[0].value);
    for (std::size_t i = 1; i < std::size(steps); ++i) {
        // Only the horizontal position counts, and the drag goes on outside the slider: at x =
        // 641.2 and y = 300 the share is 0.506, so 50.6 rounds to 51.
        ui->PointerMove(2, steps[i].at);
        EXPECT_FLOAT_EQ(s.Value(), steps[i].value) << "step " << i;
    }
    ui->PointerUp(2, steps[std::size(steps) - 1].at);
    // Five changes and no more: the release repeats the last position, so it must not send another
    // notification.
    EXPECT_EQ(heard, (std::vector<float>{25, 51, 100, 0, 76}));
    EXPECT_EQ(target->hits, 5);
    // Fill and handle follow the value.
    EXPECT_FLOAT_EQ(rig.fill->anchorMax.x, 0.76f);
    EXPECT_FLOAT_EQ(rig.handle->anchorMin.x, 0.76f);
    EXPECT_NEAR(rig.handle->GetWorldRect().Center().x, 540 + 0.76f * 200, 1e-3f);

    // Grabbing the handle off-centre does not make it jump; moving it keeps the offset.
    const float handleX = rig.handle->GetWorldRect().Center().x;
    ui->PointerDown(2, {handleX + 6, 365});
    // The press is 6 pixels right of the handle's centre, worth 3 units on this track, yet the
    // value must stay at 76.
    EXPECT_FLOAT_EQ(s.Value(), 76);
    ui->PointerMove(2, {handleX + 6 + 20, 365});
    // The 20 pixels moved since the press are a tenth of the track, which adds 10.
    EXPECT_FLOAT_EQ(s.Value(), 86);
    ui->PointerUp(2, {handleX + 26, 365});

    // Not interactable: presses and drags change nothing.
    s.interactable = false;
    // On an active slider this press would give 10 and the drag 80, so an unchanged 86 shows that
    // both were ignored.
    ui->PointerDown(2, {560, 365});
    ui->PointerMove(2, {700, 365});
    ui->PointerUp(2, {700, 365});
    EXPECT_FLOAT_EQ(s.Value(), 86);
}

TEST_F(Widgets, SliderValuesFromCodeAreClampedAndBadValuesReported) {
    Canvas* canvas = MakeCanvas("Canvas");
    Slider& s = *MakeSlider(world, &canvas->GetNode()).slider;
    s.SetMaxValue(100);
    // Whole numbers are not switched on here, so the half survives.
    s.SetValue(45.5f);
    EXPECT_FLOAT_EQ(s.Value(), 45.5f);
    EXPECT_FLOAT_EQ(s.NormalizedValue(), 0.455f);
    s.SetValue(-20);  // a health bar below zero rests at its minimum
    EXPECT_FLOAT_EQ(s.Value(), 0);
    s.SetValue(250);
    EXPECT_FLOAT_EQ(s.Value(), 100);
    // Lowering the maximum pulls the current value down with it, from 100 to 50, without a new
    // SetValue.
    s.SetMaxValue(50);
    EXPECT_FLOAT_EQ(s.Value(), 50);
    LogCapture capture;
    // Clamping by comparison cannot catch a NaN, since comparisons with it are false. The old
    // value is kept, and the single error names the slider by its node path.
    s.SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(s.Value(), 50);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(capture.Contains("Slider 'Canvas/Slider': value is not a number"));
}

TEST_F(Widgets, ButtonsToggleAndTriggersRunTheirCallsOnTheFirstComponentWithTheMethod) {
    Canvas* canvas = MakeCanvas("Canvas");
    Node* targets = world.CreateNode("Targets");
    targets->AddComponent<Image>();  // no such methods: skipped
    auto* first = targets->AddComponent<CallTarget>();
    // A second component with the same methods: its count must stay at zero, because a call stops
    // at the first component that has the method.
    auto* second = targets->AddComponent<CallTarget>();

    RectTransform* b = MakeRect(world, "Play", &canvas->GetNode(), {-300, 0}, {100, 40});
    auto* image = b->GetNode().AddComponent<Image>();
    auto* button = b->GetNode().AddComponent<Button>();
    button->onClick = {{targets, "Hit"}, {targets, "Other"}};
    int listened = 0;
    button->AddOnClickListener([&] { ++listened; });

    ui->PointerDown(kMousePointerId, {340, 360});
    EXPECT_TRUE(button->IsPressed());
    std::vector<UiQuad> quads = Draw(*ui);
    // The press tint is multiplied into the image's colour when drawing; the colour stored in the
    // image is not replaced by it.
    EXPECT_EQ(quads.at(0).color, MultiplyColor(image->color, button->pressedColor));
    ui->PointerUp(kMousePointerId, {340, 360});
    // The calls run on the click, once the pointer is released, and each entry in the list runs
    // once.
    EXPECT_EQ(first->hits, 1);
    EXPECT_EQ(first->others, 1);
    EXPECT_EQ(second->hits, 0);
    EXPECT_EQ(listened, 1);

    button->interactable = false;  // a locked level button: no calls, greyed out
    ui->PointerDown(kMousePointerId, {340, 360});
    ui->PointerUp(kMousePointerId, {340, 360});
    EXPECT_EQ(first->hits, 1);
    EXPECT_EQ(Draw(*ui).at(0).color, MultiplyColor(image->color, button->disabledColor));

    RectTransform* t = MakeRect(world, "AutoShoot", &canvas->GetNode(), {0, 0}, {40, 40});
    t->GetNode().AddComponent<Image>();
    auto* toggle = t->GetNode().AddComponent<Toggle>();
    RectTransform* check = MakeRect(world, "Check", &t->GetNode(), {0, 0}, {20, 20});
    auto* checkmark = check->GetNode().AddComponent<Image>();
    // The check mark covers the toggle's middle, where the pointer is pressed; as it takes no
    // pointers, the press goes to the toggle's own image.
    checkmark->raycastTarget = false;
    toggle->graphic = checkmark;
    toggle->onValueChanged = {{targets, "Other"}};
    std::vector<bool> states;
    toggle->AddOnValueChangedListener([&](bool on) { states.push_back(on); });
    ui->PointerDown(0, {640, 360});
    ui->PointerUp(0, {640, 360});
    // The toggle starts switched on, so the first click turns it off and hides the check mark with
    // it.
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(checkmark->Enabled());
    // Updates the state and the check mark but tells no one, so the listener hears only the two
    // clicks, both of them switching off.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(checkmark->Enabled());
    ui->PointerDown(0, {640, 360});
    ui->PointerUp(0, {640, 360});
    EXPECT_EQ(states, (std::vector<bool>{false, false}));
    // One call from the button and two from the toggle's clicks; the silent change adds none.
    EXPECT_EQ(first->others, 3);

    // Raw pointer events bound by content: a fire button's down and up.
    RectTransform* f = MakeRect(world, "Fire", &canvas->GetNode(), {300, 0}, {80, 80});
    f->GetNode().AddComponent<Image>();
    auto* trigger = f->GetNode().AddComponent<EventTrigger>();
    trigger->onPointerDown = {{targets, "Hit"}};
    trigger->onPointerUp = {{targets, "Other"}};
    ui->PointerDown(5, {940, 360});
    // Unlike a button, the trigger runs its call on the press itself, before any release.
    EXPECT_EQ(first->hits, 2);
    ui->PointerUp(5, {940, 360});
    EXPECT_EQ(first->others, 4);

    // Broken bindings: one error line each, naming the widget and the call; the rest still run.
    LogCapture capture;
    // The valid call is placed last, so it runs only if the two failing ones before it do not end
    // the list.
    trigger->onPointerDown = {{nullptr, "Hit"}, {targets, "Missing"}, {targets, "Hit"}};
    ui->PointerDown(5, {940, 360});
    ui->PointerUp(5, {940, 360});
    EXPECT_EQ(first->hits, 3);
    ASSERT_EQ(capture.Errors().size(), 2u);
    EXPECT_TRUE(capture.Contains("EventTrigger 'Canvas/Fire': the target of call 'Hit' is not set"));
    EXPECT_TRUE(
        capture.Contains("EventTrigger 'Canvas/Fire': no component on 'Targets' has a method 'Missing'"));
}

TEST_F(Widgets, ContentNamesTheWidgetTypesTheirFieldsAndEnums) {
    // Content refers to types and fields by these strings, so renaming one in the registration
    // breaks existing content even though the code still compiles.
    const std::pair<const char*, std::vector<const char*>> types[] = {
        {"RectTransform", {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}},
        {"Canvas", {"sortOrder"}},
        {"CanvasScaler", {"uiScaleMode", "referenceResolution", "matchWidthOrHeight"}},
        {"Image", {"color", "raycastTarget", "sprite", "type", "fillAmount", "preserveAspect"}},
        {"Text", {"color", "raycastTarget", "text", "fontSize", "alignment", "font"}},
        {"Button", {"interactable", "targetGraphic", "onClick"}},
        {"Toggle", {"isOn", "graphic", "onValueChanged"}},
        {"Slider",
         {"minValue", "maxValue", "value", "wholeNumbers", "fillRect", "handleRect", "onValueChanged"}},
        {"EventTrigger", {"onPointerDown", "onPointerUp", "onDrag"}},
    };
    for (const auto& [name, fields] : types) {
        const TypeInfo* type = Registry::Find(name);
        // Has to stop the test, because the pointer is used straight after; a missing field only
        // fails its own check, and the loop goes on.
        ASSERT_NE(type, nullptr) << name;
        EXPECT_TRUE(type->IsComponent()) << name;
        for (const char* field : fields) EXPECT_NE(type->FindField(field), nullptr) << name << "." << field;
    }
    const FieldInfo* calls = Registry::Find("Button")->FindField("onClick");
    // The field descriptions are followed one level at a time, list, then record, then fields, and
    // each kind is asserted before the next pointer is used.
    ASSERT_EQ(calls->kind, FieldKind::List);
    ASSERT_EQ(calls->element->kind, FieldKind::Record);
    EXPECT_NE(calls->element->record->FindField("target"), nullptr);
    EXPECT_NE(calls->element->record->FindField("method"), nullptr);
    int value = -1;
    // The value starts at -1, so the comparison after it shows that the lookup wrote its result.
    EXPECT_TRUE(Registry::Find("Text")->FindField("alignment")->enumInfo->ValueOf("MiddleCenter", value));
    EXPECT_EQ(value, static_cast<int>(TextAnchor::MiddleCenter));

    // Bad designer values are reported once and replaced by safe ones.
    Canvas* canvas = MakeCanvas("Canvas");
    Slider& s = *MakeSlider(world, &canvas->GetNode()).slider;
    RectTransform* l = MakeRect(world, "Label", &canvas->GetNode(), {0, 0}, {10, 10});
    auto* text = l->GetNode().AddComponent<Text>();
    text->fontSize = 0;
    LogCapture capture;
    // The zero font size is replaced by 14 and logged as one error.
    RunDesignerCheck(*text);
    EXPECT_EQ(text->fontSize, 14);
    s.SetValueWithoutNotify(0);
    RunDesignerCheck(s);
    // The slider's settings are valid, so its check adds nothing, and the one error is the text's.
    EXPECT_EQ(capture.Errors().size(), 1u);
}

}  // namespace
}  // namespace UiTest
