#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/physics/Physics.h"

namespace Engine {
class Node;
}

namespace Harnvik {

class GameManager;

/// The input contract that all gameplay reads. A concrete controller samples its device into
/// these fields once per frame. Three kinds of value: levels hold until the controller changes
/// them; one-shot flags are cleared by their first reader (test, clear, act); the aim values
/// are rewritten every frame by the ray through the screen centre.
class InputController : public Engine::Component {
public:
    // Designer values.
    Engine::Ref<Engine::Node> _availableCarUI;
    Engine::Ref<Engine::Node> _reloadUI;
    float _shownReloadUITime = 2.0f;
    bool _runSupported = false;
    Engine::LayerMask _shootingLayers{Engine::Physics::DefaultRaycastLayers};

    static void Reflect(Engine::TypeBuilder<InputController>& t);

    // ---- levels ----
    float VerticalMovementVar() const { return _verticalMovementVar; }
    float HorizontalMovementVar() const { return _horizontalMovementVar; }
    bool IsRun() const { return _runSupported && _isRun; }
    float VerticalRotationVar() const { return _verticalRotationVar; }
    void SetVerticalRotationVar(float v) { _verticalRotationVar = v; }
    float HorizontalRotationVar() const { return _horizontalRotationVar; }
    void SetHorizontalRotationVar(float v) { _horizontalRotationVar = v; }
    float VerticalCarMovementVar() const { return _verticalCarMovementVar; }
    float HorizontalCarMovementVar() const { return _horizontalCarMovementVar; }
    bool IsBrakePressed() const { return _isBrakePressed; }
    bool FirePressed() const { return _isFirePressed; }
    void SetFirePressed(bool pressed) { _isFirePressed = pressed; }
    int WeaponIndex = 0;

    // ---- one-shot flags: a read that finds the flag set clears it and returns true ----
    bool IsUsePressed() { return TakeFlag(_isUsePressed); }
    bool JumpPressed() { return TakeFlag(_isJumpPressed); }
    /// Also hides the reload hint at once.
    bool ReloadPressed();
    bool IsScopePressed() { return TakeFlag(_isScopePressed); }
    bool IsCrouchPressed() { return TakeFlag(_isCrouchPressed); }
    bool IsChangeWeaponPressed() { return TakeFlag(_isChangeWeaponPressed); }
    bool IsGrenadeThrowingStart() { return TakeFlag(_isGrenadeThrowingStart); }
    bool IsGrenadeThrow() { return TakeFlag(_isGrenadeThrow); }

    // ---- aim values ----
    /// The point a shot would hit; the zero vector when the ray hits nothing.
    Engine::Vector3 PositionWhereToFire() const { return _fireShootAt; }
    /// The object last hit by the aiming ray (kept on a miss).
    Engine::Node* HitOjbect() const { return _hitObject.Get(); }
    /// Tag of the object hit this frame; "" when nothing is hit.
    const std::string& HitObjectTag() const { return _hitObjectTag; }
    Engine::Node* AvailableCarUI() const { return _availableCarUI.Get(); }

    /// Shows the reload hint and schedules its hiding after _shownReloadUITime seconds.
    void ShowReloadUI();
    virtual void ShowAvailableCarUI();
    void DisappearAvailableCarUI();
    /// Toggles pause: resume when the game is stopped, stop otherwise.
    virtual void StopResume() = 0;
    virtual void PlayerGetInCar() = 0;
    virtual void PlayerGetOutCar() = 0;

    bool isUsedReloadUI = false;

protected:
    void Start() override;
    void Update() override;

    /// One-time set-up, after the game manager is found.
    virtual void Initialize() = 0;
    /// Per-frame sampling. The base casts the aiming ray; controllers call it first.
    virtual void UpdateVariables();

    static bool TakeFlag(bool& flag) {
        if (!flag) return false;
        flag = false;
        return true;
    }

    float _verticalMovementVar = 0.0f;
    float _horizontalMovementVar = 0.0f;
    float _verticalRotationVar = 0.0f;
    float _horizontalRotationVar = 0.0f;
    bool _isRun = false;
    float _verticalCarMovementVar = 0.0f;
    float _horizontalCarMovementVar = 0.0f;
    bool _isBrakePressed = false;
    bool _isUsePressed = false;
    bool _isJumpPressed = false;
    bool _isFirePressed = false;
    bool _isReloadPressed = false;
    bool _isScopePressed = false;
    bool _isCrouchPressed = false;
    bool _isChangeWeaponPressed = false;
    bool _isGrenadeThrowingStart = false;
    bool _isGrenadeThrow = false;
    Engine::Vector3 _fireShootAt;
    Engine::Ref<Engine::Node> _hitObject;
    std::string _hitObjectTag;
    Engine::Ref<Engine::Node> _gameManagerObj;
    Engine::Ref<GameManager> _gameManager;

    /// Registers the contract's fields on a concrete controller's type.
    template <class T>
    static void ReflectContract(Engine::TypeBuilder<T>& t);

private:
    void DisableReloadUI();
};

template <class T>
void InputController::ReflectContract(Engine::TypeBuilder<T>& t) {
    t.Field("_availableCarUI", &T::_availableCarUI)
        .Field("_reloadUI", &T::_reloadUI)
        .Field("_shownReloadUITime", &T::_shownReloadUITime)
        .Field("_runSupported", &T::_runSupported)
        .Field("_shootingLayers", &T::_shootingLayers)
        .State("VerticalMovementVar", &T::_verticalMovementVar)
        .State("HorizontalMovementVar", &T::_horizontalMovementVar)
        .State("IsFirePressed", &T::_isFirePressed)
        .State("WeaponIndex", &T::WeaponIndex)
        .State("PositionWhereToFire", &T::_fireShootAt)
        .State("HitObjectTag", &T::_hitObjectTag)
        .State("isUsedReloadUI", &T::isUsedReloadUI)
        .Method("DisableReloadUI", &T::DisableReloadUI);
}

}  // namespace Harnvik
