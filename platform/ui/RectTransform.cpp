#include "platform/ui/RectTransform.h"

#include "platform/core/Node.h"
#include "platform/ui/Canvas.h"

namespace Engine {

bool RectPlacement::ToLocal(Vector2 screenPoint, Vector2& localPoint) const {
    if (!valid || scale.x == 0.0f || scale.y == 0.0f) return false;
    localPoint = {(screenPoint.x - origin.x) / scale.x, (screenPoint.y - origin.y) / scale.y};
    return true;
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

RectPlacement RectTransform::PlaceIn(const RectPlacement& parent, Vector2 scale) const {
    const Rect& pr = parent.local;
    const Vector2 aMin{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
    const Vector2 aMax{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
    const Vector2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
    // The anchored position runs from the point of the anchors' box that matches the pivot.
    const Vector2 reference{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
    const Vector2 pivotInParent = reference + anchoredPosition;

    RectPlacement p;
    p.valid = parent.valid;
    p.local = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    p.origin = parent.ToScreen(pivotInParent);
    p.scale = {parent.scale.x * scale.x, parent.scale.y * scale.y};
    return p;
}

RectPlacement PlacementOf(const Node* node) {
    if (!node) return {};
    if (const Canvas* canvas = node->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return canvas->Enabled() ? canvas->ScreenPlacement() : RectPlacement{};
    RectPlacement parent = PlacementOf(node->Parent());
    if (!parent.valid) return parent;
    const auto* rect = node->GetComponent<RectTransform>();
    if (!rect) return parent;
    const Vector3 s = node->LocalScale();
    return rect->PlaceIn(parent, {s.x, s.y});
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
    const RectPlacement p = rect.GetPlacement();
    Vector2 local;
    return p.ToLocal(screenPoint, local) && p.local.Contains(local);
}

}  // namespace Engine
