#pragma once

#include "platform/core/Vector.h"

namespace Engine {

class Node;

/// The mouse's left button is pointer -1; each touch is its own pointer with its finger id.
inline constexpr int kMousePointerId = -1;

/// What a pointer event handler is told. Node pointers are valid for the call only.
struct PointerEventData {
    int pointerId = kMousePointerId;
    /// Screen pixels, origin at the lower left.
    Vector2 position;
    /// Motion in screen pixels since the previous event of this pointer (zero on the press).
    Vector2 delta;
    /// Where the pointer went down.
    Vector2 pressPosition;
    /// The node that took the press: the one with the down handler, else the click handler.
    Node* pointerPress = nullptr;
    /// The node that takes this pointer's drags (the one with the drag handler at the press).
    Node* pointerDrag = nullptr;
    /// The topmost raycast-target widget under the pointer now (nullptr over no widget).
    Node* pointerCurrentRaycast = nullptr;
    /// The widget hit at the press.
    Node* pointerPressRaycast = nullptr;
    /// True from the first drag after the press until the release.
    bool dragging = false;
};

/// Pointer event handlers, implemented by components on a widget's node or one of its parents.
/// For each kind of event the engine takes the first node, from the widget hit at the press up
/// through its parents, that has an active and enabled component implementing the handler,
/// and calls every such component on that node in component order. All calls come from
/// UiService::BeginFrame, on the main thread, before the frame's Start and Update calls.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    /// A pointer went down over the widget.
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    /// A pointer that went down over the widget came up (wherever it is now).
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// A pointer went down and came up over the same click handler.
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    /// The first motion of a pointer pressed on the widget, just before its first OnDrag.
    virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    /// A pointer pressed on the widget moved (on or off the widget); `delta` is the motion.
    virtual void OnDrag(const PointerEventData& eventData) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    /// A dragged pointer came up, after OnPointerUp and OnPointerClick.
    virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

}  // namespace Engine
