#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/ui/Rect.h"

namespace Engine {

class Node;

/// Where a UI rectangle lies on screen: its rectangle in its own units measured from its
/// pivot, and the scale, turn and offset that take such local points to screen pixels (origin at
/// the lower left): screen = origin + turn(rotation) * (scale * local).
struct RectPlacement {
    /// False when the node is not under an enabled root canvas (nothing to place it in).
    bool valid = false;
    /// The rectangle in its own units, from the pivot (x = -pivot.x * width, ...).
    Rect local;
    /// Screen position of the pivot.
    Vector2 origin;
    /// Screen pixels per local unit (canvas scale times the nodes' local scales).
    Vector2 scale{1.0f, 1.0f};
    /// Radians, counter-clockwise on screen, about the pivot: the sum of the rolls of this node
    /// and of its UI ancestors. Scale is applied before the turn, so a non-uniform scale above a
    /// turned rectangle stretches it along its own axes, not the parent's.
    float rotation = 0.0f;

    Vector2 ToScreen(Vector2 p) const;
    /// The rectangle in screen pixels; when turned, the smallest axis-aligned box around it.
    Rect ScreenRect() const;
    /// The same placement without its turn: where the rectangle would lie at rotation 0.
    RectPlacement Unrotated() const;
    /// A screen point in local units from the pivot (the turn undone); false when a scale is zero.
    bool ToLocal(Vector2 screenPoint, Vector2& localPoint) const;
    /// True when the screen point lies inside the (turned) rectangle.
    bool Contains(Vector2 screenPoint) const;
};

/// A UI rectangle placed in its parent's rectangle. The anchors (min, max) are fractions of the
/// parent's rectangle; the pivot is a point in this rectangle's own unit square; the anchored
/// position goes from the anchors' reference point (the anchors' box blended by the pivot) to
/// the pivot; the size is the anchors' box plus sizeDelta. A node without a RectTransform fills
/// its parent's rectangle; a root Canvas ignores these values and covers the screen.
/// The node's local rotation turns the rectangle about its pivot (its roll only, see UiRoll);
/// children turn with it. Node position plays no part.
/// Placement is computed when asked, from the current values: there is nothing to refresh.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};
    /// Laid out in the whole screen (in its canvas's units) instead of its parent's rectangle:
    /// anchors, pivot, offsets, scale and turn apply as usual. For what must ignore the safe area
    /// that canvases keep to: shades and backgrounds reaching under a notch, the crosshair on the
    /// view's centre.
    bool anchorToScreen = false;

    static void Reflect(TypeBuilder<RectTransform>& t);

    /// The rectangle in its own units, measured from the pivot (zero when not under a canvas).
    Rect GetRect() const;
    /// Width and height in its own units.
    Vector2 GetSize() const { return GetRect().Size(); }
    /// The rectangle in screen pixels (origin at the lower left); zero when not under a canvas.
    Rect GetWorldRect() const;
    RectPlacement GetPlacement() const;
    /// Sets sizeDelta so that the size becomes `size` with the current anchors.
    void SetSize(Vector2 size);

    /// Places a rectangle with this transform's values in a parent placement (node scale x, y
    /// from `scale`), turned by `roll` radians counter-clockwise about its pivot.
    RectPlacement PlaceIn(const RectPlacement& parent, Vector2 scale, float roll = 0.0f) const;
};

/// The placement of any node: under its root canvas, through the RectTransforms of its
/// ancestors (nodes without one pass their parent's rectangle on).
RectPlacement PlacementOf(const Node* node);
/// The placement of `child` inside its parent's placement: its RectTransform's, scaled by its
/// local scale (x, y) and turned by its roll; the parent's own when it has no RectTransform.
RectPlacement PlaceChild(const RectPlacement& parent, const Node& child);
/// A UI node's roll in radians, counter-clockwise on screen: the turn of its local rotation
/// about z (where its local x axis points in the screen plane). Pitch and yaw play no part.
float UiRoll(const Node& node);

/// Screen-point helpers for UI rectangles (screen-space overlay canvases: no camera).
class RectTransformUtility {
public:
    /// Converts a screen point (pixels, origin lower left) to the rectangle's local coordinates,
    /// measured from its pivot in its own units. False when the rectangle is not under an
    /// enabled canvas or has a zero scale; `localPoint` is then left as it was.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   Vector2& localPoint);
    /// True when the screen point lies inside the rectangle.
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);
};

}  // namespace Engine
