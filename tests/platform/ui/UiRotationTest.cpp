// Turned UI rectangles: a node's roll turns its rectangle about its pivot and carries its
// children along; pointers hit the turned outline, not the unturned box; the draw list hands
// the turn to the renderer.
#include <cmath>

#include "platform/core/Quaternion.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace UiTest {
namespace {

using UiRotation = UiFixture;

// Checks that a node's roll reaches hit testing, child placement and the draw list alike. Each
// test puts its pivot or parent on the screen centre, turns nodes with Euler rolls, and compares
// the results with offsets from that centre. The expected points come either from plain figures or
// from a separate rotation helper, so the code under test is not measured against itself. Angles
// are given in degrees, while placements report radians; positive rolls turn counter-clockwise
// with y up.
constexpr Vector2 kCentre{640, 360};

// The standard rotation about the origin: (90, 0) turned by 90 degrees becomes (0, 90), and by 45
// degrees about (63.6, 63.6).
Vector2 Turned(float degrees, Vector2 v) {
    const float r = degrees * Mathf::Deg2Rad;
    return {std::cos(r) * v.x - std::sin(r) * v.y, std::sin(r) * v.x + std::cos(r) * v.y};
}

void ExpectNear(Vector2 got, Vector2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
}

// The bounding box case tells a real outline test from a box test. The turned bar's box reaches
// about 84.9 from the centre on both axes, so (70, -70) is inside it; in the bar's own axes that
// point is about 99 units below the middle line, far beyond the half height of 20.
TEST_F(UiRotation, PointersHitTheTurnedRectangleOnly) {
    struct Case {
        const char* name;
        float roll;     // degrees
        Vector2 pivot;  // of a 200 x 40 bar whose pivot sits at the screen centre
        Vector2 point;  // from the screen centre
        bool hit;
    };
    const Case cases[] = {
        {"unturned: along the bar", 0, {0.5f, 0.5f}, {90, 0}, true},
        {"unturned: above the bar", 0, {0.5f, 0.5f}, {0, 30}, false},
        {"45 degrees: the centre", 45, {0.5f, 0.5f}, {0, 0}, true},
        {"45 degrees: along the turned bar", 45, {0.5f, 0.5f}, Turned(45, {90, 0}), true},
        {"45 degrees: beyond its tip", 45, {0.5f, 0.5f}, Turned(45, {105, 0}), false},
        {"45 degrees: where the unturned bar was", 45, {0.5f, 0.5f}, {80, 0}, false},
        {"45 degrees: a corner of its bounding box", 45, {0.5f, 0.5f}, {70, -70}, false},
        {"90 degrees: the bar stands upright", 90, {0.5f, 0.5f}, {0, 90}, true},
        {"90 degrees: nothing left to the side", 90, {0.5f, 0.5f}, {90, 0}, false},
        {"about its left end, -90: hangs down", -90, {0, 0.5f}, {0, -150}, true},
        {"about its left end, -90: nothing above", -90, {0, 0.5f}, {0, 50}, false},
        {"about its left end, 180: points left", 180, {0, 0.5f}, {-150, 0}, true},
        {"about its left end, 180: nothing right", 180, {0, 0.5f}, {50, 0}, false},
    };
    Canvas* canvas = MakeCanvas("Canvas");
    Recorder* bar = MakeWidget("Bar", &canvas->GetNode(), {0, 0}, {200, 40});
    auto* rect = bar->GetNode().GetComponent<RectTransform>();
    for (const Case& c : cases) {
        // The anchored position stays zero, so a new pivot keeps the turning point on the screen
        // centre and shifts the bar's body instead. With the pivot at the left end the bar covers
        // 0 to 200 along its own axis.
        rect->pivot = c.pivot;
        bar->GetNode().SetLocalRotation(Quaternion::Euler(0, 0, c.roll));
        const Vector2 at = kCentre + c.point;
        // The bar's image is the only one in the world, so a miss finds nothing else that could be
        // taken for a hit.
        EXPECT_EQ(ui->Raycast(at) == &bar->GetNode(), c.hit) << c.name;
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(*rect, at), c.hit) << c.name;
        // The log belongs to the fixture and keeps growing, so it is emptied to make the count
        // below apply to one case.
        log.clear();
        // Press and release share one point, so a hit must also yield a click, and a miss must
        // leave no event at all.
        ui->PointerDown(1, at);
        ui->PointerUp(1, at);
        EXPECT_EQ(log.size(), c.hit ? 3u : 0u) << c.name;  // down, up, click
    }
}

TEST_F(UiRotation, ChildrenTurnWithTheirParentAndLocalPointsUndoTheTurn) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* parent = MakeRect(world, "Parent", &canvas->GetNode(), {0, 0}, {300, 300});
    parent->GetNode().SetLocalRotation(Quaternion::Euler(0, 0, 90));
    RectTransform* child = MakeRect(world, "Child", &parent->GetNode(), {100, 0}, {40, 20});
    child->GetNode().SetLocalRotation(Quaternion::Euler(0, 0, 30));

    const RectPlacement p = child->GetPlacement();
    ExpectNear(p.origin, kCentre + Vector2{0, 100}, "the child's offset turns with the parent");
    // The parent's 90 and the child's 30 degrees give 120, compared in radians.
    EXPECT_NEAR(p.rotation, 120 * Mathf::Deg2Rad, 1e-4f) << "rolls add up";
    Vector2 local;
    // A round trip: the known local offset is turned out to the screen by hand, and the conversion
    // has to bring it back. Undoing only the child's own 30 degrees would not return (15, -5).
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(
        *child, p.origin + Turned(120, {15, -5}), local));
    ExpectNear(local, {15, -5}, "a screen point back in the child's own axes");
    // The bounding box of a 40 x 20 rectangle turned by 120 degrees.
    const Rect box = child->GetWorldRect();
    // Each side of the box adds the projections of both rectangle sides. The cosine of 120 degrees
    // is negative, hence the absolute value; the result is about 37.3 by 44.6.
    const float w = 40 * std::fabs(std::cos(120 * Mathf::Deg2Rad)) + 20 * std::sin(120 * Mathf::Deg2Rad);
    const float h = 40 * std::sin(120 * Mathf::Deg2Rad) + 20 * std::fabs(std::cos(120 * Mathf::Deg2Rad));
    EXPECT_NEAR(box.width, w, 0.01f);
    EXPECT_NEAR(box.height, h, 0.01f);
    // This holds because the child's pivot is its middle; with another pivot the box would lie to
    // one side of the origin.
    ExpectNear(box.Center(), p.origin, "the box is centred on the pivot");
}

TEST_F(UiRotation, DrawnQuadsCarryTheTurnAboutThePivot) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rect = MakeRect(world, "Arrow", &canvas->GetNode(), {0, 0}, {20, 60}, {0.5f, 0});
    rect->GetNode().AddComponent<Image>();
    rect->GetNode().SetLocalRotation(Quaternion::Euler(0, 0, -90));

    UiDrawList list;
    ui->BuildDrawList(list);
    // The canvas itself draws nothing, so the arrow's quad is the only one, and the check must
    // stop the test before the list is indexed.
    ASSERT_EQ(list.quads.size(), 1u);
    const UiQuad& q = list.quads[0];
    // Min and max keep the upright layout, 20 wide and 60 tall above the pivot; the turn is
    // applied only when corners are asked for.
    ExpectNear(q.min, kCentre + Vector2{-10, 0}, "laid out unturned");
    ExpectNear(q.max, kCentre + Vector2{10, 60}, "laid out unturned");
    ExpectNear(q.pivot, kCentre, "turns about its pivot");
    // Pointing up at roll 0, the arrow turned clockwise by 90 degrees points right.
    ExpectNear(q.Corner(3), kCentre + Vector2{60, 10}, "upper left comes to the right, above");
    // A turn by -90 degrees takes an offset (x, y) to (y, -x), so the upper right corner (10, 60)
    // becomes (60, -10).
    ExpectNear(q.Corner(2), kCentre + Vector2{60, -10}, "upper right comes to the right, below");
    // The lower left corner's offset (-10, 0) becomes (0, 10): it keeps its distance of 10 from
    // the pivot.
    ExpectNear(q.Corner(0), kCentre + Vector2{0, 10}, "lower left stays at the pivot");
}

}  // namespace
}  // namespace UiTest
