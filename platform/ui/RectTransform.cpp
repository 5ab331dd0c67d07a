/*
 * Computes where UI rectangles lie on screen and converts points between screen pixels and a
 * rectangle's own units. PlacementOf climbs from a node to its root canvas, then applies
 * PlaceChild at each level on the way back down, and PlaceIn does the anchor arithmetic. Nothing
 * is cached, so each query walks the ancestors again and sees current values. An invalid placement
 * passes down unchanged in its validity, and the queries turn it into a zero rectangle or false.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiService.h"

namespace Engine {

Vector2 RectPlacement::ToScreen(Vector2 p) const {
    const Vector2 s{scale.x * p.x, scale.y * p.y};
    if (rotation == 0.0f) return origin + s;
    const float c = std::cos(rotation);
    const float n = std::sin(rotation);
    return {origin.x + c * s.x - n * s.y, origin.y + n * s.x + c * s.y};
}

Rect RectPlacement::ScreenRect() const {
    // Opposite corners are enough without a turn, and MinMax sorts them, so a negative scale still
    // gives a positive size.
    if (rotation == 0.0f) return Rect::MinMax(ToScreen(local.Min()), ToScreen(local.Max()));
    const Vector2 corners[4] = {ToScreen(local.Min()), ToScreen({local.XMax(), local.YMin()}),
                                ToScreen(local.Max()), ToScreen({local.XMin(), local.YMax()})};
    Vector2 lo = corners[0];
    Vector2 hi = corners[0];
    for (const Vector2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return Rect::MinMax(lo, hi);
}

RectPlacement RectPlacement::Unrotated() const {
    RectPlacement p = *this;
    p.rotation = 0.0f;
    return p;
}

// Undoes ToScreen in reverse order: offset, turn, then scale. With origin (100, 100), scale 2 and
// no turn, screen point (140, 120) becomes (20, 10). On failure localPoint is untouched.
bool RectPlacement::ToLocal(Vector2 screenPoint, Vector2& localPoint) const {
    if (!valid || scale.x == 0.0f || scale.y == 0.0f) return false;
    Vector2 d = screenPoint - origin;
    if (rotation != 0.0f) {
        const float c = std::cos(rotation);
        const float n = std::sin(rotation);
        // This is the rotation by the opposite angle, the inverse of the one in ToScreen.
        d = {c * d.x + n * d.y, -n * d.x + c * d.y};
    }
    localPoint = {d.x / scale.x, d.y / scale.y};
    return true;
}

bool RectPlacement::Contains(Vector2 screenPoint) const {
    Vector2 p;
    return ToLocal(screenPoint, p) && local.Contains(p);
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("anchorToScreen", &RectTransform::anchorToScreen);
}

RectPlacement RectTransform::PlaceIn(const RectPlacement& parent, Vector2 scale, float roll) const {
    const Rect& pr = parent.local;
    const Vector2 aMin{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
    const Vector2 aMax{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
    // With anchors 0 and 1 across a parent 800 wide, a sizeDelta of -20 gives a width of 780; with
    // equal anchors the size is sizeDelta alone.
    const Vector2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
    // The anchored position runs from the point of the anchors' box that matches the pivot.
    const Vector2 reference{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
    const Vector2 pivotInParent = reference + anchoredPosition;

    RectPlacement p;
    p.valid = parent.valid;
    // Local (0, 0) is the pivot, so scale and turn leave that point in place.
    p.local = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    // The pivot goes through the parent's transform, so the parent's scale and turn move it while
    // this node's own do not.
    p.origin = parent.ToScreen(pivotInParent);
    p.scale = {parent.scale.x * scale.x, parent.scale.y * scale.y};
    p.rotation = parent.rotation + roll;
    return p;
}

float UiRoll(const Node& node) {
    const Vector3 x = node.LocalRotation() * Vector3::Right();
    // A rotation that turns x straight out of the screen leaves no roll to read.
    if (std::fabs(x.x) < 1e-6f && std::fabs(x.y) < 1e-6f) return 0.0f;
    // A quarter turn about z takes the x axis to (0, 1), which reads as pi / 2.
    return std::atan2(x.y, x.x);
}

RectPlacement PlaceChild(const RectPlacement& parent, const Node& child) {
    const auto* rect = child.GetComponent<RectTransform>();
    // Without a RectTransform the child's local scale and roll are ignored too.
    if (!rect) return parent;
    const Vector3 s = child.LocalScale();
    if (rect->anchorToScreen) {
        // The parent's scale (the canvas's, with its ancestors'), over the whole screen, unturned.
        const Vector2 screen = UiService::ScreenSize();
        RectPlacement whole;
        whole.valid = parent.valid;
        whole.scale = parent.scale;
        // Dividing by the scale expresses the screen in canvas units: 1920 pixels at scale 2 are
        // 960 units, running from -480 to 480 around the screen's centre. A zero scale gives zero
        // size instead of a division by zero.
        const float w = parent.scale.x != 0.0f ? screen.x / parent.scale.x : 0.0f;
        const float h = parent.scale.y != 0.0f ? screen.y / parent.scale.y : 0.0f;
        whole.local = Rect(-w * 0.5f, -h * 0.5f, w, h);
        whole.origin = screen * 0.5f;
        return rect->PlaceIn(whole, {s.x, s.y}, UiRoll(child));
    }
    return rect->PlaceIn(parent, {s.x, s.y}, UiRoll(child));
}

// The recursion ends at a root canvas, or at a null parent, which yields an invalid placement. A
// disabled root canvas also makes everything below it invalid, while a nested canvas is placed
// like any other node.
RectPlacement PlacementOf(const Node* node) {
    if (!node) return {};
    if (const Canvas* canvas = node->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return canvas->Enabled() ? canvas->ScreenPlacement() : RectPlacement{};
    RectPlacement parent = PlacementOf(node->Parent());
    if (!parent.valid) return parent;
    return PlaceChild(parent, *node);
}

RectPlacement RectTransform::GetPlacement() const { return PlacementOf(NodePtr()); }

Rect RectTransform::GetRect() const {
    const RectPlacement p = GetPlacement();
    return p.valid ? p.local : Rect{};
}

Rect RectTransform::GetWorldRect() const {
    const RectPlacement p = GetPlacement();
    return p.valid ? p.ScreenRect() : Rect{};
}

// Subtracts the share of the parent that the anchors already span: 780 wanted in a parent 800 wide
// with anchors 0 and 1 stores -20. Without a valid parent placement the parent counts as zero and
// the size is stored as given.
void RectTransform::SetSize(Vector2 size) {
    const Node* parentNode = NodePtr() ? NodePtr()->Parent() : nullptr;
    const RectPlacement parent = PlacementOf(parentNode);
    const Vector2 parentSize = parent.valid ? parent.local.Size() : Vector2{};
    sizeDelta = {size.x - parentSize.x * (anchorMax.x - anchorMin.x),
                 size.y - parentSize.y * (anchorMax.y - anchorMin.y)};
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Vector2& localPoint) {
    return rect.GetPlacement().ToLocal(screenPoint, localPoint);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint) {
    return rect.GetPlacement().Contains(screenPoint);
}

}  // namespace Engine
