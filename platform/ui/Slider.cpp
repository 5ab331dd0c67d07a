/*
 * Turns numbers and pointer positions into a clamped slider value and shows it through the anchors
 * of two rectangles. The setters end in Set, which clamps, stores, moves the visuals and only then
 * notifies. A press or drag goes through UpdateFromPointer, which measures the pointer along
 * Track() and hands the fraction to SetNormalizedValue, so pointer input and code share one path.
 */
#include "platform/ui/Slider.h"

#include <cmath>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"

namespace Engine {
namespace {
// Axis 0 picks x and anything else y, so one set of formulas serves horizontal and vertical
// sliders.
float& Along(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Along(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

void Slider::Reflect(TypeBuilder<Slider>& t) {
    ReflectSelectable(t);
    t.Field("minValue", &Slider::_minValue)
        .Field("maxValue", &Slider::_maxValue)
        .Field("value", &Slider::_value)
        .Field("wholeNumbers", &Slider::_wholeNumbers)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("onValueChanged", &Slider::onValueChanged);
}

int Slider::Axis() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

float Slider::ClampValue(float v) const {
    // SetMinValue and SetMaxValue do not keep the limits in order, so they are sorted here before
    // the clamp.
    const float lo = std::fmin(_minValue, _maxValue);
    const float hi = std::fmax(_minValue, _maxValue);
    v = Mathf::Clamp(v, lo, hi);
    return _wholeNumbers ? std::round(v) : v;
}

float Slider::NormalizedValue() const {
    if (_maxValue == _minValue) return 0.0f;
    return Mathf::InverseLerp(_minValue, _maxValue, _value);
}

void Slider::SetNormalizedValue(float t) {
    // In a range of 0..10, t = 0.25 gives 2.5, which whole numbers round to 3.
    SetValue(Mathf::LerpUnclamped(_minValue, _maxValue, Mathf::Clamp01(t)));
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::SetMinValue(float v) {
    _minValue = v;
    // Applies the current value to the new limit, which can change it and notify: raising the
    // minimum from 0 to 5 turns 3 into 5.
    Set(_value, true);
}

void Slider::SetMaxValue(float v) {
    _maxValue = v;
    Set(_value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    Set(_value, true);
}

void Slider::Set(float value, bool notify) {
    if (!std::isfinite(value)) {
        Log::Error("Slider '" + (NodePtr() ? NodePtr()->Path() : std::string()) +
                   "': value is not a number; kept " + std::to_string(_value));
        return;
    }
    const float v = ClampValue(value);
    const bool changed = v != _value;
    _value = v;
    // Runs even when the value is unchanged, because a new limit moves the fraction: 5 sits at 0.5
    // in 0..10 but at 0.25 in 0..20.
    UpdateVisuals();
    if (!changed || !notify) return;
    InvokeUiCalls(onValueChanged, "Slider '" + GetNode().Path() + "'");
    // A listener may add another one while this loop runs; the copy keeps the iteration valid, and
    // the new one first hears the next change.
    const auto listeners = _listeners;
    for (const auto& listener : listeners)
        if (listener) listener(v);
}

void Slider::OnValidate() {
    const std::string where = "Slider '" + (NodePtr() ? NodePtr()->Path() : std::string()) + "'";
    // The limits are repaired before the value, since ClampValue depends on them. Fields are
    // written directly and not through Set, so nobody is notified.
    if (!std::isfinite(_minValue) || !std::isfinite(_maxValue)) {
        Log::Error(where + ": minValue and maxValue must be numbers; using 0..1");
        _minValue = 0.0f;
        _maxValue = 1.0f;
    }
    if (_minValue > _maxValue) {
        Log::Error(where + ": minValue is above maxValue; swapped");
        std::swap(_minValue, _maxValue);
    }
    if (!std::isfinite(_value)) _value = _minValue;
    _value = ClampValue(_value);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const int axis = Axis();
    const float n = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 aMin{0.0f, 0.0f};
        Vector2 aMax{1.0f, 1.0f};
        // At n = 0.25 the fill spans 0..0.25 of its parent, or 0.75..1 when reversed.
        if (Reversed()) {
            Along(aMin, axis) = 1.0f - n;
        } else {
            Along(aMax, axis) = n;
        }
        fill->anchorMin = aMin;
        fill->anchorMax = aMax;
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 aMin{0.0f, 0.0f};
        Vector2 aMax{1.0f, 1.0f};
        // Equal anchors pin the handle to one point along the axis instead of stretching it.
        Along(aMin, axis) = Along(aMax, axis) = Reversed() ? 1.0f - n : n;
        handle->anchorMin = aMin;
        handle->anchorMax = aMax;
    }
}

const RectTransform* Slider::Track() const {
    // The first reference that has a parent decides. If that parent has no RectTransform the
    // result is null, and callers use PlacementOf on the slider's node.
    if (const RectTransform* h = handleRect.Get())
        if (Node* parent = h->GetNode().Parent()) return parent->GetComponent<RectTransform>();
    if (const RectTransform* f = fillRect.Get())
        if (Node* parent = f->GetNode().Parent()) return parent->GetComponent<RectTransform>();
    return GetNode().GetComponent<RectTransform>();
}

void Slider::UpdateFromPointer(Vector2 screenPoint) {
    const RectTransform* track = Track();
    const RectPlacement p = track ? track->GetPlacement() : PlacementOf(NodePtr());
    Vector2 local;
    if (!p.ToLocal(screenPoint, local)) return;
    const int axis = Axis();
    const float length = Along(p.local.Size(), axis);
    if (length <= 0.0f) return;
    // Taking off the grab offset measures the handle's centre instead of the pointer. On a track
    // from -50 with length 200, a pointer at 20 with offset 10 gives (20 - 10 + 50) / 200 = 0.3,
    // or 0.7 when reversed.
    float t =
        Mathf::Clamp01((Along(local, axis) - Along(_grabOffset, axis) - Along(p.local.Min(), axis)) / length);
    if (Reversed()) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (!IsInteractable()) return;
    // Cleared so that a press on the bare track does not reuse the offset of an earlier grab.
    _grabOffset = {};
    const RectTransform* handle = handleRect.Get();
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(*handle, eventData.position)) {
        const RectTransform* track = Track();
        const RectPlacement p = track ? track->GetPlacement() : PlacementOf(NodePtr());
        Vector2 press, centre;
        if (p.ToLocal(eventData.position, press) && p.ToLocal(handle->GetWorldRect().Center(), centre))
            _grabOffset = press - centre;
        return;  // grabbing the handle does not move it
    }
    UpdateFromPointer(eventData.position);
}

void Slider::OnDrag(const PointerEventData& eventData) {
    if (IsInteractable()) UpdateFromPointer(eventData.position);
}

}  // namespace Engine
