#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/common/IScopeNotifier.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Task.h"
#include "platform/core/Vector.h"
#include "platform/physics/Physics.h"

namespace Engine {
class Animator;
class AudioClip;
class AudioSource;
class CharacterController;
class Node;
class Prefab;
class Text;
}  // namespace Engine

namespace Harnvik {

class InputController;
class PlayerWeapon;
class TPSCamera;

/// The player character's controller, on the node tagged "Player" beside its CharacterController
/// and Animator. Each frame it reads the input contract, turns presses into actions, feeds the
/// animator and moves the capsule for gravity, jumping and air steering only: on the ground the
/// capsule moves sideways by the animator's root motion alone.
class PlayerBehaviour : public Engine::Component {
public:
    /// Names of the animator parameters this component writes.
    class AnimationParameters {
    public:
        static void Reflect(Engine::TypeBuilder<AnimationParameters>& t);
        const std::string& VerticalMovementFloat() const { return _verticalMovementFloat; }
        const std::string& HorizontalMovementFloat() const { return _horizontalMovementFloat; }
        const std::string& RunBool() const { return _runBool; }
        const std::string& AimingBool() const { return _aimingBool; }
        const std::string& ReloadTrigger() const { return _reloadTrigger; }
        const std::string& JumpBool() const { return _jumpBool; }
        const std::string& GroundedBool() const { return _groundedBool; }
        const std::string& CrouchBool() const { return _crouchBool; }
        const std::string& StandGrenadeTrigger() const { return _standGrenadeTrigger; }
        const std::string& StandThrowGrenadeTrigger() const { return _standThrowGrenadeTrigger; }
        const std::string& CarBool() const { return _carBool; }
        const std::string& DieTrigger() const { return _dieTrigger; }

    private:
        std::string _verticalMovementFloat = "Forward";
        std::string _horizontalMovementFloat = "Strafe";
        std::string _runBool = "IsRun";
        std::string _aimingBool = "IsAiming";
        std::string _reloadTrigger = "Reload";
        std::string _jumpBool = "IsJumping";
        std::string _groundedBool = "IsGrounded";
        std::string _crouchBool = "IsCrouch";
        std::string _standGrenadeTrigger = "StandGrenade";
        std::string _standThrowGrenadeTrigger = "ThrowGrenade";
        std::string _carBool = "InCar";
        std::string _dieTrigger = "Died";
    };

    /// The guns carried, the grenade and the visible body.
    class PlayerWeaponSettings {
    public:
        static void Reflect(Engine::TypeBuilder<PlayerWeaponSettings>& t);
        /// Every gun carried, each a child node with a PlayerWeapon; the order is the weapon index.
        const std::vector<Engine::Ref<Engine::Node>>& AllWeapons() const { return _allWeapons; }
        /// The gun in hand; the designer's value is the starting gun.
        Engine::Node* CurrentWeapon() const { return _currentWeapon.Get(); }
        void SetCurrentWeapon(Engine::Node* weapon);
        Engine::Text* BulletCountText() const { return _bulletCountText.Get(); }
        const std::shared_ptr<Engine::Prefab>& Grenade() const { return _grenade; }
        Engine::Node* GrenadePosition() const { return _grenadePosition.Get(); }
        Engine::Node* GrenadeArmParent() const { return _grenadeArmParent.Get(); }
        Engine::Node* Skin() const { return _skin.Get(); }

    private:
        std::vector<Engine::Ref<Engine::Node>> _allWeapons;
        Engine::Ref<Engine::Node> _currentWeapon;
        Engine::Ref<Engine::Text> _bulletCountText;
        std::shared_ptr<Engine::Prefab> _grenade;
        Engine::Ref<Engine::Node> _grenadePosition;
        Engine::Ref<Engine::Node> _grenadeArmParent;
        Engine::Ref<Engine::Node> _skin;
    };

    /// The player's own sound source (not the footsteps' one) and its clips.
    class PlayerSounds {
    public:
        static void Reflect(Engine::TypeBuilder<PlayerSounds>& t);
        const std::shared_ptr<Engine::AudioClip>& JumpSound() const { return _jumpSound; }
        const std::shared_ptr<Engine::AudioClip>& LandSound() const { return _landSound; }
        const std::shared_ptr<Engine::AudioClip>& ZoomInSound() const { return _zoomInSound; }
        const std::shared_ptr<Engine::AudioClip>& ZoomOutSound() const { return _zoomOutSound; }
        const std::shared_ptr<Engine::AudioClip>& ChangeWeaponSound() const { return _changeWeaponSound; }
        /// Plays `clip` from the start on the player's source, replacing what it plays; a missing
        /// clip (or source) logs one error line and plays nothing.
        void PlaySound(const std::shared_ptr<Engine::AudioClip>& clip);

    private:
        Engine::Ref<Engine::AudioSource> _audioSource;
        std::shared_ptr<Engine::AudioClip> _jumpSound;
        std::shared_ptr<Engine::AudioClip> _landSound;
        std::shared_ptr<Engine::AudioClip> _zoomInSound;
        std::shared_ptr<Engine::AudioClip> _zoomOutSound;
        std::shared_ptr<Engine::AudioClip> _changeWeaponSound;
    };

    /// The aim point and the spine the upper body turns with.
    class PlayerIKSettings {
    public:
        static void Reflect(Engine::TypeBuilder<PlayerIKSettings>& t);
        /// Where the spine looks; also the shot target when the crosshair is on nothing.
        Engine::Node* LookAt() const { return _lookAt.Get(); }
        Engine::Node* Spine() const { return _spine.Get(); }
        Engine::Vector3 SpineRotation() const { return _spineRotation; }
        Engine::Vector3 SpineRotationAiming() const { return _spineRotationAiming; }
        /// Names the spine bone when the designer named none (the rig builds its bones at wake).
        void SetSpine(Engine::Node* spine) { _spine = spine; }

    private:
        Engine::Ref<Engine::Node> _lookAt;
        Engine::Ref<Engine::Node> _spine;
        Engine::Vector3 _spineRotation;
        Engine::Vector3 _spineRotationAiming;
    };

    /// Capsule and camera geometry while crouched.
    class PlayerCrouchSettings {
    public:
        static void Reflect(Engine::TypeBuilder<PlayerCrouchSettings>& t);
        float CharacterHeightCrouching() const { return _characterHeightCrouching; }
        Engine::Vector3 CharacterCenterCrouching() const { return _characterCenterCrouching; }
        /// Subtracted from the camera pivot's designed position while crouched.
        Engine::Vector3 CameraOffset() const { return _cameraOffset; }

    private:
        float _characterHeightCrouching = 1.2f;
        Engine::Vector3 _characterCenterCrouching{0.0f, 0.6f, 0.0f};
        Engine::Vector3 _cameraOffset{0.4f, 0.0f, 0.0f};
    };

    /// Air steering and the jump.
    class PlayerMovementSettings {
    public:
        static void Reflect(Engine::TypeBuilder<PlayerMovementSettings>& t);
        /// Offered to designers; the ground test uses the default cast mask.
        Engine::LayerMask GroundLayers() const { return _groundLayers; }
        /// Steering speed in the air at full input, m/s.
        float AirSpeed() const { return _airSpeed; }
        /// Upward speed during the jump phase, m/s.
        float JumpSpeed() const { return _jumpSpeed; }
        /// Length of the jump phase, s.
        float JumpTime() const { return _jumpTime; }

    private:
        Engine::LayerMask _groundLayers;
        float _airSpeed = 3.0f;
        float _jumpSpeed = 8.0f;
        float _jumpTime = 0.25f;
    };

    static void Reflect(Engine::TypeBuilder<PlayerBehaviour>& t);

    // ---- read-only state ----
    const AnimationParameters& AnimationParams() const { return _animationsParameters; }
    const PlayerWeaponSettings& WeaponSettings() const { return _weaponSettings; }
    const PlayerIKSettings& IKSettings() const { return _ikSettings; }
    TPSCamera* CameraBehaviour() const { return _cameraBehaviour.Get(); }
    bool IsRunning() const { return _isRunning; }
    bool IsThrowingGrenade() const { return _isThrowingGrenade; }
    bool IsAlive() const { return _isAlive; }
    bool IsScoping() const { return _isScoping; }
    bool IsCrouching() const { return _isCrouching; }
    bool IsReloading() const { return _isReloading; }
    /// Hearing radius of the player in metres, updated every frame tick that runs.
    float Noise() const { return _noise; }
    Engine::Animator* GetAnimator() const { return _animator.Get(); }
    Engine::CharacterController* GetCharacterController() const { return _characterController.Get(); }

    // ---- read/write state ----
    PlayerWeapon* CurrentWeaponBehaviour() const { return _currentWeaponBehaviour.Get(); }
    void SetCurrentWeaponBehaviour(PlayerWeapon* weapon);
    /// Makes `weapon` the gun in hand of the weapon settings (the adapter's saved weapon).
    void SetCurrentWeaponOfSettings(Engine::Node* weapon) { _weaponSettings.SetCurrentWeapon(weapon); }
    int CurrentWeaponIndex() const { return _currentWeaponIndex; }
    void SetCurrentWeaponIndex(int index) { _currentWeaponIndex = index; }
    bool IsAiming() const { return _isAiming; }
    void SetIsAiming(bool aiming) { _isAiming = aiming; }
    bool IsDrivingCar() const { return _isDrivingCar; }
    void SetIsDrivingCar(bool driving) { _isDrivingCar = driving; }
    bool IsGameStopped() const { return _isGameStopped; }
    /// Set by the player's game notifier adapter: while stopped the frame tick does nothing.
    void SetIsGameStopped(bool stopped) { _isGameStopped = stopped; }

    // ---- operations ----
    /// Kills the player: capsule collisions off, "Died" (unless driving), aiming off, scope closed.
    /// The frame tick does nothing afterwards.
    void Die();
    /// Starts a jump when no jump phase runs and the ground test succeeds.
    void Jump();
    /// Writes the movement parameters of the animator: forward/back, sideways and the run flag.
    void ApplyMovement(float run, float strafe, bool isRunning);
    /// Opens the scope: observers first (in registration order), then the body and the gun.
    void ScopeOn();
    /// Closes the scope in the same order.
    void ScopeOff();
    /// Appends a scope observer; the same observer may be added twice and is then told twice.
    void AddScopeNotifier(IScopeNotifier* notifier);
    /// Shows "reserve/magazine" of the gun in hand on the ammunition counter.
    void UpdateBulletsCountText();

    /// The force that throws the grenade along the main camera's forward, over one physics step.
    static constexpr float kThrowForce = 2000.0f;

protected:
    void Awake() override;
    /// Takes the rig's spine bone when no spine is set.
    void Start() override;
    void Update() override;
    /// Turns the spine toward the aim point after the frame's pose (see PositionSpine).
    void LateUpdate() override;
    /// The IK pass: the left hand on the gun's grip, or free while reloading or handling a grenade.
    void OnAnimatorIK(int layer) override;

    // Designer values.
    AnimationParameters _animationsParameters;
    PlayerWeaponSettings _weaponSettings;
    PlayerSounds _sounds;
    PlayerIKSettings _ikSettings;
    PlayerCrouchSettings _crouchSettings;
    PlayerMovementSettings _movementSettings;
    Engine::Ref<TPSCamera> _cameraBehaviour;

    Engine::Ref<PlayerWeapon> _currentWeaponBehaviour;
    float _characterInitialHeight = 0.0f;
    Engine::Vector3 _characterInitiaCenter;
    Engine::Ref<Engine::CharacterController> _characterController;
    Engine::Ref<Engine::Animator> _animator;
    Engine::Ref<InputController> _inputController;
    bool _isRunning = false;
    bool _isThrowingGrenade = false;
    bool _isReloading = false;
    bool _isCrouching = false;
    bool _isDrivingCar = false;
    bool _isScoping = false;
    bool _isAiming = false;
    bool _isJumping = false;
    float _noise = 0.0f;
    std::vector<Engine::Ref<IScopeNotifier>> _scopeNotifiers;
    bool _isAlive = true;
    bool _isGameStopped = false;
    int _currentWeaponIndex = -1;
    // The two names are swapped against what they hold: _forward is the sideways input and
    // _strafe the forward/back input. Every use follows the content, so sideways stays sideways.
    float _forward = 0.0f;
    float _strafe = 0.0f;
    bool _reloadUI_Shown = false;
    Engine::Ref<Engine::Node> _currentGrenade;
    bool _jumpingTriggered = false;
    Engine::Vector3 _movementControl;
    bool _resetGravity = false;
    float _gravity = 0.0f;
    // Fixed tuning, not designer values.
    float _gravityModifier = 9.81f;
    float _baseGravity = 50.0f;
    float _resetGravityValue = 1.2f;
    bool _reportedNoGrenade = false;

private:
    // The action step and its parts, in the order they run each frame.
    void SetAnimatorParameters();
    void ChangeWeaponStep();
    void JumpStep();
    void FireStep();
    void ReloadStep();
    void ReloadHintStep();
    void GrenadeTakeOutStep();
    void GrenadeThrowStep();
    void ScopeToggleStep();
    void CrouchStep();
    void RunRuleStep();

    void UpdatePlayerNoise();
    void UpdateAimingIkSupport();
    /// While aiming, or scoped with a gun without custom hands: spine forward at the aim point,
    /// then the designer's extra turn (the scoped one while the scope is open).
    void PositionSpine();
    void JumpingAirControl(float forward, float strafe);
    void ApplyGravity();
    /// The ground test: a fresh sphere cast down from one metre above the node's origin.
    bool IsGrounded() const;
    void CrouchOffOn();
    Engine::Task StopJump();

    // Animation events, called by name from the clips.
    void StartJumping();
    void FinishedJumping();
    void LandSound();
    void FinishedReloading();
    void GrenadeStartFlying();
    void GrenadeThrown();
};

}  // namespace Harnvik
