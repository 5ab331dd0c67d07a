#pragma once

#include <functional>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

namespace Engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A value in [minValue, maxValue] shown by a fill rectangle (its anchors stretched from the
/// start to the value) and a handle (its anchors placed at the value). Pressing or dragging
/// while interactable sets the value from the pointer's place along the handle's parent (else
/// the fill's parent, else the slider's own rectangle); grabbing the handle keeps the offset.
/// Every change of value runs `onValueChanged` (content calls; they read Value()) and then the
/// code listeners. Values are clamped into the range and rounded with wholeNumbers.
class Slider : public Selectable, public IDragHandler {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    std::vector<UiCall> onValueChanged;

    static void Reflect(TypeBuilder<Slider>& t);

    float Value() const { return _value; }
    /// Clamps (and rounds), moves fill and handle, and notifies when the value changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float MinValue() const { return _minValue; }
    float MaxValue() const { return _maxValue; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);
    /// The value as a fraction of the range, 0..1 (0 for an empty range).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    void AddOnValueChangedListener(std::function<void(float)> listener) {
        _listeners.push_back(std::move(listener));
    }

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;

protected:
    void Awake() override { UpdateVisuals(); }
    void OnValidate() override;

private:
    float ClampValue(float v) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateFromPointer(Vector2 screenPoint);
    const RectTransform* Track() const;
    int Axis() const;
    bool Reversed() const;

    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    float _value = 0.0f;
    bool _wholeNumbers = false;
    Vector2 _grabOffset;  // local offset of the press from the handle's centre, along the track
    std::vector<std::function<void(float)>> _listeners;
};

}  // namespace Engine
