#include "game/input/DesktopInputController.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/input/BindingsStore.h"
#include "game/input/KeyCapture.h"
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

using Action = BindingAction;

const KeyBindings& Bindings() { return BindingsStore::Current(); }

// The key the guide and hints name: the action's first key or mouse binding, else its first
// pad binding ("" when it has none).
std::string BoundLabel(Action action) {
    const InputBinding* pad = nullptr;
    for (int slot = 0; slot < KeyBindings::kSlots; ++slot) {
        const InputBinding& binding = Bindings().Get(action, slot);
        if (binding.BoundKey() != KeyCode::None) return binding.Label();
        if (!pad && !binding.IsEmpty()) pad = &binding;
    }
    return pad ? pad->Label() : std::string();
}

// A bound key's name, shortened for the one-line help: "Shift", "LMB", "Esc".
std::string HelpLabel(Action action) {
    const std::string label = BoundLabel(action);
    const std::pair<std::string_view, std::string_view> shorter[] = {
        {"Left Shift", "Shift"}, {"Left Mouse", "LMB"}, {"Right Mouse", "RMB"}, {"Escape", "Esc"}};
    for (const auto& [longName, shortName] : shorter)
        if (label == longName) return std::string(shortName);
    return label;
}

// "WASD move, Shift run, ..., Esc pause" from the bound keys ("Up/Left/Down/Right move" when a
// name is longer than one letter); an action without a binding is left out.
std::string HelpLineFromBindings() {
    const std::string keys[] = {HelpLabel(Action::MoveForward), HelpLabel(Action::MoveLeft),
                                HelpLabel(Action::MoveBack), HelpLabel(Action::MoveRight)};
    const bool letters =
        std::all_of(std::begin(keys), std::end(keys), [](const std::string& k) { return k.size() == 1; });
    std::string line;
    for (const std::string& key : keys) line += (line.empty() || letters ? "" : "/") + key;
    line += " move";
    const std::pair<Action, const char*> parts[] = {
        {Action::Run, " run"},       {Action::Jump, " jump"},       {Action::Crouch, " crouch"},
        {Action::Reload, " reload"}, {Action::Grenade, " grenade"}, {Action::Use, " car"},
        {Action::Brake, " brake"},   {Action::Fire, " fire"},       {Action::Pause, " pause"},
    };
    for (const auto& [action, what] : parts) {
        if (action == Action::Fire) line += ", mouse look";
        const std::string label = HelpLabel(action);
        if (!label.empty()) line += ", " + label + what;
    }
    return line;
}

// The movement bindings become the keys of the two movement axes (read at the next frame).
void ApplyMovementKeys() {
    Engine::InputService* input = Engine::InputService::Current();
    if (!input) return;
    const KeyBindings& b = Bindings();
    auto key = [&](Action action, int slot) { return b.Get(action, slot).BoundKey(); };
    input->SetAxisKeys("Horizontal", key(Action::MoveRight, 0), key(Action::MoveRight, 1),
                       key(Action::MoveLeft, 0), key(Action::MoveLeft, 1));
    input->SetAxisKeys("Vertical", key(Action::MoveForward, 0), key(Action::MoveForward, 1),
                       key(Action::MoveBack, 0), key(Action::MoveBack, 1));
}

void LockCursor(bool locked) {
    Engine::Cursor::SetLockState(locked ? Engine::CursorLockMode::Locked : Engine::CursorLockMode::None);
    Engine::Cursor::SetVisible(!locked);
}
}  // namespace

void DesktopInputController::Reflect(Engine::TypeBuilder<DesktopInputController>& t) {
    ReflectContract(t);
    t.Field("_mouseSensitivity", &DesktopInputController::_mouseSensitivity)
        .Field("_showInputInformation", &DesktopInputController::_showInputInformation)
        .Field("_availableCarText", &DesktopInputController::_availableCarText)
        .Field("_helpText", &DesktopInputController::_helpText)
        .State("canUpdateVariables", &DesktopInputController::canUpdateVariables);
}

void DesktopInputController::Initialize() {
    LockCursor(true);
    ApplyMovementKeys();
    Engine::World& world = Engine::World::Current();
    if (Engine::Node* player = world.FindWithTag(Tags::Player))
        _playerBehaviour = player->GetComponent<PlayerBehaviour>();
    if (Engine::Node* gm = world.FindWithTag(Tags::GameManager))
        _gameManager = gm->GetComponent<GameManager>();
    if (!_showInputInformation || !OptionsStore::Current().showKeyGuide) return;
    const std::pair<Action, const char*> guide[] = {
        {Action::Jump, " to jump."},
        {Action::Reload, " to reload."},
        {Action::Pause, " to stop the game."},
        {Action::Grenade, " to throw grenade."},
        {Action::Crouch, " to crouch."},
        {Action::Brake, " to brake."},
        {Action::Use, " to use."},
    };
    for (const auto& [action, ending] : guide) {
        const std::string label = BoundLabel(action);
        if (!label.empty()) Engine::Log::Info("DesktopInputController: Press Key: " + label + ending);
    }
    Engine::Log::Info("Press 1, 2, 3...9 to change weapons");
    // The app's own key, not a binding (app/VehicleTelemetry).
    Engine::Log::Info("Press F4 while driving to show the car's telemetry");
}

void DesktopInputController::UpdateVariables() {
    const PlayerBehaviour* player = _playerBehaviour.Get();
    const bool driving = player && player->IsDrivingCar();
    ApplyMovementKeys();
    RefreshHelpText();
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
        _isFirePressed = Bindings().Held(Action::Fire);
        ApplyActionRule(driving);
        // Held crouch stands up only on the release of a press this controller saw: a binding
        // that came up after backing out of the pause panel is no crouch.
        if (Bindings().Up(Action::Crouch)) _crouchHeld = false;
        ApplyHoldRule();
        ApplyPadLook(options.lookSensitivity > 0.0f ? sensitivity / options.lookSensitivity : 1.0f);
    }
    if (Bindings().Down(Action::Pause) && !KeyCapture::Active() && player && player->IsAlive()) StopResume();
}

// One rule of this list per frame: a press that meets a higher rule in the same frame is lost.
void DesktopInputController::ApplyActionRule(bool driving) {
    const bool scoping = _playerBehaviour && _playerBehaviour->IsScoping();
    const GameOptions& options = OptionsStore::Current();
    const KeyBindings& b = Bindings();
    const bool holdScope = options.scopeMode == PressMode::Hold;
    if (b.Down(Action::Scope) && !driving) {
        // Held: the press opens the scope; toggled: each press opens or closes it.
        if (!scoping || !holdScope) _isScopePressed = true;
        return;
    }
    if (holdScope && b.Up(Action::Scope)) {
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
    if (b.Down(Action::NextWeapon) && _playerBehaviour) {
        const int count = static_cast<int>(_playerBehaviour->WeaponSettings().AllWeapons().size());
        if (count > 1) {
            WeaponIndex = (std::max(_playerBehaviour->CurrentWeaponIndex(), 0) + 1) % count;
            _isChangeWeaponPressed = true;
            return;
        }
    }
    if (b.Down(Action::Jump) && !driving) {
        _isJumpPressed = true;
    } else if (b.Down(Action::Reload) && !driving) {
        _isReloadPressed = true;
    } else if (b.Down(Action::Grenade) && !driving) {
        _isGrenadeThrowingStart = true;
    } else if (b.Up(Action::Grenade)) {
        _isGrenadeThrow = true;
    } else if (b.Down(Action::Crouch) && !driving) {
        _isCrouchPressed = true;
        _crouchHeld = true;
    } else if (options.crouchMode == PressMode::Hold && b.Up(Action::Crouch) && _crouchHeld && !driving) {
        // Held crouch: letting go stands up again (the player's crouch flips on each press).
        _isCrouchPressed = true;
    }
}

// One rule of this second list per frame; in a frame that meets one of the first three, the
// run flag keeps its previous value.
void DesktopInputController::ApplyHoldRule() {
    const KeyBindings& b = Bindings();
    if (b.Down(Action::Brake)) {
        _isBrakePressed = true;
    } else if (b.Up(Action::Brake)) {
        _isBrakePressed = false;
    } else if (b.Down(Action::Use)) {
        _isUsePressed = true;
    } else {
        _isRun = b.Held(Action::Run);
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

void DesktopInputController::RefreshHelpText() {
    Engine::Text* help = _helpText.Get();
    if (!help) return;
    if (!_helpTextRead) {
        _sceneHelpText = help->text;
        _helpTextBindings = KeyBindings::Defaults();
        _helpTextRead = true;
    }
    if (Bindings() == _helpTextBindings) return;
    _helpTextBindings = Bindings();
    help->text = _helpTextBindings == KeyBindings::Defaults() ? _sceneHelpText : HelpLineFromBindings();
}

void DesktopInputController::ShowAvailableCarUI() {
    InputController::ShowAvailableCarUI();
    if (_availableCarText) _availableCarText->text = "Press " + BoundLabel(Action::Use) + " to get in";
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
