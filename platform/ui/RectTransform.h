#pragma once

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/ui/Rect.h"

namespace Engine {

class Node;

/// Where a UI rectangle lies on screen: its rectangle in its own units measured from its
/// pivot, and the scale and offset that take such local points to screen pixels (origin at the
/// lower left). Node rotation plays no part in UI placement.
struct RectPlacement {
    /// False when the node is not under an enabled root canvas (nothing to place it in).
    bool valid = false;
    /// The rectangle in its own units, from the pivot (x = -pivot.x * width, ...).
    Rect local;
    /// Screen position of the pivot.
    Vector2 origin;
    /// Screen pixels per local unit (canvas scale times the nodes' local scales).
    Vector2 scale{1.0f, 1.0f};

    Vector2 ToScreen(Vector2 p) const { return {origin.x + scale.x * p.x, origin.y + scale.y * p.y}; }
    /// The rectangle in screen pixels.
    Rect ScreenRect() const { return Rect::MinMax(ToScreen(local.Min()), ToScreen(local.Max())); }
    /// A screen point in local units from the pivot; false when a scale is zero.
    bool ToLocal(Vector2 screenPoint, Vector2& localPoint) const;
};

/// A UI rectangle placed in its parent's rectangle. The anchors (min, max) are fractions of the
/// parent's rectangle; the pivot is a point in this rectangle's own unit square; the anchored
/// position goes from the anchors' reference point (the anchors' box blended by the pivot) to
/// the pivot; the size is the anchors' box plus sizeDelta. A node without a RectTransform fills
/// its parent's rectangle; a root Canvas ignores these values and covers the screen.
/// Placement is computed when asked, from the current values: there is nothing to refresh.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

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
    /// from `scale`).
    RectPlacement PlaceIn(const RectPlacement& parent, Vector2 scale) const;
};

/// The placement of any node: under its root canvas, through the RectTransforms of its
/// ancestors (nodes without one pass their parent's rectangle on).
RectPlacement PlacementOf(const Node* node);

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
