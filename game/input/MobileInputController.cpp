/*
 * Turns touch controls into the values of the input contract. Initialize sets up the on-foot
 * screen and reads the scope and weapon index from the player; getting in and out of a car then
 * swaps the two control groups. Input comes in two ways: button handlers write levels and one-shot
 * flags at the moment they are called, while UpdateVariables polls the stick and touchpads every
 * frame. Auto-shoot joins the two, as it writes the same fire level that the fire button's
 * handlers do.
 */
#include "game/input/MobileInputController.h"

#include <string>

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/hud/KillCounter.h"
#include "game/input/Touchpad.h"
#include "game/input/VirtualJoystick.h"
#include "game/menus/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "game/weapons/PlayerWeapon.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace Harnvik {
namespace {
// Unset entries are skipped, so a list may have gaps.
void SetAllActive(const std::vector<Engine::Ref<Engine::Node>>& nodes, bool active) {
    for (const auto& node : nodes)
        if (node) node->SetActive(active);
}
}  // namespace

void MobileInputController::Reflect(Engine::TypeBuilder<MobileInputController>& t) {
    // This also registers DisableReloadUI, which the base class schedules and cancels by that
    // name.
    ReflectContract(t);
    using M = MobileInputController;
    t.Field("_independentGameObjects", &M::_independentGameObjects)
        .Field("_playerOutCarObjects", &M::_playerOutCarObjects)
        .Field("_playerInCarObjects", &M::_playerInCarObjects)
        .Field("_joystick", &M::_joystick)
        .Field("_touchpads", &M::_touchpads)
        .Field("_isAutoShoot", &M::_isAutoShoot)
        .Field("_scopeButton", &M::_scopeButton)
        .Field("_saveData", &M::_saveData)
        .Field("text", &M::text)
        .State("_isScopeAvailable", &M::_isScopeAvailable)
        .Method("CarFwdActivate", &M::CarFwdActivate)
        .Method("CarFwdDeactivate", &M::CarFwdDeactivate)
        .Method("CarBwdActivate", &M::CarBwdActivate)
        .Method("CarBwdDeactivate", &M::CarBwdDeactivate)
        .Method("CarRightActivate", &M::CarRightActivate)
        .Method("CarRightDeactivate", &M::CarRightDeactivate)
        .Method("CarLeftActivate", &M::CarLeftActivate)
        .Method("CarLeftDeactivate", &M::CarLeftDeactivate)
        .Method("BrakePressed", &M::BrakePressed)
        .Method("BrakeDontPressed", &M::BrakeDontPressed)
        .Method("ScopePressed", &M::ScopePressed)
        .Method("Crouch", &M::Crouch)
        .Method("GrenadeStart", &M::GrenadeStart)
        .Method("GrenadeThrow", &M::GrenadeThrow)
        .Method("Jump", &M::Jump)
        .Method("Reload", &M::Reload)
        .Method("Use", &M::Use)
        .Method("FirePressedTrue", &M::FirePressedTrue)
        .Method("FirePressedFalse", &M::FirePressedFalse)
        .Method("UpdateWeaponIndex", &M::UpdateWeaponIndex)
        .Method("StopResume", &M::StopResume);
}

void MobileInputController::Initialize() {
    SetAllActive(_playerOutCarObjects, true);
    // Runs after the on-foot group is switched on, so the hint starts hidden even if it is listed
    // in that group.
    DisappearAvailableCarUI();
    SetAllActive(_playerInCarObjects, false);
    // With _saveData off, the value set on the component stands.
    if (_saveData) _isAutoShoot = SaveLoad::IsAutoShoot();
    Engine::Node* playerNode = Engine::World::Current().FindWithTag(Tags::Player);
    _playerBehaviour = playerNode ? playerNode->GetComponent<PlayerBehaviour>() : nullptr;
    if (!_playerBehaviour) {
        // Without a player there is no weapon to ask: no scope button, weapon index 0.
        Engine::Log::Error("MobileInputController: No Player with PlayerBehaviour script was found.");
        _isScopeAvailable = false;
        ShowScopeButton();
        return;
    }
    const PlayerWeapon* weapon = _playerBehaviour->CurrentWeaponBehaviour();
    _isScopeAvailable = weapon && weapon->ScopeSettings().IsScopeAvailable();
    ShowScopeButton();
    WeaponIndex = _playerBehaviour->CurrentWeaponIndex();
}

void MobileInputController::UpdateVariables() {
    // Must come first: the auto-shoot test at the end reads the tag this cast writes.
    InputController::UpdateVariables();
    if (text) text->text = KillCounter::Line(GameManager::deathtoll, GameManager::maxno);
    for (const auto& ref : _touchpads) {
        Touchpad* pad = ref.Get();
        // An unpressed pad zeroes the look and lets the loop go on; the first pressed one writes
        // its values and ends it. With only the second of two pads pressed, the first pass writes
        // 0 and the second the real values. With none pressed the look ends at 0, so the view does
        // not keep turning after the finger lifts.
        if (!pad || !pad->IsPressed()) {
            _verticalRotationVar = 0.0f;
            _horizontalRotationVar = 0.0f;
            continue;
        }
        _verticalRotationVar = pad->VertivalValue();
        _horizontalRotationVar = pad->HorizontalValue();
        break;
    }
    if (const VirtualJoystick* stick = _joystick.Get()) {
        _horizontalMovementVar = stick->HorizontalValue();
        _verticalMovementVar = stick->VerticalValue();
        _isRun = stick->IsRun();
    }
    // Matches any tag that contains "Enemy", so "EnemyHead" would count as well. The level is
    // rewritten every frame, which means that with auto-shoot on, a press of the fire button lasts
    // only until the next update.
    if (_isAutoShoot) _isFirePressed = _hitObjectTag.find("Enemy") != std::string::npos;
}

void MobileInputController::StopResume() {
    if (!_gameManager) return;
    // Asks the manager rather than keeping a flag here, so the toggle stays right when something
    // else stops or resumes the game.
    if (_gameManager->IsGameStopped())
        _gameManager->ResumeGame();
    else
        _gameManager->StopGame();
}

void MobileInputController::PlayerGetInCar() {
    SetAllActive(_playerInCarObjects, true);
    SetAllActive(_playerOutCarObjects, false);
    // Boarding only drives the hint while on foot: without this it would go on asking a driver
    // to get in.
    DisappearAvailableCarUI();
}

void MobileInputController::PlayerGetOutCar() {
    SetAllActive(_playerInCarObjects, false);
    SetAllActive(_playerOutCarObjects, true);
    // Has to follow the group switch: if the scope button is in the on-foot group, the line above
    // has just shown it, even for a weapon without a scope.
    ShowScopeButton();
}

void MobileInputController::ShowScopeButton() {
    if (_scopeButton) _scopeButton->SetActive(_isScopeAvailable);
}

// Getting in or out of a car shows its group again, but nothing in this class switches the
// independent objects back on.
void MobileInputController::InvisibleAllUI() {
    SetAllActive(_independentGameObjects, false);
    SetAllActive(_playerOutCarObjects, false);
    SetAllActive(_playerInCarObjects, false);
}

// Raises the one-shot flag and moves the index in the same call, so a reader that finds the flag
// set also finds the new index.
void MobileInputController::UpdateWeaponIndex() {
    _isChangeWeaponPressed = true;
    const int count =
        _playerBehaviour ? static_cast<int>(_playerBehaviour->WeaponSettings().AllWeapons().size()) : 0;
    // With three weapons, index 2 becomes 3 and wraps to 0. Without a player the count is 0, so
    // the index always returns to 0.
    ++WeaponIndex;
    if (WeaponIndex >= count) WeaponIndex = 0;
}

}  // namespace Harnvik
