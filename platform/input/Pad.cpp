/*
 * Turns pad buttons and axes into their printed names and back, and shapes raw stick readings.
 * Both name directions read the same two tables, indexed by enumerator value. The stick functions
 * work on length and direction apart: they measure the vector, compute a new length and scale both
 * components by one factor. The dead zone goes first, the response curve second.
 */
#include "platform/input/Pad.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace Engine {

namespace {

// Entries must follow the order of PadButton, since the position in the table is the enumerator's
// value in both directions.
constexpr std::array<std::string_view, static_cast<std::size_t>(PadButton::Count)> kButtonNames = {
    "Pad:A",
    "Pad:B",
    "Pad:X",
    "Pad:Y",
    "Pad:Back",
    "Pad:Guide",
    "Pad:Start",
    "Pad:LeftStick",
    "Pad:RightStick",
    "Pad:LeftShoulder",
    "Pad:RightShoulder",
    "Pad:DPadUp",
    "Pad:DPadDown",
    "Pad:DPadLeft",
    "Pad:DPadRight",
    "Pad:LeftTrigger",
    "Pad:RightTrigger",
};

constexpr std::array<std::string_view, static_cast<std::size_t>(PadAxis::Count)> kAxisNames = {
    "Pad:LeftX", "Pad:LeftY", "Pad:RightX", "Pad:RightY", "Pad:LeftTrigger", "Pad:RightTrigger",
};

template <class E, std::size_t N>
E FromName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return E::Count;
}

float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vector2 WithLength(Vector2 v, float length, float newLength) {
    // A centred stick has no direction, and this keeps the division below from dividing by zero.
    if (length <= 0.0f) return {};
    const float k = newLength / length;
    return {v.x * k, v.y * k};
}

}  // namespace

std::string_view PadButtonName(PadButton button) {
    // A negative value wraps to a huge index, so the single size check covers both ends.
    const auto i = static_cast<std::size_t>(button);
    return i < kButtonNames.size() ? kButtonNames[i] : std::string_view{};
}

PadButton PadButtonFromName(std::string_view name) { return FromName<PadButton>(kButtonNames, name); }

std::string_view PadAxisName(PadAxis axis) {
    const auto i = static_cast<std::size_t>(axis);
    return i < kAxisNames.size() ? kAxisNames[i] : std::string_view{};
}

PadAxis PadAxisFromName(std::string_view name) { return FromName<PadAxis>(kAxisNames, name); }

bool IsTrigger(PadAxis axis) { return axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger; }
bool IsTrigger(PadButton button) {
    return button == PadButton::LeftTrigger || button == PadButton::RightTrigger;
}

PadAxis TriggerAxisOf(PadButton button) {
    if (button == PadButton::LeftTrigger) return PadAxis::LeftTrigger;
    if (button == PadButton::RightTrigger) return PadAxis::RightTrigger;
    return PadAxis::Count;
}

Vector2 ApplyRadialDeadZone(Vector2 stick, float deadZone) {
    if (!std::isfinite(stick.x) || !std::isfinite(stick.y)) return {};
    // The upper clamp keeps the divisor 1 - dz above zero.
    const float dz = std::isfinite(deadZone) ? std::clamp(deadZone, 0.0f, 0.99f) : 0.0f;
    const float length = Length(stick);
    if (length <= dz) return {};
    // With dz 0.2, a length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5; a corner reading of (1, 1)
    // counts as length 1.
    const float live = std::min((std::min(length, 1.0f) - dz) / (1.0f - dz), 1.0f);
    return WithLength(stick, length, live);
}

Vector2 ApplyResponseCurve(Vector2 stick, float exponent) {
    const float e = std::isfinite(exponent) ? std::max(exponent, 1.0f) : 1.0f;
    const float length = Length(stick);
    if (!std::isfinite(length)) return {};
    const float clamped = std::min(length, 1.0f);
    return WithLength(stick, length, std::pow(clamped, e));
}

}  // namespace Engine
