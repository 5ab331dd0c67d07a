#include "game/input/DesktopInputController.h"

#include <algorithm>
#include <string>

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/menus/OptionsStore.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Cursor.h"
#include "platform/ui/Text.h"

namespace Harnvik {
namespace {
using Engine::Input;
using Engine::KeyCode;

std::string Name(KeyCode key) { return std::string(Engine::KeyName(key)); }

void LockCursor(bool locked) {
    Engine::Cursor::SetLockState(locked ? Engine::CursorLockMode::Locked : Engine::CursorLockMode::None);
    Engine::Cursor::SetVisible(!locked);
}
}  // namespace

void DesktopInputController::Reflect(Engine::TypeBuilder<DesktopInputController>& t) {
    ReflectContract(t);
    t.Field("_mouseSensitivity", &DesktopInputController::_mouseSensitivity)
        .Field("_showInputInformation", &DesktopInputController::_showInputInformation)
        .Field("_runKeyCode", &DesktopInputController::_runKeyCode)
        .Field("_jumpKeyCode", &DesktopInputController::_jumpKeyCode)
        .Field("_reloadKeyCode", &DesktopInputController::_reloadKeyCode)
        .Field("_stopGameKeyCode", &DesktopInputController::_stopGameKeyCode)
        .Field("_grenadeKeyCode", &DesktopInputController::_grenadeKeyCode)
        .Field("_crouchKeyCode", &DesktopInputController::_crouchKeyCode)
        .Field("_carBrakeKeyCode", &DesktopInputController::_carBrakeKeyCode)
        .Field("_useKeyCode", &DesktopInputController::_useKeyCode)
        .Field("_availableCarText", &DesktopInputController::_availableCarText)
        .State("canUpdateVariables", &DesktopInputController::canUpdateVariables);
}

void DesktopInputController::Initialize() {
    LockCursor(true);
    Engine::World& world = Engine::World::Current();
    if (Engine::Node* player = world.FindWithTag(Tags::Player))
        _playerBehaviour = player->GetComponent<PlayerBehaviour>();
    if (Engine::Node* gm = world.FindWithTag(Tags::GameManager))
        _gameManager = gm->GetComponent<GameManager>();
    if (!_showInputInformation || !OptionsStore::Current().showKeyGuide) return;
    const std::pair<KeyCode, const char*> guide[] = {
        {_jumpKeyCode, " to jump."},
        {_reloadKeyCode, " to reload."},
        {_stopGameKeyCode, " to stop the game."},
        {_grenadeKeyCode, " to throw grenade."},
        {_crouchKeyCode, " to crouch."},
        {_carBrakeKeyCode, " to brake."},
        {_useKeyCode, " to use."},
    };
    for (const auto& [key, ending] : guide)
        Engine::Log::Info("DesktopInputController: Press Key: " + Name(key) + ending);
    Engine::Log::Info("Press 1, 2, 3...9 to change weapons");
}

void DesktopInputController::UpdateVariables() {
    const PlayerBehaviour* player = _playerBehaviour.Get();
    const bool driving = player && player->IsDrivingCar();
    if (canUpdateVariables) {
        InputController::UpdateVariables();
        _horizontalMovementVar = _horizontalCarMovementVar = Input::GetAxis("Horizontal");
        _verticalMovementVar = _verticalCarMovementVar = Input::GetAxis("Vertical");
        // The player's options set the sensitivity in force (scoped and car camera apart).
        const GameOptions& options = OptionsStore::Current();
        const bool scoping = player && player->IsScoping();
        _mouseSensitivity = options.lookSensitivity;
        const float sensitivity = driving   ? options.carCameraSensitivity
                                  : scoping ? options.scopedLookSensitivity
                                            : options.lookSensitivity;
        _horizontalRotationVar = Input::GetAxis("Mouse X") * sensitivity;
        _verticalRotationVar = Input::GetAxis("Mouse Y") * sensitivity * (options.invertY ? -1.0f : 1.0f);
        _isFirePressed = Input::GetMouseButton(0);
        ApplyActionRule(driving);
        ApplyHoldRule();
        ApplyPadLook(options.lookSensitivity > 0.0f ? sensitivity / options.lookSensitivity : 1.0f);
        ApplyPadButtons(driving);
    }
    const bool pausePressed =
        Input::GetKeyDown(_stopGameKeyCode) || Input::GetPadButtonDown(Engine::PadButton::Start);
    if (pausePressed && player && player->IsAlive()) StopResume();
}

// One rule of this list per frame: a press that meets a higher rule in the same frame is lost.
void DesktopInputController::ApplyActionRule(bool driving) {
    const bool scoping = _playerBehaviour && _playerBehaviour->IsScoping();
    const GameOptions& options = OptionsStore::Current();
    const bool holdScope = options.scopeMode == PressMode::Hold;
    if (Input::GetMouseButtonDown(1) && !driving) {
        // Held: the press opens the scope; toggled: each press opens or closes it.
        if (!scoping || !holdScope) _isScopePressed = true;
        return;
    }
    if (holdScope && Input::GetMouseButtonUp(1)) {
        if (scoping) _isScopePressed = true;
        return;
    }
    for (int i = 0; i < 9; ++i) {
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + i))) {
            _isChangeWeaponPressed = true;
            WeaponIndex = i;
            return;
        }
    }
    if (Input::GetKeyDown(_jumpKeyCode) && !driving) {
        _isJumpPressed = true;
    } else if (Input::GetKeyDown(_reloadKeyCode) && !driving) {
        _isReloadPressed = true;
    } else if (Input::GetKeyDown(_grenadeKeyCode) && !driving) {
        _isGrenadeThrowingStart = true;
    } else if (Input::GetKeyUp(_grenadeKeyCode)) {
        _isGrenadeThrow = true;
    } else if (Input::GetKeyDown(_crouchKeyCode) && !driving) {
        _isCrouchPressed = true;
    } else if (options.crouchMode == PressMode::Hold && Input::GetKeyUp(_crouchKeyCode) && !driving) {
        // Held crouch: letting go stands up again (the player's crouch flips on each press).
        _isCrouchPressed = true;
    }
}

// One rule of this second list per frame; in a frame that meets one of the first three, the
// run flag keeps its previous value.
void DesktopInputController::ApplyHoldRule() {
    if (Input::GetKeyDown(_carBrakeKeyCode)) {
        _isBrakePressed = true;
    } else if (Input::GetKeyUp(_carBrakeKeyCode)) {
        _isBrakePressed = false;
    } else if (Input::GetKeyDown(_useKeyCode)) {
        _isUsePressed = true;
    } else {
        _isRun = Input::GetKey(_runKeyCode);
    }
}

// The right stick adds to the mouse's look: past the dead zone, through the response curve, at the
// pad sensitivity, scaled like the mouse's when scoping or driving.
void DesktopInputController::ApplyPadLook(float relativeSensitivity) {
    const GameOptions& options = OptionsStore::Current();
    if (Engine::InputService* input = Engine::InputService::Current())
        input->padMoveDeadZone = options.padDeadZone;
    const Engine::Vector2 raw{Input::GetPadAxis(Engine::PadAxis::RightX),
                              Input::GetPadAxis(Engine::PadAxis::RightY)};
    const Engine::Vector2 stick = Engine::ApplyResponseCurve(
        Engine::ApplyRadialDeadZone(raw, options.padDeadZone), options.padResponseCurve);
    const float degrees = kPadLookDegreesPerSecond * options.padLookSensitivity * relativeSensitivity *
                          Engine::Time::DeltaTime();
    _horizontalRotationVar += stick.x * degrees;
    _verticalRotationVar += stick.y * degrees * (options.invertY ? -1.0f : 1.0f);
}

// Pad buttons beside the keys: right trigger fires, left trigger scopes, A jumps, B crouches on
// foot and brakes in a car, X reloads, right shoulder takes a grenade and throws it on release,
// Y uses, left shoulder takes the next weapon, a left-stick click runs.
void DesktopInputController::ApplyPadButtons(bool driving) {
    using Engine::PadButton;
    const GameOptions& options = OptionsStore::Current();
    const bool scoping = _playerBehaviour && _playerBehaviour->IsScoping();
    const bool holdScope = options.scopeMode == PressMode::Hold;
    if (Input::GetPadButton(PadButton::RightTrigger)) _isFirePressed = true;
    if (Input::GetPadButtonDown(PadButton::LeftTrigger) && !driving && (!scoping || !holdScope))
        _isScopePressed = true;
    if (holdScope && Input::GetPadButtonUp(PadButton::LeftTrigger) && scoping) _isScopePressed = true;
    if (Input::GetPadButton(PadButton::LeftStick)) _isRun = true;
    if (Input::GetPadButtonDown(PadButton::Y)) _isUsePressed = true;
    if (Input::GetPadButtonUp(PadButton::RightShoulder)) _isGrenadeThrow = true;
    if (driving) {
        if (Input::GetPadButtonDown(PadButton::B)) _isBrakePressed = true;
        if (Input::GetPadButtonUp(PadButton::B)) _isBrakePressed = false;
        return;
    }
    if (Input::GetPadButtonDown(PadButton::A)) _isJumpPressed = true;
    if (Input::GetPadButtonDown(PadButton::X)) _isReloadPressed = true;
    if (Input::GetPadButtonDown(PadButton::RightShoulder)) _isGrenadeThrowingStart = true;
    // Held crouch stands up on the release of a press this controller saw: a B that came up
    // after backing out of the pause panel is not a crouch.
    if (Input::GetPadButtonDown(PadButton::B)) {
        _isCrouchPressed = true;
        _padCrouchHeld = true;
    } else if (Input::GetPadButtonUp(PadButton::B) && _padCrouchHeld) {
        _padCrouchHeld = false;
        if (options.crouchMode == PressMode::Hold) _isCrouchPressed = true;
    }
    if (Input::GetPadButtonDown(PadButton::LeftShoulder) && _playerBehaviour) {
        const int count = static_cast<int>(_playerBehaviour->WeaponSettings().AllWeapons().size());
        if (count > 1) {
            WeaponIndex = (std::max(_playerBehaviour->CurrentWeaponIndex(), 0) + 1) % count;
            _isChangeWeaponPressed = true;
        }
    }
}

void DesktopInputController::ShowAvailableCarUI() {
    InputController::ShowAvailableCarUI();
    if (_availableCarText) _availableCarText->text = "Press " + Name(_useKeyCode) + " to get in";
}

void DesktopInputController::StopResume() {
    if (!_gameManager) return;
    if (_gameManager->IsGameStopped()) {
        _gameManager->ResumeGame();
        LockCursor(true);
    } else {
        _gameManager->StopGame();
        LockCursor(false);
    }
}

void DesktopInputController::PlayerGetInCar() { DisappearAvailableCarUI(); }

}  // namespace Harnvik
