#pragma once

#include "game/common/IScopeNotifier.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/ui/PointerEvents.h"

namespace Harnvik {

/// A look area: a finger dragged over it turns the view by its motion times 0.0061 times the
/// sensitivity in force, which drops to the scope sensitivity while the player's scope is open.
/// A value already handed out reads as 0, so a finger that stops turns the view no further.
class Touchpad : public Engine::Component,
                 public IScopeNotifier,
                 public Engine::IPointerDownHandler,
                 public Engine::IDragHandler,
                 public Engine::IPointerUpHandler {
public:
    /// Screen pixels of drag to look units, before the sensitivity.
    static constexpr float kDragScale = 0.0061f;

    float _sensitivity = 20.0f;
    float _scopeSensitivity = 6.0f;
    /// Take both sensitivities from the stored settings at set-up.
    bool _saveData = false;

    static void Reflect(Engine::TypeBuilder<Touchpad>& t);

    bool IsPressed() const { return _isPressed; }
    /// The horizontal value of the last drag, or 0 when it equals the value last handed out.
    float HorizontalValue();
    /// The vertical value of the last drag, by the same rule.
    float VertivalValue();
    float CurrentSensitivity() const { return _currentSensitivity; }

    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnDrag(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;

    void ScopeActive() override { _currentSensitivity = _scopeSensitivity; }
    void ScopeDisactivate() override { _currentSensitivity = _sensitivity; }

protected:
    void Start() override;

private:
    float _currentSensitivity = 20.0f;
    bool _isPressed = false;
    float _horizontalValue = 0.0f;
    float _vertivalValue = 0.0f;
    float _previousHorizontalValue = 0.0f;
    float _previousVerticalValue = 0.0f;
};

}  // namespace Harnvik
