#pragma once

#include <vector>

#include "game/input/InputController.h"

namespace Engine {
class Text;
}

namespace Harnvik {

class PlayerBehaviour;
class Touchpad;
class VirtualJoystick;

/// Touch for the input contract. On-screen buttons call the public handlers below (pairs on a
/// button's pointer-down and pointer-up); each frame the controller takes movement from the
/// stick and look values from the first pressed pad, writes the kill counter and, with
/// auto-shoot on, holds fire exactly while an enemy is under the crosshair. It shows one group
/// of controls on foot and another in a car, and the scope button only for a scoped weapon.
class MobileInputController : public InputController {
public:
    std::vector<Engine::Ref<Engine::Node>> _independentGameObjects;
    std::vector<Engine::Ref<Engine::Node>> _playerOutCarObjects;
    std::vector<Engine::Ref<Engine::Node>> _playerInCarObjects;
    Engine::Ref<VirtualJoystick> _joystick;
    /// Look areas in priority order: the first pressed one counts.
    std::vector<Engine::Ref<Touchpad>> _touchpads;
    bool _isAutoShoot = false;
    Engine::Ref<Engine::Node> _scopeButton;
    /// Take the auto-shoot choice from the stored settings at set-up.
    bool _saveData = true;
    /// The kill counter.
    Engine::Ref<Engine::Text> text;

    static void Reflect(Engine::TypeBuilder<MobileInputController>& t);

    const std::vector<Engine::Ref<Engine::Node>>& IndependentGameObjects() const {
        return _independentGameObjects;
    }
    const std::vector<Engine::Ref<Engine::Node>>& PlayerOutCarObjects() const { return _playerOutCarObjects; }
    const std::vector<Engine::Ref<Engine::Node>>& PlayerInCarObjects() const { return _playerInCarObjects; }
    bool IsScopeAvailable() const { return _isScopeAvailable; }
    bool IsAutoShoot() const { return _isAutoShoot; }

    void StopResume() override;
    void PlayerGetInCar() override;
    void PlayerGetOutCar() override;

    /// Shows the scope button when the weapon at set-up had a scope, hides it otherwise.
    void ShowScopeButton();
    /// Hides every control group.
    void InvisibleAllUI();

    // ---- button handlers ----
    void CarFwdActivate() { _verticalCarMovementVar = 1.0f; }
    void CarFwdDeactivate() { _verticalCarMovementVar = 0.0f; }
    void CarBwdActivate() { _verticalCarMovementVar = -1.0f; }
    void CarBwdDeactivate() { _verticalCarMovementVar = 0.0f; }
    void CarRightActivate() { _horizontalCarMovementVar = 1.0f; }
    void CarRightDeactivate() { _horizontalCarMovementVar = 0.0f; }
    void CarLeftActivate() { _horizontalCarMovementVar = -1.0f; }
    void CarLeftDeactivate() { _horizontalCarMovementVar = 0.0f; }
    void BrakePressed() { _isBrakePressed = true; }
    void BrakeDontPressed() { _isBrakePressed = false; }
    void ScopePressed() { _isScopePressed = true; }
    void Crouch() { _isCrouchPressed = true; }
    void GrenadeStart() { _isGrenadeThrowingStart = true; }
    void GrenadeThrow() { _isGrenadeThrow = true; }
    void Jump() { _isJumpPressed = true; }
    void Reload() { _isReloadPressed = true; }
    void Use() { _isUsePressed = true; }
    void FirePressedTrue() { _isFirePressed = true; }
    void FirePressedFalse() { _isFirePressed = false; }
    /// Requests the next weapon of the player's list, wrapping to the first after the last.
    void UpdateWeaponIndex();

protected:
    void Initialize() override;
    void UpdateVariables() override;

private:
    bool _isScopeAvailable = false;
    Engine::Ref<PlayerBehaviour> _playerBehaviour;
};

}  // namespace Harnvik
