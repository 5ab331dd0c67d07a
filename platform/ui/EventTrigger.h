#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiCall.h"

namespace Engine {

/// Binds content calls to a widget's raw pointer events (a fire button: one method on down,
/// another on up). It takes every kind of pointer event, so it stops the search for handlers
/// at its node.
class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    std::vector<UiCall> onPointerDown;
    std::vector<UiCall> onPointerUp;
    std::vector<UiCall> onPointerClick;
    std::vector<UiCall> onBeginDrag;
    std::vector<UiCall> onDrag;
    std::vector<UiCall> onEndDrag;

    static void Reflect(TypeBuilder<EventTrigger>& t);

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnBeginDrag(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnEndDrag(const PointerEventData& eventData) override;
};

}  // namespace Engine
