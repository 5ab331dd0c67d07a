/*
 * Picks a widget's tint from its state, where disabled beats pressed and pressed beats selected,
 * and counts the pointers holding it.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Node.h"

namespace Engine {

Color Selectable::CurrentTint() const {
    if (!IsInteractable()) return disabledColor;
    if (IsPressed()) return pressedColor;
    return _selected ? selectedColor : normalColor;
}

Graphic* Selectable::TintedGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return NodePtr() ? NodePtr()->GetComponent<Graphic>() : nullptr;
}

void Selectable::OnPointerDown(const PointerEventData&) { ++_pressedPointers; }

void Selectable::OnPointerUp(const PointerEventData&) {
    // An up can arrive after OnDisable has cleared the count, which must not go below zero.
    if (_pressedPointers > 0) --_pressedPointers;
}

}  // namespace Engine
