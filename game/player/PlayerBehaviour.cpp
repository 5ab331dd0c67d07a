/*
 * Drives the player from input, once per frame, while alive, not stopped and not in a car. Update
 * runs the input steps first, then noise, the aiming flag, air control and gravity, which read the
 * flags those steps set. Reloads and grenade throws begin in a step and end in an animation event,
 * and the flags held in between block conflicting actions. The spine turn and the left-hand grip
 * are applied separately, in LateUpdate and OnAnimatorIK, from the same flags.
 */
#include "game/player/PlayerBehaviour.h"

#include <algorithm>
#include <string>

#include "game/camera/TPSCamera.h"
#include "game/common/Tags.h"
#include "game/input/InputController.h"
#include "game/weapons/PlayerWeapon.h"
#include "platform/animation/Animator.h"
#include "platform/animation/HumanBones.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"

namespace Harnvik {

using Engine::Vector3;

// ---- settings records ----

void PlayerBehaviour::AnimationParameters::Reflect(Engine::TypeBuilder<AnimationParameters>& t) {
    using A = AnimationParameters;
    t.Field("_verticalMovementFloat", &A::_verticalMovementFloat)
        .Field("_horizontalMovementFloat", &A::_horizontalMovementFloat)
        .Field("_runBool", &A::_runBool)
        .Field("_aimingBool", &A::_aimingBool)
        .Field("_reloadTrigger", &A::_reloadTrigger)
        .Field("_jumpBool", &A::_jumpBool)
        .Field("_groundedBool", &A::_groundedBool)
        .Field("_crouchBool", &A::_crouchBool)
        .Field("_standGrenadeTrigger", &A::_standGrenadeTrigger)
        .Field("_standThrowGrenadeTrigger", &A::_standThrowGrenadeTrigger)
        .Field("_carBool", &A::_carBool)
        .Field("_dieTrigger", &A::_dieTrigger);
}

void PlayerBehaviour::PlayerWeaponSettings::Reflect(Engine::TypeBuilder<PlayerWeaponSettings>& t) {
    using W = PlayerWeaponSettings;
    t.Field("_allWeapons", &W::_allWeapons)
        .Field("_currentWeapon", &W::_currentWeapon)
        .Field("_bulletCountText", &W::_bulletCountText)
        .Field("_grenade", &W::_grenade)
        .Field("_grenadePosition", &W::_grenadePosition)
        .Field("_grenadeArmParent", &W::_grenadeArmParent)
        .Field("_skin", &W::_skin);
}

void PlayerBehaviour::PlayerSounds::Reflect(Engine::TypeBuilder<PlayerSounds>& t) {
    using S = PlayerSounds;
    t.Field("_audioSource", &S::_audioSource)
        .Field("_jumpSound", &S::_jumpSound)
        .Field("_landSound", &S::_landSound)
        .Field("_zoomInSound", &S::_zoomInSound)
        .Field("_zoomOutSound", &S::_zoomOutSound)
        .Field("_changeWeaponSound", &S::_changeWeaponSound);
}

void PlayerBehaviour::PlayerSounds::PlaySound(const std::shared_ptr<Engine::AudioClip>& clip) {
    // A missing clip or source is reported and the call has no other effect, so the actions that
    // call this go on without sound.
    if (!clip || !_audioSource) {
        Engine::Log::Error("PlayerBehaviour: Sound is not settuped.");
        return;
    }
    // These sounds share one source, whose clip is replaced on each call.
    _audioSource->clip = clip;
    _audioSource->Play();
}

void PlayerBehaviour::PlayerIKSettings::Reflect(Engine::TypeBuilder<PlayerIKSettings>& t) {
    using I = PlayerIKSettings;
    t.Field("_lookAt", &I::_lookAt)
        .Field("_spine", &I::_spine)
        .Field("_spineRotation", &I::_spineRotation)
        .Field("_spineRotationAiming", &I::_spineRotationAiming);
}

void PlayerBehaviour::PlayerCrouchSettings::Reflect(Engine::TypeBuilder<PlayerCrouchSettings>& t) {
    using C = PlayerCrouchSettings;
    t.Field("_characterHeightCrouching", &C::_characterHeightCrouching)
        .Field("_characterCenterCrouching", &C::_characterCenterCrouching)
        .Field("_cameraOffset", &C::_cameraOffset);
}

void PlayerBehaviour::PlayerMovementSettings::Reflect(Engine::TypeBuilder<PlayerMovementSettings>& t) {
    using M = PlayerMovementSettings;
    t.Field("_groundLayers", &M::_groundLayers)
        .Field("_airSpeed", &M::_airSpeed)
        .Field("_jumpSpeed", &M::_jumpSpeed)
        .Field("_jumpTime", &M::_jumpTime);
}

void PlayerBehaviour::Reflect(Engine::TypeBuilder<PlayerBehaviour>& t) {
    using P = PlayerBehaviour;
    t.Field("_animationsParameters", &P::_animationsParameters)
        .Field("_weaponSettings", &P::_weaponSettings)
        .Field("_sounds", &P::_sounds)
        .Field("_ikSettings", &P::_ikSettings)
        .Field("_crouchSettings", &P::_crouchSettings)
        .Field("_movementSettings", &P::_movementSettings)
        .Field("_cameraBehaviour", &P::_cameraBehaviour)
        .State("IsAlive", &P::_isAlive)
        .State("IsDrivingCar", &P::_isDrivingCar)
        .State("IsScoping", &P::_isScoping)
        .State("IsGameStopped", &P::_isGameStopped)
        .State("IsRunning", &P::_isRunning)
        .State("IsCrouching", &P::_isCrouching)
        .State("IsAiming", &P::_isAiming)
        .State("IsReloading", &P::_isReloading)
        .State("IsThrowingGrenade", &P::_isThrowingGrenade)
        .State("Noise", &P::_noise)
        .State("CurrentWeaponIndex", &P::_currentWeaponIndex)
        .Method("Die", &P::Die)
        .Method("StartJumping", &P::StartJumping)
        .Method("FinishedJumping", &P::FinishedJumping)
        .Method("LandSound", &P::LandSound)
        .Method("FinishedReloading", &P::FinishedReloading)
        .Method("GrenadeStartFlying", &P::GrenadeStartFlying)
        .Method("GrenadeThrown", &P::GrenadeThrown);
}

// Changes the reference only. The caller switches the nodes on or off and updates
// _currentWeaponBehaviour, as ChangeWeaponStep does.
void PlayerBehaviour::PlayerWeaponSettings::SetCurrentWeapon(Engine::Node* weapon) {
    _currentWeapon = weapon;
}

// Sets the cached component alone; neither the weapon node nor the ammunition text is touched.
void PlayerBehaviour::SetCurrentWeaponBehaviour(PlayerWeapon* weapon) { _currentWeaponBehaviour = weapon; }

// ---- creation ----

void PlayerBehaviour::Awake() {
    Engine::Node& node = GetNode();
    // A wrong tag is logged and setup continues, but components that look the player up by this
    // tag, such as HeadBob and PlayerAim, depend on it.
    if (node.Tag() != Tags::Player) Engine::Log::Error("PlayerBehaviour: Player has to be tagged as Player.");
    if (Engine::LayerMask::LayerToName(node.Layer()) != "Player")
        Engine::Log::Error("PlayerBehaviour: Player has to be layered as Player.");

    _characterController = node.GetComponent<Engine::CharacterController>();
    _animator = node.GetComponent<Engine::Animator>();

    // Guns are told apart by their tags: the last gun sharing the current gun's tag gives the index.
    const auto& weapons = _weaponSettings.AllWeapons();
    Engine::Node* current = _weaponSettings.CurrentWeapon();
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        Engine::Node* weapon = weapons[i].Get();
        if (!weapon) continue;
        weapon->SetActive(false);
        // With guns tagged A, B, A and a current gun tagged A, the index ends as 2.
        if (current && weapon->Tag() == current->Tag()) _currentWeaponIndex = static_cast<int>(i);
    }
    if (current) {
        _currentWeaponBehaviour = current->GetComponent<PlayerWeapon>();
        // Switched on after the loop, which turns off the listed guns, the current one included.
        current->SetActive(true);
    }
    // Needs _currentWeaponBehaviour, so it follows the lookup above.
    UpdateBulletsCountText();

    Engine::Node* input = Engine::World::Current().FindWithTag(Tags::InputController);
    if (!input) {
        Engine::Log::Error("Player: did not find InputController in the game.");
        return;
    }
    _inputController = input->GetComponent<InputController>();

    if (auto* capsule = _characterController.Get()) {
        // The standing size is recorded before any crouch changes the capsule; CrouchOffOn
        // restores these values.
        _characterInitialHeight = capsule->height;
        _characterInitiaCenter = capsule->center;
    }
}

// The rig builds its skeleton when it wakes, after content references are linked: a template
// that names no spine gets the rig's spine bone here.
void PlayerBehaviour::Start() {
    // A spine already set is kept.
    if (_ikSettings.Spine()) return;
    if (const Engine::Animator* animator = _animator.Get())
        _ikSettings.SetSpine(animator->GetBoneTransform(Engine::HumanBodyBones::Spine));
}

// ---- frame tick ----

void PlayerBehaviour::Update() {
    // Gravity and the animator parameters stop along with the input, so on these frames the
    // animator keeps the values it was last given.
    if (!_isAlive || _isGameStopped || _isDrivingCar) return;
    // Must come first: the noise, aiming and movement code below reads the axes and flags set
    // here.
    SetAnimatorParameters();
    UpdatePlayerNoise();
    UpdateAimingIkSupport();
    // Air control is skipped while crouching, whereas gravity still applies.
    if (!_isCrouching) JumpingAirControl(_strafe, _forward);
    ApplyGravity();
    if (auto* animator = _animator.Get()) {
        // The ground is tested again here, after this frame's moves, rather than reusing an
        // earlier answer.
        animator->SetBool(_animationsParameters.GroundedBool(), IsGrounded());
        animator->SetBool(_animationsParameters.JumpBool(), _jumpingTriggered);
    }
}

// The steps use _inputController without testing it, so they rely on the check here. Their order
// matters: the weapon change comes first, so that firing and reloading act on the new gun, and the
// run rule comes last, because it reads the reload, grenade, jump, crouch and scope flags the
// others may have changed.
void PlayerBehaviour::SetAnimatorParameters() {
    InputController* input = _inputController.Get();
    if (!input) return;
    // _forward holds the horizontal axis and _strafe the vertical one. The calls to
    // JumpingAirControl and ApplyMovement pass _strafe first, so the vertical axis ends up as
    // their forward motion.
    _forward = input->HorizontalMovementVar();
    _strafe = input->VerticalMovementVar();
    ChangeWeaponStep();
    JumpStep();
    FireStep();
    ReloadStep();
    ReloadHintStep();
    GrenadeTakeOutStep();
    GrenadeThrowStep();
    ScopeToggleStep();
    CrouchStep();
    RunRuleStep();
}

// A change press during a reload is consumed and lost; during a grenade throw it is allowed.
void PlayerBehaviour::ChangeWeaponStep() {
    if (!_inputController->IsChangeWeaponPressed() || _isReloading) return;
    const auto& weapons = _weaponSettings.AllWeapons();
    const int count = static_cast<int>(weapons.size());
    const int index = _inputController->WeaponIndex;
    // Choosing the gun already held, or an index past the end of the list, changes nothing and
    // plays no sound.
    if (count == 0 || index == _currentWeaponIndex || index >= count) return;
    _currentWeaponIndex = index;
    _sounds.PlaySound(_sounds.ChangeWeaponSound());
    // The scope closes while the old gun is still current, so that gun gets ScopeDisactivate and
    // its custom-hands setting decides whether the skin is shown again.
    if (_isScoping) ScopeOff();
    if (Engine::Node* inHand = _weaponSettings.CurrentWeapon()) inHand->SetActive(false);
    _inputController->WeaponIndex = std::clamp(index, 0, count - 1);
    Engine::Node* next = weapons[static_cast<std::size_t>(_inputController->WeaponIndex)].Get();
    _weaponSettings.SetCurrentWeapon(next);
    // An empty slot leaves no weapon behaviour, which the other steps test for.
    _currentWeaponBehaviour = next ? next->GetComponent<PlayerWeapon>() : nullptr;
    if (next) next->SetActive(true);
    UpdateBulletsCountText();
}

void PlayerBehaviour::JumpStep() {
    if (!_inputController->JumpPressed()) return;
    // A jump press closes the scope even when it then only stands the player up or Jump refuses
    // it.
    if (_isScoping) ScopeOff();
    // While crouched, the press means standing up; a second press is needed to jump.
    if (_isCrouching) {
        CrouchOffOn();
    } else {
        Jump();
    }
}

// Held fire shoots at the gun's own rate: the gun clears CanShoot after each shot until it re-arms.
// Only a shot that leaves the gun kicks the camera; a dry fire does not.
void PlayerBehaviour::FireStep() {
    PlayerWeapon* weapon = _currentWeaponBehaviour.Get();
    if (!_inputController->FirePressed() || !weapon || !weapon->CanShoot() || _isThrowingGrenade) return;
    // Counted before Fire is called, so the last round in the magazine still kicks.
    if (weapon->BulletsInMag() >= 1) {
        if (TPSCamera* camera = _cameraBehaviour.Get())
            camera->Recoil(weapon->MinDeviationAlongY(), weapon->MaxDeviationAlongY(),
                           weapon->DeviationAlongX(), weapon->ShakeForce());
    }
    Vector3 target = _inputController->PositionWhereToFire();
    // A zero vector stands for no target, and the shot then goes toward the look-at node. Without
    // that node the zero vector is passed on unchanged.
    if (target == Vector3::Zero() && _ikSettings.LookAt()) target = _ikSettings.LookAt()->Position();
    weapon->Fire(target);
    UpdateBulletsCountText();
}

// A press that is not allowed now (full magazine, no reserve, grenade in hand) is consumed and lost.
// The reload ends with the clip's FinishedReloading.
void PlayerBehaviour::ReloadStep() {
    if (!_inputController->ReloadPressed()) return;
    PlayerWeapon* weapon = _currentWeaponBehaviour.Get();
    if (!weapon || !weapon->CanReload() || _isReloading || _isThrowingGrenade ||
        weapon->BulletsInMag() == weapon->MagCapacity() || weapon->BulletsAmount() < 1)
        return;
    if (auto* animator = _animator.Get()) animator->SetTrigger(_animationsParameters.ReloadTrigger());
    weapon->Reload();
    // Stays set until FinishedReloading; meanwhile weapon changes, grenades, scoping and running
    // are refused.
    _isReloading = true;
    _reloadUI_Shown = false;
    if (_isScoping && weapon->ScopeSettings().IsScopeAvailable()) ScopeOff();
}

// Offered once per empty magazine; the next reload start re-arms it.
void PlayerBehaviour::ReloadHintStep() {
    const PlayerWeapon* weapon = _currentWeaponBehaviour.Get();
    // A capacity below 1 means the gun has no magazine to refill, so no hint is offered for it.
    if (!weapon || weapon->BulletsInMag() > 0 || weapon->MagCapacity() < 1 || _isReloading || _reloadUI_Shown)
        return;
    _reloadUI_Shown = true;
    _inputController->ShowReloadUI();
}

// Every take-out makes a new grenade in the hand (there is no count); its fuse runs from here.
void PlayerBehaviour::GrenadeTakeOutStep() {
    if (!_inputController->IsGrenadeThrowingStart() || _isThrowingGrenade || _isReloading) return;
    if (_isScoping) ScopeOff();
    if (auto* animator = _animator.Get()) animator->SetTrigger(_animationsParameters.StandGrenadeTrigger());
    // Set before the template is checked, so the throw animation can still be played through
    // without a grenade. GrenadeThrown clears it.
    _isThrowingGrenade = true;

    const std::shared_ptr<Engine::Prefab>& grenadeTemplate = _weaponSettings.Grenade();
    if (!grenadeTemplate) {
        // Logged on the first attempt only, as each later take-out would repeat it.
        if (!_reportedNoGrenade)
            Engine::Log::Error("PlayerBehaviour: no grenade template set; the throw is empty.");
        _reportedNoGrenade = true;
        return;
    }
    Engine::Node* parent = _weaponSettings.GrenadeArmParent();
    const Engine::Node* hand = _weaponSettings.GrenadePosition();
    // The grenade appears at the hand position, else at the arm parent, else at the player. In
    // each case it is attached to the arm parent.
    const Engine::Node& at = hand ? *hand : (parent ? *parent : GetNode());
    Engine::Node* grenade = Engine::Instantiate(*grenadeTemplate, at.Position(), at.Rotation(), parent);
    if (!grenade) return;
    // A kinematic body is not moved by forces or gravity, so the grenade follows its parent until
    // GrenadeStartFlying releases it.
    if (auto* body = grenade->GetComponent<Engine::Rigidbody>()) body->isKinematic = true;
    _currentGrenade = grenade;
}

// The grenade leaves the hand only at the clip's GrenadeStartFlying.
void PlayerBehaviour::GrenadeThrowStep() {
    // Ignored unless a take-out came first. The flag stays set here, since the throw is over only
    // at GrenadeThrown.
    if (!_inputController->IsGrenadeThrow() || !_isThrowingGrenade) return;
    if (auto* animator = _animator.Get())
        animator->SetTrigger(_animationsParameters.StandThrowGrenadeTrigger());
}

// A press without a scope on the gun, during a reload or with a grenade in hand is consumed and lost.
void PlayerBehaviour::ScopeToggleStep() {
    if (!_inputController->IsScopePressed()) return;
    const PlayerWeapon* weapon = _currentWeaponBehaviour.Get();
    if (!weapon || !weapon->ScopeSettings().IsScopeAvailable() || _isReloading || _isThrowingGrenade) return;
    // The zoom sounds belong to this toggle; the other callers close the scope through ScopeOff
    // without one.
    if (_isScoping) {
        ScopeOff();
        _sounds.PlaySound(_sounds.ZoomOutSound());
    } else {
        ScopeOn();
        _sounds.PlaySound(_sounds.ZoomInSound());
    }
}

void PlayerBehaviour::CrouchStep() {
    if (_inputController->IsCrouchPressed()) CrouchOffOn();
}

void PlayerBehaviour::RunRuleStep() {
    // Worked out afresh on each frame, so running resumes by itself once the blocking action ends
    // and the key is still held. The vertical axis must be positive: sideways or backward movement
    // does not run.
    _isRunning = _inputController->IsRun() && !_isReloading && !_isThrowingGrenade &&
                 !_inputController->FirePressed() && !_jumpingTriggered && !_isCrouching && !_isScoping &&
                 _strafe > 0.0f;
    ApplyMovement(_strafe, _forward, _isRunning);
}

void PlayerBehaviour::ApplyMovement(float run, float strafe, bool isRunning) {
    Engine::Animator* animator = _animator.Get();
    if (!animator) return;
    // The first argument feeds the vertical parameter and the second the horizontal one.
    // UpdatePlayerNoise reads both back in the same frame.
    animator->SetFloat(_animationsParameters.VerticalMovementFloat(), run);
    animator->SetFloat(_animationsParameters.HorizontalMovementFloat(), strafe);
    animator->SetBool(_animationsParameters.RunBool(), isRunning);
}

void PlayerBehaviour::UpdatePlayerNoise() {
    const PlayerWeapon* weapon = _currentWeaponBehaviour.Get();
    bool moving = false;
    if (const Engine::Animator* animator = _animator.Get()) {
        moving = animator->GetFloat(_animationsParameters.VerticalMovementFloat()) != 0.0f ||
                 animator->GetFloat(_animationsParameters.HorizontalMovementFloat()) != 0.0f;
    }
    // The first match wins. A gun that cannot shoot yet gives 30 whatever the player does, so a
    // shot fired while crouch-walking reads 30 until the gun re-arms, then 3.
    if (weapon && !weapon->CanShoot()) {
        _noise = 30.0f;
    } else if (moving) {
        _noise = _isCrouching ? 3.0f : 5.0f;
    } else if (_jumpingTriggered) {
        // Reached only without movement input: a jump while moving counts as 5, not 7.
        _noise = 7.0f;
    } else {
        _noise = 0.0f;
    }
}

void PlayerBehaviour::UpdateAimingIkSupport() {
    _isAiming = true;
    // A running player lowers the gun only from a vertical axis of 0.5 upward, so at 0.3 the aim
    // stays on.
    if (_isReloading || _isThrowingGrenade || (_isRunning && _strafe >= 0.5f)) _isAiming = false;
    // Applied second, so it overrides the line above: a reload while crouched still aims. Being
    // off the ground forces the aim only when neither reloading nor scoping.
    if (_isCrouching || _isJumping || (!IsGrounded() && !_isReloading && !_isScoping)) _isAiming = true;
    if (auto* animator = _animator.Get()) animator->SetBool(_animationsParameters.AimingBool(), _isAiming);
}

void PlayerBehaviour::JumpingAirControl(float forward, float strafe) {
    Engine::CharacterController* capsule = _characterController.Get();
    if (!capsule || IsGrounded()) return;
    _movementControl =
        GetNode().TransformDirection(Vector3{strafe, 0.0f, forward}) * _movementSettings.AirSpeed();
    capsule->Move(_movementControl * Engine::Time::DeltaTime());
}

void PlayerBehaviour::ApplyGravity() {
    Engine::CharacterController* capsule = _characterController.Get();
    if (!capsule) return;
    const float dt = Engine::Time::DeltaTime();
    if (IsGrounded()) {
        // On the ground the fall speed is held at its base value instead of building up over time.
        _gravity = _baseGravity;
        _resetGravity = false;
    } else {
        // True only on the first frame off the ground: the fall starts from _resetGravityValue,
        // not from the grounded value, and the flag keeps later frames from restarting it.
        if (!_resetGravity) {
            _gravity = _resetGravityValue;
            _resetGravity = true;
        }
        _gravity += dt * _gravityModifier;
    }
    // _gravity is a downward speed, hence the minus sign. During a jump the constant JumpSpeed
    // replaces it, but _gravity keeps growing while airborne, so the fall after the jump starts at
    // the speed built up by then.
    const float v = _jumpingTriggered ? _movementSettings.JumpSpeed() : -_gravity;
    capsule->Move(Vector3{0.0f, v * dt, 0.0f});
}

// Sweeps a sphere of the capsule's radius down from one up-vector above the node, over half the
// capsule's height. With height 2 and radius 0.5 the sphere's underside ends 1 - 1 - 0.5 = -0.5,
// half a unit below the node's position. A crouched capsule with another height changes that
// reach. Without a capsule the answer is false.
bool PlayerBehaviour::IsGrounded() const {
    const Engine::CharacterController* capsule = _characterController.Get();
    if (!capsule) return false;
    const Engine::Node& node = GetNode();
    Engine::RaycastHit hit;
    return Engine::Physics::SphereCast(node.Position() + node.Up(), capsule->radius, Vector3::Down(), hit,
                                       capsule->height * 0.5f);
}

void PlayerBehaviour::Jump() {
    // Refuses a second jump while the first is still rising, and any jump from the air.
    if (_jumpingTriggered || !IsGrounded()) return;
    _sounds.PlaySound(_sounds.JumpSound());
    // From here ApplyGravity moves the player up at JumpSpeed until StopJump clears the flag. A
    // speed of 5 held for 0.2 s rises about 1 unit.
    _jumpingTriggered = true;
    StartTask("StopJump", StopJump());
}

Engine::Task PlayerBehaviour::StopJump() {
    co_await Engine::WaitForSeconds{_movementSettings.JumpTime()};
    // Ends the upward push only. _isJumping is a separate flag, set and cleared by the clip's
    // events.
    _jumpingTriggered = false;
}

// Standing up does not test for room overhead: the full capsule comes back at once.
void PlayerBehaviour::CrouchOffOn() {
    // Both the crouch key and a jump press while crouched come through this one toggle.
    _isCrouching = !_isCrouching;
    if (auto* animator = _animator.Get()) animator->SetBool(_animationsParameters.CrouchBool(), _isCrouching);
    Engine::CharacterController* capsule = _characterController.Get();
    TPSCamera* camera = _cameraBehaviour.Get();
    if (_isCrouching) {
        if (capsule) {
            capsule->center = _crouchSettings.CharacterCenterCrouching();
            capsule->height = _crouchSettings.CharacterHeightCrouching();
        }
        if (camera)
            camera->UpdatePivotLocalPosition(camera->StartPivotPosition() - _crouchSettings.CameraOffset());
    } else {
        if (capsule) {
            capsule->center = _characterInitiaCenter;
            capsule->height = _characterInitialHeight;
        }
        if (camera) camera->UpdatePivotLocalPosition(camera->StartPivotPosition());
    }
}

void PlayerBehaviour::Die() {
    // Update stops from here on, so flags cleared below are not worked out again by it.
    _isAlive = false;
    if (auto* capsule = _characterController.Get()) {
        capsule->detectCollisions = false;
        capsule->SetEnabled(false);  // out of casts too, so bullets no longer find the body
    }
    Engine::Animator* animator = _animator.Get();
    // A death in the car fires no death trigger, but the rest of this method still applies.
    if (animator && !_isDrivingCar) animator->SetTrigger(_animationsParameters.DieTrigger());
    _isAiming = false;
    if (animator) animator->SetBool("IsAiming", false);
    // Lets the scope notifiers, the skin and the gun leave the scoped state, which no later input
    // step would do.
    if (_isScoping) ScopeOff();
}

// ---- scope and ammunition counter ----

void PlayerBehaviour::AddScopeNotifier(IScopeNotifier* notifier) { _scopeNotifiers.emplace_back(notifier); }

void PlayerBehaviour::ScopeOn() {
    _isScoping = true;
    // Walks a copy of the list, so a notifier added during a callback cannot invalidate the loop.
    // Entries whose target no longer resolves are skipped.
    for (const auto& notifier : std::vector<Engine::Ref<IScopeNotifier>>(_scopeNotifiers))
        if (IScopeNotifier* n = notifier.Get()) n->ScopeActive();
    PlayerWeapon* weapon = _currentWeaponBehaviour.Get();
    // A gun with its own scoped hands replaces the player's skin, which is hidden until ScopeOff.
    if (weapon && weapon->ScopeSettings().UseCustomHands() && _weaponSettings.Skin())
        _weaponSettings.Skin()->SetActive(false);
    if (weapon) weapon->ScopeActive();
}

void PlayerBehaviour::ScopeOff() {
    // Cleared before the callbacks, so a notifier that asks IsScoping already gets the new state.
    _isScoping = false;
    for (const auto& notifier : std::vector<Engine::Ref<IScopeNotifier>>(_scopeNotifiers))
        if (IScopeNotifier* n = notifier.Get()) n->ScopeDisactivate();
    PlayerWeapon* weapon = _currentWeaponBehaviour.Get();
    if (weapon && weapon->ScopeSettings().UseCustomHands() && _weaponSettings.Skin())
        _weaponSettings.Skin()->SetActive(true);
    if (weapon) weapon->ScopeDisactivate();
}

void PlayerBehaviour::UpdateBulletsCountText() {
    Engine::Text* text = _weaponSettings.BulletCountText();
    const PlayerWeapon* weapon = _currentWeaponBehaviour.Get();
    if (!text || !weapon) return;
    // Reserve first, then the magazine: 90 in reserve and 30 loaded reads "90/30".
    text->text = std::to_string(weapon->BulletsAmount()) + "/" + std::to_string(weapon->BulletsInMag());
}

// ---- animation events ----

void PlayerBehaviour::StartJumping() { _isJumping = true; }
void PlayerBehaviour::FinishedJumping() { _isJumping = false; }
void PlayerBehaviour::LandSound() { _sounds.PlaySound(_sounds.LandSound()); }
void PlayerBehaviour::FinishedReloading() {
    // The gun finishes before the text is refreshed, so the counter shows the amounts after the
    // reload. ChangeWeaponStep refuses changes during a reload, so it does not swap the gun in
    // between.
    if (PlayerWeapon* weapon = _currentWeaponBehaviour.Get()) weapon->ReloadFinished();
    _isReloading = false;
    UpdateBulletsCountText();
}

// A grenade that went off in the hand has left nothing to release. The push is one physics
// step's force: the throw speed is kThrowForce x the fixed step / the grenade's mass.
void PlayerBehaviour::GrenadeStartFlying() {
    Engine::Node* grenade = _currentGrenade.Get();
    if (!grenade) return;
    // Detached before the push, so the arm's motion no longer carries the grenade.
    grenade->SetParent(nullptr, true);
    auto* body = grenade->GetComponent<Engine::Rigidbody>();
    if (!body) return;
    // Must precede AddForce, because a kinematic body does not respond to forces.
    body->isKinematic = false;
    const Engine::Camera* camera = Engine::Camera::Main();
    // The throw follows the view, or the player's facing when there is no main camera.
    const Vector3 forward = camera ? camera->GetNode().Forward() : GetNode().Forward();
    body->AddForce(forward * kThrowForce);
}

// Lifts the block on firing, reloading, scoping, running and a new take-out.
void PlayerBehaviour::GrenadeThrown() { _isThrowingGrenade = false; }

// ---- spine and IK ----

void PlayerBehaviour::LateUpdate() { PositionSpine(); }

// Runs after the frame's pose is written, so the turn shows until the next animation phase.
// It does not look at the player's state: after death aiming and the scope are off anyway.
void PlayerBehaviour::PositionSpine() {
    const PlayerWeapon* weapon = _currentWeaponBehaviour.Get();
    const bool customHands = weapon && weapon->ScopeSettings().UseCustomHands();
    // The spine turns while aiming, and also while scoped unless the gun brings its own hands.
    // Reloading upright on the ground without a scope does neither, so the clip's pose stays.
    if (!_isAiming && !(_isScoping && !customHands)) return;
    Engine::Node* spine = _ikSettings.Spine();
    const Engine::Node* lookAt = _ikSettings.LookAt();
    if (!spine || !lookAt) return;
    spine->LookAt(lookAt->Position());
    // The offset is added after LookAt, which sets the rotation anew and would wipe out an earlier
    // turn. Which offset applies depends on the scope, not on _isAiming.
    spine->Rotate(_isScoping ? _ikSettings.SpineRotationAiming() : _ikSettings.SpineRotation());
}

// The left hand grips the gun unless the clip needs it (reload, grenade). The layer is not used.
void PlayerBehaviour::OnAnimatorIK(int /*layer*/) {
    Engine::Animator* animator = _animator.Get();
    if (!animator) return;
    using Engine::AvatarIKGoal;
    if (_isReloading || _isThrowingGrenade) {
        // The weights are set to zero explicitly, since the ones from an earlier call would
        // otherwise keep pulling the hand to the gun.
        animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0.0f);
        animator->SetIKRotationWeight(AvatarIKGoal::LeftHand, 0.0f);
        animator->SetLookAtWeight(0.0f);
        return;
    }
    const PlayerWeapon* weapon = _currentWeaponBehaviour.Get();
    const Engine::Node* grip = weapon ? weapon->LeftHandIk() : nullptr;
    // A gun without a grip leaves the hand to the clip rather than pulling it to the origin.
    const float weight = grip ? 1.0f : 0.0f;
    animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, weight);
    animator->SetIKRotationWeight(AvatarIKGoal::LeftHand, weight);
    if (!grip) return;
    // The grip is read on each call, so the hand follows the gun as it moves.
    animator->SetIKPosition(AvatarIKGoal::LeftHand, grip->Position());
    animator->SetIKRotation(AvatarIKGoal::LeftHand, grip->Rotation());
}

}  // namespace Harnvik
