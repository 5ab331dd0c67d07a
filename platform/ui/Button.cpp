/*
 * Runs a button's content calls and then its code listeners, by the same route for a pointer click
 * and a direct Press().
 */
#include "platform/ui/Button.h"

#include "platform/core/Node.h"

namespace Engine {

void Button::Reflect(TypeBuilder<Button>& t) {
    ReflectSelectable(t);
    t.Field("onClick", &Button::onClick).Method("Press", &Button::Press);
}

void Button::Press() {
    if (!IsInteractable()) return;
    InvokeUiCalls(onClick, "Button '" + GetNode().Path() + "'");
    // Looping over a copy lets a listener add or remove listeners during the click.
    const auto listeners = _listeners;
    for (const auto& listener : listeners)
        if (listener) listener();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace Engine
