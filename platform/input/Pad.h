#pragma once

#include <string_view>

#include "platform/core/Vector.h"

namespace Engine {

/// The buttons of a game pad, by their place on a standard pad (A is the lower face button).
/// LeftTrigger and RightTrigger are the triggers read as buttons: held while the trigger is
/// pulled past kTriggerPress, let go below kTriggerRelease. Names as printed: "Pad:A",
/// "Pad:LeftShoulder", "Pad:DPadUp", "Pad:RightTrigger" ... (see PadButtonName).
enum class PadButton : int {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    LeftTrigger,
    RightTrigger,
    Count
};

/// The analog axes of a game pad. Sticks read -1..1 with right and up positive; triggers read
/// 0 (released) to 1 (pulled fully). Names as printed: "Pad:LeftX", "Pad:RightY",
/// "Pad:LeftTrigger" ... (see PadAxisName).
enum class PadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// A trigger counts as a pressed button from this pull on, and as released below kTriggerRelease;
/// the gap keeps a trigger resting near the threshold from chattering.
inline constexpr float kTriggerPress = 0.5f;
inline constexpr float kTriggerRelease = 0.3f;

/// "Pad:A" ... ("" when out of range).
std::string_view PadButtonName(PadButton button);
/// The button of a printed name ("Pad:A"); PadButton::Count when unknown. Exact case.
PadButton PadButtonFromName(std::string_view name);
/// "Pad:LeftX" ... ("" when out of range).
std::string_view PadAxisName(PadAxis axis);
/// The axis of a printed name ("Pad:LeftX"); PadAxis::Count when unknown. Exact case.
PadAxis PadAxisFromName(std::string_view name);

/// True for the two trigger axes (range 0..1) and the trigger buttons.
bool IsTrigger(PadAxis axis);
bool IsTrigger(PadButton button);
/// The trigger axis behind a trigger button (PadAxis::Count for other buttons).
PadAxis TriggerAxisOf(PadButton button);

/// A stick with a radial dead zone: inside `deadZone` (0..1 of full deflection) it reads 0, and
/// from there to full deflection it is rescaled to run 0..1 again, keeping its direction, so
/// small moves stay fine past the edge. The result never exceeds length 1.
Vector2 ApplyRadialDeadZone(Vector2 stick, float deadZone);
/// Response curve of a stick already past its dead zone: the length becomes length^exponent
/// (1 linear; 2 gentle near the centre for fine aim, full speed at full deflection); the
/// direction is kept. Exponents below 1 are taken as 1.
Vector2 ApplyResponseCurve(Vector2 stick, float exponent);

}  // namespace Engine
