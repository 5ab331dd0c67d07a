/*
 * Keeps an on/off state, mirrors it in the enabled flag of a graphic and reports changes. A click
 * goes through SetIsOn, which stores and shows the state before telling anyone.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/Node.h"

namespace Engine {

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    ReflectSelectable(t);
    t.Field("isOn", &Toggle::_isOn)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    UpdateGraphic();
}

void Toggle::SetIsOn(bool on) {
    // Also ends the recursion when a listener sets the same state again.
    if (_isOn == on) return;
    SetIsOnWithoutNotify(on);
    InvokeUiCalls(onValueChanged, "Toggle '" + GetNode().Path() + "'");
    const auto listeners = _listeners;
    for (const auto& listener : listeners)
        if (listener) listener(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(_isOn);
}

}  // namespace Engine
