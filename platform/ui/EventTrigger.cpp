/*
 * Forwards six pointer events to lists of content calls, one list for each event. The handlers
 * drop the event data and pass their list to Run, which adds a label naming the node. No handler
 * checks an interactable state, so a bound list runs whenever its event arrives.
 */
#include "platform/ui/EventTrigger.h"

#include "platform/core/Node.h"

namespace Engine {

void EventTrigger::Reflect(TypeBuilder<EventTrigger>& t) {
    t.Field("onPointerDown", &EventTrigger::onPointerDown)
        .Field("onPointerUp", &EventTrigger::onPointerUp)
        .Field("onPointerClick", &EventTrigger::onPointerClick)
        .Field("onBeginDrag", &EventTrigger::onBeginDrag)
        .Field("onDrag", &EventTrigger::onDrag)
        .Field("onEndDrag", &EventTrigger::onEndDrag);
}

namespace {
void Run(const EventTrigger& trigger, const std::vector<UiCall>& calls) {
    // The test avoids building the path string for events with nothing bound, which counts for
    // drags that arrive repeatedly.
    if (!calls.empty()) InvokeUiCalls(calls, "EventTrigger '" + trigger.GetNode().Path() + "'");
}
}  // namespace

void EventTrigger::OnPointerDown(const PointerEventData&) { Run(*this, onPointerDown); }
void EventTrigger::OnPointerUp(const PointerEventData&) { Run(*this, onPointerUp); }
void EventTrigger::OnPointerClick(const PointerEventData&) { Run(*this, onPointerClick); }
void EventTrigger::OnBeginDrag(const PointerEventData&) { Run(*this, onBeginDrag); }
void EventTrigger::OnDrag(const PointerEventData&) { Run(*this, onDrag); }
void EventTrigger::OnEndDrag(const PointerEventData&) { Run(*this, onEndDrag); }

}  // namespace Engine
