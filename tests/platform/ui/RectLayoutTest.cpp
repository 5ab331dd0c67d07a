// Rectangle placement: anchors, pivot, anchored position and size inside the parent, canvas
// scaling, and screen points converted into local coordinates from the pivot.
#include <cmath>

#include "tests/platform/ui/UiTestSupport.h"

namespace UiTest {
namespace {

// Checks where UI rectangles land, by building small canvases through the fixture, writing layout
// fields and comparing the computed rectangles with figures worked out by hand. Most tests run a
// table of cases over one set of nodes, changing fields, resolution or insets between reads, so
// they also show that placement follows the current values. Rectangles are given by their
// lower-left corner with y pointing up, in screen pixels. Anchors, offsets and sizes are in UI
// units, which equal pixels until a canvas scaler or a node scale steps in.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

// The size is the anchor span plus sizeDelta, and the pivot sits at the matching fraction of that
// span plus anchoredPosition. For "stretch with margins" the span is the whole 400x200 panel, so
// the size is 360x180; the centre pivot lands on (300, 150) and the lower-left corner on (300 -
// 180, 150 - 90) = (120, 60).
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // screen pixels inside the 400x200 panel at (100, 50)
};

using RectLayout = UiFixture;

// In the top bar case the pivot height is the panel's top, 250, less 10; with the pivot at the
// bar's top and a height of 30, the bottom is 210. Its width is 400 - 20 = 380 around x 300, which
// gives the left edge 110.
TEST_F(RectLayout, AnchorsPivotAndSizeInTheParentRectangle) {
    const LayoutCase cases[] = {
        {"centre point anchors",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {250, 125, 100, 50}},
        {"centre anchors, pivot lower left",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {100, 50},
         {300, 150, 100, 50}},
        {"lower-left corner with offset", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {110, 70, 100, 50}},
        {"upper-right corner, pivot upper right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {390, 180, 100, 50}},
        {"lower-right pivot moves left of the anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {1, 0},
         {0, 0},
         {60, 40},
         {240, 150, 60, 40}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 400, 200}},
        {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {120, 60, 360, 180}},
        {"stretch, pivot offsets from the anchors' corner",
         {0, 0},
         {1, 1},
         {0, 0},
         {5, 5},
         {-10, -10},
         {105, 55, 390, 190}},
        {"top bar: horizontal stretch, pivot at top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -10},
         {-20, 30},
         {110, 210, 380, 30}},
        {"partial anchors", {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40}, {200, 130, 200, 40}},
    };
    Canvas* canvas = MakeCanvas("Canvas");
    // Panel: 400 x 200 with its lower-left corner at (100, 50) on the 1280 x 720 screen.
    RectTransform* panel = MakeRect(world, "Panel", &canvas->GetNode(), {0, 0}, {400, 200}, {0, 0});
    // MakeRect starts with centre anchors, so they are moved to the lower-left corner here;
    // together with the zero pivot this makes anchoredPosition the panel's own corner.
    panel->anchorMin = panel->anchorMax = {0, 0};
    panel->anchoredPosition = {100, 50};
    RectTransform* child = MakeRect(world, "Child", &panel->GetNode(), {0, 0}, {0, 0});
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One child serves all cases, so every layout field is written each time; a field left out
        // would carry over from the case before.
        child->anchorMin = c.anchorMin;
        child->anchorMax = c.anchorMax;
        child->pivot = c.pivot;
        child->anchoredPosition = c.anchoredPosition;
        child->sizeDelta = c.sizeDelta;
        ExpectRect(child->GetWorldRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        // The local rectangle is measured from the pivot.
        const Rect local = child->GetRect();
        // With the pivot at (1, 0) and a width of 60, the local rectangle starts at x = -60. World
        // and local sizes can be compared directly because nothing here is scaled.
        EXPECT_NEAR(local.x, -c.pivot.x * c.expected.width, 1e-3f);
        EXPECT_NEAR(local.y, -c.pivot.y * c.expected.height, 1e-3f);
    }
}

TEST_F(RectLayout, NodesWithoutRectTransformPassTheirParentsRectangleOnAndScaleApplies) {
    Canvas* canvas = MakeCanvas("Canvas");
    Node* group = world.CreateNode("Group", &canvas->GetNode());  // no RectTransform: fills the canvas
    RectTransform* r = MakeRect(world, "Box", group, {0, 0}, {100, 100}, {0, 0});
    r->anchorMin = r->anchorMax = {1, 1};
    // The box's lower-left pivot sits on the canvas's upper-right corner, so the whole box lies
    // off screen. Placement is not clamped to the canvas.
    ExpectRect(r->GetWorldRect(), 1280, 720, 100, 100);

    // A scaled parent scales its children about its pivot.
    RectTransform* scaled = MakeRect(world, "Scaled", &canvas->GetNode(), {0, 0}, {100, 100});
    // The pivot is the centre, (640, 360), so the 100 unit square grows evenly to 200 pixels and
    // spans 540 to 740 across.
    scaled->GetNode().SetLocalScale({2, 2, 1});
    RectTransform* inner = MakeRect(world, "Inner", &scaled->GetNode(), {10, 0}, {20, 20});
    ExpectRect(scaled->GetWorldRect(), 540, 260, 200, 200);
    // Both the offset and the size of the child are doubled: its centre moves 20 pixels right of
    // 640, and half of its 40 pixel width is taken off again.
    ExpectRect(inner->GetWorldRect(), 640 + 20 - 20, 360 - 20, 40, 40);
}

TEST_F(RectLayout, OutsideAnEnabledCanvasThereIsNoPlacement) {
    Node* loose = world.CreateNode("Loose");
    auto* r = loose->AddComponent<RectTransform>();
    EXPECT_FALSE(r->GetPlacement().valid);
    // The odd starting value makes a write visible: a failed conversion must leave the output
    // argument as it was.
    Vector2 local{7, 7};
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, {1, 1}, local));
    EXPECT_EQ(local, Vector2(7, 7));

    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* inside = MakeRect(world, "Inside", &canvas->GetNode(), {0, 0}, {10, 10});
    EXPECT_TRUE(inside->GetPlacement().valid);
    // Validity follows the canvas's present state, so a rectangle that was placed a moment ago
    // loses its placement when the canvas is switched off.
    canvas->SetEnabled(false);
    EXPECT_FALSE(inside->GetPlacement().valid);
}

// The factor blends the width and height ratios by their logarithms, with match 0 taking the width
// and 1 the height. At 1920x720 the ratios are 1.5 and 1, so halfway gives the square root of 1.5,
// about 1.225, and not the plain average 1.25.
struct ScalerCase {
    const char* name;
    int width, height;
    float match;
    float expected;
};

TEST_F(RectLayout, CanvasScalerMatchesWidthOrHeightOfTheReferenceResolution) {
    const ScalerCase cases[] = {
        {"reference size", 1280, 720, 0.5f, 1.0f},
        {"double size", 2560, 1440, 0.3f, 2.0f},
        {"wide screen, match width", 1920, 720, 0.0f, 1.5f},
        {"wide screen, match height", 1920, 720, 1.0f, 1.0f},
        {"wide screen, halfway (log blend)", 1920, 720, 0.5f, std::sqrt(1.5f)},
        {"small phone, match height", 854, 480, 1.0f, 480.0f / 720.0f},
    };
    Canvas* canvas = MakeCanvas("Canvas");
    // The scaler keeps its default mode and reference resolution; the expected factors hold only
    // for a 1280x720 reference.
    auto* scaler = canvas->GetNode().AddComponent<CanvasScaler>();
    // A 100x100 box in the upper-right corner keeps its place and grows with the factor.
    RectTransform* corner = MakeRect(world, "Corner", &canvas->GetNode(), {0, 0}, {100, 100}, {1, 1});
    corner->anchorMin = corner->anchorMax = {1, 1};
    for (const ScalerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::SetResolution(c.width, c.height, false);
        scaler->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-4f);
        const float side = 100 * c.expected;
        // The pivot is the box's upper-right corner, pinned to that corner of the screen, so the
        // lower-left corner is the screen size less one scaled side. At double size that is 2560 -
        // 200 and 1440 - 200.
        ExpectRect(corner->GetWorldRect(), static_cast<float>(c.width) - side,
                   static_cast<float>(c.height) - side, side, side);
        // The canvas's own rectangle is the screen in UI units.
        EXPECT_NEAR(canvas->GetNode().GetComponent<RectTransform>()->GetSize().x,
                    static_cast<float>(c.width) / c.expected, 1e-2f);
    }
    // In this mode the factor is the given number alone; the 854x480 screen and the match value
    // left by the last case play no part.
    scaler->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 3.0f;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 3.0f);
}

TEST_F(RectLayout, ScreenPointToLocalPointIsMeasuredFromThePivotInUiUnits) {
    // A 200x200 stick background with its pivot at its lower-right corner, centred on screen,
    // on a canvas scaled by 2 (2560 x 1440): screen pixels are twice the local units.
    Screen::SetResolution(2560, 1440, false);
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->GetNode().AddComponent<CanvasScaler>();
    RectTransform* stick = MakeRect(world, "Stick", &canvas->GetNode(), {100, -100}, {200, 200}, {1, 0});
    // The pivot is 100 units right of and below the centre, which is 200 pixels at factor 2, so it
    // lies at (1480, 520). The 400 pixel square extends left and up from there.
    ExpectRect(stick->GetWorldRect(), 1080, 520, 400, 400);
    struct {
        Vector2 screen;
        Vector2 local;
        bool inside;
    } points[] = {
        {{1480, 520}, {0, 0}, false},      // the pivot itself (the right edge is outside)
        {{1280, 720}, {-100, 100}, true},  // the centre
        {{1080, 520}, {-200, 0}, true},    // lower-left corner
        {{1580, 920}, {50, 200}, false},   // outside: still converted
    };
    for (const auto& p : points) {
        Vector2 local;
        // Conversion succeeds for points outside the rectangle too; its result says that the
        // rectangle has a placement, not that it was hit. For (1580, 920) the pixel distance (100,
        // 400) from the pivot halves to (50, 200).
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*stick, p.screen, local));
        EXPECT_NEAR(local.x, p.local.x, 1e-3f);
        EXPECT_NEAR(local.y, p.local.y, 1e-3f);
        // Containment includes the left and bottom edges but not the right one, which is why the
        // lower-left corner counts as inside and the pivot does not.
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(*stick, p.screen), p.inside);
    }
}

TEST_F(RectLayout, CanvasesKeepToTheSafeAreaAndScreenAnchoredRectsReachTheEdges) {
    // The left inset comes first, the right one third and the bottom one last. In the last case
    // 600 + 200 exceeds the 640 allowed, so both shrink by 0.8 to 480 and 160, leaving a width of
    // 640.
    struct Case {
        const char* name;
        Screen::Insets insets;
        Rect safe;  // screen pixels of the 1280x720 screen
    };
    const Case cases[] = {
        {"no insets", {}, {0, 0, 1280, 720}},
        {"notch on the left", {100, 0, 0, 0}, {100, 0, 1180, 720}},
        {"notch right, bar below", {0, 0, 80, 40}, {0, 40, 1200, 680}},
        {"negative insets count as none", {-50, -1, 0, 0}, {0, 0, 1280, 720}},
        // More than half the screen asked for: both sides shrink in proportion to half.
        {"insets past half the screen", {600, 0, 200, 0}, {480, 0, 640, 720}},
    };
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->GetNode().AddComponent<CanvasScaler>();  // 1280x720 reference: factor 1
    RectTransform* corner = MakeRect(world, "Corner", &canvas->GetNode(), {0, 0}, {100, 100});
    corner->anchorMin = corner->anchorMax = corner->pivot = {1, 1};
    RectTransform* panel = MakeRect(world, "Panel", &canvas->GetNode(), {0, 0}, {200, 100});
    RectTransform* shade = MakeRect(world, "Shade", &panel->GetNode(), {0, 0}, {0, 0});
    shade->anchorMin = {0, 0};
    shade->anchorMax = {1, 1};
    // With this flag the anchors refer to the whole screen. Without it the stretched shade would
    // be only as large as its 200x100 parent.
    shade->anchorToScreen = true;
    // A mark on the screen's centre whatever the safe area (the crosshair).
    RectTransform* mark = MakeRect(world, "Mark", &panel->GetNode(), {0, 0}, {40, 40});
    // The panel follows the safe area's centre, which the left notch moves to x = 690; the flag
    // keeps the mark at 640.
    mark->anchorToScreen = true;
    // An ordinary child without the flag: it is laid out in its parent's rectangle, so it reaches
    // the screen's corner through the shade.
    RectTransform* onShade = MakeRect(world, "OnShade", &shade->GetNode(), {0, 0}, {50, 50});
    onShade->anchorMin = onShade->anchorMax = onShade->pivot = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::SetSafeAreaInsets(c.insets);
        ExpectRect(canvas->GetNode().GetComponent<RectTransform>()->GetWorldRect(), c.safe.x, c.safe.y,
                   c.safe.width, c.safe.height);
        ExpectRect(corner->GetWorldRect(), c.safe.XMax() - 100, c.safe.YMax() - 100, 100, 100);
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f) << "the scale follows the whole screen";
        ExpectRect(shade->GetWorldRect(), 0, 0, 1280, 720);
        ExpectRect(onShade->GetWorldRect(), 0, 0, 50, 50);
        ExpectRect(mark->GetWorldRect(), 620, 340, 40, 40);
    }
    // The insets are set through a static call and the fixture's teardown sets only the
    // resolution, so they are cleared here before other tests run.
    Screen::SetSafeAreaInsets({});
}

TEST_F(RectLayout, SetSizeAccountsForStretchedAnchors) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* bar = MakeRect(world, "Bar", &canvas->GetNode(), {0, 0}, {0, 0});
    bar->anchorMin = {0, 0.5f};
    bar->anchorMax = {1, 0.5f};
    // The bar stretches across the 1280 wide canvas, so a width of 1000 needs a sizeDelta of 1000
    // - 1280 = -280. Vertically the anchors coincide, and sizeDelta is the height itself.
    bar->SetSize({1000, 30});
    EXPECT_EQ(bar->sizeDelta, Vector2(-280, 30));
    EXPECT_EQ(bar->GetSize(), Vector2(1000, 30));
}

}  // namespace
}  // namespace UiTest
