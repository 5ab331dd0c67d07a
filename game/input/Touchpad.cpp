/*
 * Turns drag motion over a UI area into look values that a caller polls. OnDrag overwrites the
 * pair of values, and each read passes through TakeChanged, which remembers per axis what was
 * handed out last. The sensitivity is multiplied in when the drag arrives, so opening or closing
 * the scope affects the next drag event and not a value already stored.
 */
#include "game/input/Touchpad.h"

#include "game/common/Tags.h"
#include "game/menus/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

namespace Harnvik {
namespace {
/// Hands out a value once: an unchanged value reads as 0.
float TakeChanged(float value, float& previous) {
    // A 10 pixel drag at sensitivity 20 stores 10 * 0.0061 * 20 = 1.22; the first read returns
    // 1.22 and further reads return 0 until the stored value differs.
    if (previous == value) return 0.0f;
    previous = value;
    return value;
}
}  // namespace

void Touchpad::Reflect(Engine::TypeBuilder<Touchpad>& t) {
    t.Field("_sensitivity", &Touchpad::_sensitivity)
        .Field("_scopeSensitivity", &Touchpad::_scopeSensitivity)
        .Field("_saveData", &Touchpad::_saveData)
        .State("_currentSensitivity", &Touchpad::_currentSensitivity)
        .State("_isPressed", &Touchpad::_isPressed);
}

void Touchpad::Start() {
    const Engine::Graphic* image = GetNode().GetComponent<Engine::Graphic>();
    if (!image || !image->raycastTarget)
        Engine::Log::Error("Touchpad: UI gameObject raycast value has to be true.");
    Engine::Node* playerNode = Engine::World::Current().FindWithTag(Tags::Player);
    PlayerBehaviour* player = playerNode ? playerNode->GetComponent<PlayerBehaviour>() : nullptr;
    // Without a player the pad still turns the view, at the normal sensitivity only.
    if (!player)
        Engine::Log::Error("Touchpad: No Player found in the scene.");
    else
        player->AddScopeNotifier(this);
    if (_saveData) {
        _sensitivity = SaveLoad::TouchpadSensitivity();
        _scopeSensitivity = SaveLoad::TouchpadAimingSensitivity();
    }
    // Has to follow the block above, or the stored settings would not apply until the scope is
    // next opened or closed.
    _currentSensitivity = _sensitivity;
}

float Touchpad::HorizontalValue() { return TakeChanged(_horizontalValue, _previousHorizontalValue); }

float Touchpad::VertivalValue() { return TakeChanged(_vertivalValue, _previousVerticalValue); }

void Touchpad::OnPointerDown(const Engine::PointerEventData& eventData) {
    (void)eventData;
    _isPressed = true;
}

void Touchpad::OnDrag(const Engine::PointerEventData& eventData) {
    _horizontalValue = eventData.delta.x * kDragScale * _currentSensitivity;
    _vertivalValue = eventData.delta.y * kDragScale * _currentSensitivity;
}

void Touchpad::OnPointerUp(const Engine::PointerEventData& eventData) {
    (void)eventData;
    _isPressed = false;
    // A read after the release hands out this 0 and remembers it, so a later drag of the same size
    // as the last one counts as new.
    _horizontalValue = 0.0f;
    _vertivalValue = 0.0f;
}

}  // namespace Harnvik
