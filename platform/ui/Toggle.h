#pragma once

#include <functional>
#include <vector>

#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

namespace Engine {

/// An on/off switch: a click while interactable flips it. The check mark `graphic` is enabled
/// while on. A change of state runs `onValueChanged` (content calls; they read IsOn()) and then
/// the code listeners with the new state.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;
    std::vector<UiCall> onValueChanged;

    static void Reflect(TypeBuilder<Toggle>& t);

    bool IsOn() const { return _isOn; }
    /// Sets the state; a change runs the calls and listeners.
    void SetIsOn(bool on);
    /// Sets the state without telling anyone (a settings screen filling itself in).
    void SetIsOnWithoutNotify(bool on);
    void AddOnValueChangedListener(std::function<void(bool)> listener) {
        _listeners.push_back(std::move(listener));
    }

    void OnPointerClick(const PointerEventData& eventData) override;

protected:
    void Awake() override { UpdateGraphic(); }
    void OnValidate() override { UpdateGraphic(); }

private:
    void UpdateGraphic();

    bool _isOn = true;
    std::vector<std::function<void(bool)>> _listeners;
};

}  // namespace Engine
