/*
 * Turns the finger's position into two separate results: a movement pair with a run flag, and a
 * vector limited to length 1 that places the knob. A press and a drag both go through OnDrag,
 * which converts the screen point once, passes the centre offset to ApplyOffset for the pair, and
 * works out the knob vector itself. ApplyOffset depends on the limits that MeasureBackground sets.
 * Releasing the finger clears both results.
 */
#include "game/input/VirtualJoystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Harnvik {
namespace {
/// Local coordinates of a screen point with the rectangle's lower-right corner as origin.
bool LocalFromLowerRight(const Engine::RectTransform& rect, Engine::Vector2 screen, Engine::Vector2& p) {
    Engine::Vector2 fromPivot;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screen, fromPivot))
        return false;
    const Engine::Rect local = rect.GetRect();
    // Inside the background x runs from minus the width at the left edge to 0 at the right, and y
    // from 0 at the bottom to the height at the top.
    p = {fromPivot.x - local.XMax(), fromPivot.y - local.YMin()};
    return true;
}
}  // namespace

void VirtualJoystick::Reflect(Engine::TypeBuilder<VirtualJoystick>& t) {
    t.Field("_imgBackground", &VirtualJoystick::_imgBackground)
        .Field("_imgJoystick", &VirtualJoystick::_imgJoystick)
        .State("_x", &VirtualJoystick::_x)
        .State("_y", &VirtualJoystick::_y)
        .State("_isRun", &VirtualJoystick::_isRun);
}

void VirtualJoystick::Start() {
    if (_imgBackground && !_imgBackground->raycastTarget)
        Engine::Log::Error(
            "VirtualJoystick (ImgBackground): UI gameObject raycastTarger value has to be true.");
    if (_imgJoystick && !_imgJoystick->raycastTarget)
        Engine::Log::Error(
            "VirtualJoystick (ImgJoystick): UI gameObject raycastTarget value has to be true.");
    MeasureBackground();
}

void VirtualJoystick::MeasureBackground() {
    const Engine::RectTransform* rect = _imgBackground ? _imgBackground->GetRectTransform() : nullptr;
    const Engine::Vector2 size = rect ? rect->GetSize() : Engine::Vector2{};
    _width = size.x;
    _height = size.y;
    // A 200 by 200 background gives dead limits of 25, a run width of 125 and a run height of 160.
    // The run height counts from the centre, so the run zone begins 60 above the top edge.
    _minWidth = 0.125f * _width;
    _minHeight = 0.125f * _height;
    _minRunWidth = 0.5f * _width + 0.125f * _width;
    _minRunHeight = 0.8f * _height;
}

void VirtualJoystick::OnDrag(const Engine::PointerEventData& eventData) {
    const Engine::RectTransform* rect = _imgBackground ? _imgBackground->GetRectTransform() : nullptr;
    Engine::Vector2 p;
    if (!rect || !LocalFromLowerRight(*rect, eventData.position, p)) return;
    // A stick laid out after its set-up (a canvas resized with the window) measures again.
    if (_width <= 0.0f || _height <= 0.0f) MeasureBackground();
    // The centre lies at (-width / 2, height / 2) in corner coordinates, so these shifts move it
    // to (0, 0).
    ApplyOffset(p.x + _width * 0.5f, p.y - _height * 0.5f);

    const Engine::Vector2 size = rect->GetSize();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const float u = p.x / size.x;
    const float v = p.y / size.y;
    // Maps both axes to -1 to 1: the centre has u = -0.5 and v = 0.5, which gives 0 and 0.
    _inputVector = {2.0f * u + 1.0f, 0.0f, 2.0f * v - 1.0f};
    // A finger beyond the unit circle keeps its direction only, so the knob travels at most 0.4 of
    // the background's size from the centre.
    if (_inputVector.Magnitude() > 1.0f) _inputVector = _inputVector.Normalized();
    if (Engine::RectTransform* knob = _imgJoystick ? _imgJoystick->GetRectTransform() : nullptr)
        knob->anchoredPosition = {_inputVector.x * size.x * 0.4f, _inputVector.z * size.y * 0.4f};
}

void VirtualJoystick::ApplyOffset(float x, float y) {
    _x = x;
    _y = y;
    if (y > _minRunHeight) {
        _isRun = true;
        const float half = _minRunWidth * 0.5f;
        // With a run width of 125, half is 62.5: x = 31.25 gives the pair (0.5, 1).
        if (std::fabs(x) < half) {
            _y = 1.0f;
            _x = x / half;
        } else {
            _x = GetNormalizedValue(x);
            // Forward movement fades from 1 at |x| = 62.5 through 0.5 at 93.75 to 0 at 125, and
            // the clamp keeps it from going negative further out.
            _y = std::max((_minRunWidth - std::fabs(x)) / half, 0.0f);
        }
        return;
    }
    _isRun = false;
    if (std::fabs(x) > _minWidth && std::fabs(y) > _minHeight) {
        // The larger offset becomes 1 or -1 and the other their ratio: (30, 60) gives (0.5, 1).
        if (std::fabs(y) > std::fabs(x)) {
            _x = x / std::fabs(y);
            _y = GetNormalizedValue(y);
        } else {
            _x = GetNormalizedValue(x);
            _y = y / std::fabs(x);
        }
    } else if (std::fabs(x) > _minWidth && std::fabs(y) < _minHeight) {
        _x = GetNormalizedValue(x);
        _y = 0.0f;
    } else {
        // Near the vertical axis the stick only walks straight, and a y of 0 or less means back.
        _x = 0.0f;
        _y = GetNormalizedValue(y);
    }
}

void VirtualJoystick::OnPointerUp(const Engine::PointerEventData& eventData) {
    (void)eventData;
    // ApplyOffset puts a full 1 or -1 on one axis even at the centre, so it is the release that
    // stops the movement.
    _inputVector = Engine::Vector3::Zero();
    if (Engine::RectTransform* knob = _imgJoystick ? _imgJoystick->GetRectTransform() : nullptr)
        knob->anchoredPosition = {0.0f, 0.0f};
    _isRun = false;
    _x = 0.0f;
    _y = 0.0f;
}

}  // namespace Harnvik
