#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace Engine {

/// Base of the widgets a player operates (Button, Toggle, Slider): the interactable switch and
/// the tint of the target graphic (normal, pressed while a pointer holds it, disabled while not
/// interactable, selected while a game pad's menu selection is on it). Without a target graphic
/// the Graphic on the same node is tinted.
/// A non-interactable widget still takes the pointer (it is not see-through); it just ignores it.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// The pad selection's tint (PadNavigation also draws a frame round it).
    Color selectedColor{1.0f, 0.92f, 0.75f, 1.0f};

    /// Interactable, enabled and on an active node.
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    /// At least one pointer that went down on it is still down.
    bool IsPressed() const { return _pressedPointers > 0; }
    /// The pad's menu selection is on it (PadNavigation sets this).
    bool IsSelected() const { return _selected; }
    void SetSelected(bool selected) { _selected = selected; }
    /// The tint for the target graphic in the current state.
    Color CurrentTint() const;
    /// The graphic this widget tints: `targetGraphic`, else the Graphic on its own node.
    Graphic* TintedGraphic() const;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;

protected:
    void OnDisable() override { _pressedPointers = 0; }

    template <class T>
    static void ReflectSelectable(TypeBuilder<T>& t) {
        t.template Field<bool>("interactable", &T::interactable)
            .template Field<Ref<Graphic>>("targetGraphic", &T::targetGraphic)
            .template Field<Color>("normalColor", &T::normalColor)
            .template Field<Color>("pressedColor", &T::pressedColor)
            .template Field<Color>("disabledColor", &T::disabledColor);
    }

private:
    int _pressedPointers = 0;
    bool _selected = false;
};

}  // namespace Engine
