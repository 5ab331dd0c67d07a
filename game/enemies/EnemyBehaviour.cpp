/*
 * Each frame the enemy picks one reaction to the player (patrol, search or attack) from his noise,
 * a view cone and a sight ray. The reaction does not move the body: it sets _forward and _strafe,
 * which Update then hands to the animator before applying gravity through the character
 * controller. The last noticed position steers the search, while a separate aim point serves the
 * gun and freezes shortly before a shot. Start has to find the player and the needed components
 * before Update does anything. Lethal damage and contact with the car he drives both end in
 * EnemyDieBy, which takes effect once.
 */
#include "game/enemies/EnemyBehaviour.h"

#include <algorithm>
#include <string>

#include "game/common/Layers.h"
#include "game/common/Tags.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/flow/GameManager.h"
#include "game/hud/RadarableObject.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

namespace Harnvik {

using Engine::Vector3;

namespace {
// Radius within which a patrolling enemy counts as standing at its waypoint.
constexpr float kWaypointReach = 1.5f;
// Stopping distance given to an agent that came with none.
constexpr float kDefaultStoppingDistance = 1.3f;
// The player is aimed at and ray-tested this far above his node (his chest).
constexpr float kRayTargetHeight = 1.0f;
// Shots are aimed this far above the player's node, half a metre higher than the sight ray.
constexpr float kShotHeight = 1.5f;
// Both rates are per second: a frame closes rate × frame time of the remaining difference, at most
// all of it.
constexpr float kTurnRate = 10.0f;
constexpr float kSpeedRate = 5.0f;
// Shortest and longest strafe leg, in seconds.
constexpr float kStrafeLegMin = 0.5f;
constexpr float kStrafeLegMax = 1.2f;
}  // namespace

void EnemyBehaviour::EnemyAnimationParameters::Reflect(Engine::TypeBuilder<EnemyAnimationParameters>& t) {
    t.Field("forwardHash", &EnemyAnimationParameters::forwardHash)
        .Field("strafeHash", &EnemyAnimationParameters::strafeHash)
        .Field("dieHash", &EnemyAnimationParameters::dieHash);
}

void EnemyBehaviour::EnemyVisionSettings::Reflect(Engine::TypeBuilder<EnemyVisionSettings>& t) {
    t.Field("visionPosition", &EnemyVisionSettings::visionPosition)
        .Field("visionLayers", &EnemyVisionSettings::visionLayers);
}

void EnemyBehaviour::WaypointBase::Reflect(Engine::TypeBuilder<WaypointBase>& t) {
    t.Field("destination", &WaypointBase::destination).Field("waitTime", &WaypointBase::waitTime);
}

void EnemyBehaviour::EnemyPatrollingSettings::Reflect(Engine::TypeBuilder<EnemyPatrollingSettings>& t) {
    t.Field("waypoints", &EnemyPatrollingSettings::waypoints);
}

void EnemyBehaviour::EnemyWeaponSettings::Reflect(Engine::TypeBuilder<EnemyWeaponSettings>& t) {
    t.Field("weapon", &EnemyWeaponSettings::weapon)
        .Field("timeBeforeShot", &EnemyWeaponSettings::timeBeforeShot);
}

void EnemyBehaviour::EnemyDeathSettings::Reflect(Engine::TypeBuilder<EnemyDeathSettings>& t) {
    t.Field("isRagdolled", &EnemyDeathSettings::isRagdolled)
        .Field("enemyDieTime", &EnemyDeathSettings::enemyDieTime)
        .Field("items", &EnemyDeathSettings::items);
}

void EnemyBehaviour::EnemyAIBehaviour::Reflect(Engine::TypeBuilder<EnemyAIBehaviour>& t) {
    t.Field("attackMotion", &EnemyAIBehaviour::attackMotion)
        .Field("searchSettings", &EnemyAIBehaviour::searchSettings);
}

void EnemyBehaviour::Reflect(Engine::TypeBuilder<EnemyBehaviour>& t) {
    // ShootToPlayer passes "CantLookAtPlayer" to Invoke as a string, so that string and the name
    // registered here have to stay the same.
    t.Field("_animationParameters", &EnemyBehaviour::_animationParameters)
        .Field("_visionSettings", &EnemyBehaviour::_visionSettings)
        .Field("_patrollingSettings", &EnemyBehaviour::_patrollingSettings)
        .Field("_weaponSettings", &EnemyBehaviour::_weaponSettings)
        .Field("_deathSettings", &EnemyBehaviour::_deathSettings)
        .Field("_aiBehaviour", &EnemyBehaviour::_aiBehaviour)
        .Field("_shootRadius", &EnemyBehaviour::_shootRadius)
        .Field("_bloodEffect", &EnemyBehaviour::_bloodEffect)
        .Field("_gravity", &EnemyBehaviour::_gravity)
        .Field("_fieldOfView", &EnemyBehaviour::_fieldOfView)
        .State("_state", &EnemyBehaviour::_state)
        .State("_isAlive", &EnemyBehaviour::_isAlive)
        .State("_HP", &EnemyBehaviour::_HP)
        .State("_forward", &EnemyBehaviour::_forward)
        .State("_strafe", &EnemyBehaviour::_strafe)
        .State("_waypointIndex", &EnemyBehaviour::_waypointIndex)
        .State("_previousPlayerPosition", &EnemyBehaviour::_previousPlayerPosition)
        .Method("CantLookAtPlayer", &EnemyBehaviour::CantLookAtPlayer)
        .Method("EnemyDie", &EnemyBehaviour::EnemyDie);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void EnemyBehaviour::Start() {
    Engine::Node& node = GetNode();
    _navMeshAgent = node.GetComponent<Engine::NavMeshAgent>();
    if (_navMeshAgent) {
        // The agent only plans: root motion carries the body.
        _navMeshAgent->speed = 0.0f;
        _navMeshAgent->acceleration = 0.0f;
        // MoveToPosition walks while the remaining distance is above this value, so zero would
        // demand standing exactly on the target.
        if (_navMeshAgent->stoppingDistance == 0.0f)
            _navMeshAgent->stoppingDistance = kDefaultStoppingDistance;
    }
    // The ragdoll stays passive while the enemy lives.
    Engine::Rigidbody::SetKinematicInChildren(node, true, true);

    // From here on an early return leaves _ready false, and Update then does nothing, not even
    // gravity.
    Engine::Node* player = Engine::World::Current().FindWithTag(Tags::Player);
    if (!player) {
        Engine::Log::Error("EnemyBehaviour: no Player found in the game.");
        return;
    }
    _player = player;
    _playerBehaviour = player->GetComponent<PlayerBehaviour>();
    _capsuleCollider = node.GetComponent<Engine::CapsuleCollider>();
    _characterController = node.GetComponent<Engine::CharacterController>();
    _animator = node.GetComponent<Engine::Animator>();
    // As a trigger the capsule reports contacts to OnTriggerEnter, which is how a car kills the
    // enemy.
    if (_capsuleCollider) _capsuleCollider->isTrigger = true;

    if (!_playerBehaviour) {
        Engine::Log::Error("EnemyBehaviour: the Player node has no PlayerBehaviour.");
        return;
    }
    // Update and its helpers use these four references without a null check, so _ready must stay
    // false when one is missing.
    if (!_capsuleCollider || !_characterController || !_animator || !_navMeshAgent) {
        std::string missing;
        if (!_navMeshAgent) missing += " NavMeshAgent";
        if (!_characterController) missing += " CharacterController";
        if (!_capsuleCollider) missing += " CapsuleCollider";
        if (!_animator) missing += " Animator";
        Engine::Log::Error("EnemyBehaviour: GameObject '" + node.Name() + "' lacks" + missing +
                           "; it stays inert.");
        return;
    }

    const EnemyWeapon* weapon = _weaponSettings.weapon.Get();
    const float timeBeforeShot = _weaponSettings.timeBeforeShot;
    // The aim freezes ShootFrequency - timeBeforeShot seconds after a shot, so that delay has to
    // be above zero: 1 s and 0.25 s give 0.75 s. This check and those below only report; the enemy
    // still runs.
    if (timeBeforeShot < 0.0f || (weapon && timeBeforeShot >= weapon->ShootFrequency()))
        Engine::Log::Error(
            "EnemyBehaviour: WeaponSettings.timeBeforeShot has to be more or equal 0 and less than "
            "EnemyWeapon.shootFrequency");
    const std::size_t waypoints = _patrollingSettings.waypoints.size();
    if (waypoints == 1 || waypoints == 2)
        Engine::Log::Error(
            "EnemyBehaviour: PatrollingSettings amount of waypoints has to be more than 2 or equal 0");
    // With start position 0, rfind can match only at the beginning, so this is a prefix test.
    if (node.Tag().rfind(Tags::Enemy, 0) != 0)
        Engine::Log::Error("EnemyBahaviour: GameObject doesn't have tag that starts with Enemy...");
    if (Engine::LayerMask::LayerToName(node.Layer()) != Layers::EnemyBase)
        Engine::Log::Error("EnemyBahaviour: GameObject has to be layered as EnemyBase.");
    if (!_visionSettings.visionPosition)
        Engine::Log::Error(
            "EnemyBehaviour: VisionSettings.visionPosition is not set; the enemy sees nothing.");
    if (!weapon)
        Engine::Log::Error("EnemyBehaviour: WeaponSettings.weapon is not set; the enemy cannot shoot.");
    _ready = true;
}

// ---------------------------------------------------------------------------------------------
// Perception

float EnemyBehaviour::DistaceToPlayer() const {
    // Measured in 3D, so height counts. Update checks _player before this can be reached.
    return Vector3::Distance(GetNode().Position(), _player->Position());
}

// Noise works as a hearing radius: a noise of 12 is heard at 11.9 but not at 12, and walls play no
// part.
bool EnemyBehaviour::PlayerNoiseNotice() const { return _playerBehaviour->Noise() > DistaceToPlayer(); }

// The limit applies to either side of forward: with 80, a player at 75 degrees is inside the cone
// and one at 85 is not.
bool EnemyBehaviour::PlayerVisionNotice() const {
    const Vector3 toPlayer = _player->Position() - GetNode().Position();
    return Vector3::Angle(GetNode().Forward(), toPlayer) <= _fieldOfView;
}

bool EnemyBehaviour::PlayerRayNotice() {
    Engine::Node* eyes = _visionSettings.visionPosition.Get();
    if (!eyes) return false;
    // Turning the eyes makes their forward vector the ray direction. They stay turned even when
    // the test fails.
    eyes->LookAt(_player->Position() + Vector3::Up() * kRayTargetHeight);
    Engine::RaycastHit hit;
    // The ray has no length limit because Update compares the distance with _shootRadius itself.
    // The hit decides alone, so an obstacle on visionLayers hides the player.
    if (!Engine::Physics::Raycast(eyes->Position(), eyes->Forward(), hit, Engine::Mathf::Infinity,
                                  _visionSettings.visionLayers))
        return false;
    const Engine::Node* seen = hit.GetNode();
    if (!seen) return false;
    // A node tagged Car counts as seeing the player while he is driving and as an obstacle
    // otherwise.
    if (seen->CompareTag(_player->Tag())) return true;
    return seen->CompareTag(Tags::Car) && _playerBehaviour->IsDrivingCar();
}

// ---------------------------------------------------------------------------------------------
// The frame

void EnemyBehaviour::Update() {
    if (!_ready || !_isAlive) return;
    if (!_player || !_playerBehaviour) return;  // the player left the scene

    if (!_playerBehaviour->IsAlive()) {
        Patrol();
    } else if (PlayerNoiseNotice()) {
        // A noise gives the position away even without sight, so the search target is refreshed
        // before the ray is tested. With the default radius, a player heard and seen at 39 m is
        // attacked; one heard behind a wall is searched for.
        _previousPlayerPosition = _player->Position();
        if (PlayerRayNotice() && DistaceToPlayer() < _shootRadius) {
            Attack();
        } else {
            _state = EnemyState::Search;
            Search();
        }
    } else if (PlayerVisionNotice() && PlayerRayNotice()) {
        // Reached only when both cone and ray succeed. The cone is tested first, so the eyes are
        // not turned for an unheard player outside it.
        _previousPlayerPosition = _player->Position();
        if (DistaceToPlayer() < _shootRadius) {
            Attack();
        } else {
            _state = EnemyState::Search;
            Search();
        }
    } else {
        // The player went unnoticed this frame. An attack turns into a search of the last stored
        // position, and a search goes on; no case here returns to Patrol.
        switch (_state) {
            case EnemyState::Attack:
                _state = EnemyState::Search;
                Search();
                break;
            case EnemyState::Search:
                Search();
                break;
            case EnemyState::Patrol:
                Patrol();
                break;
        }
    }

    _animator->SetFloat(_animationParameters.forwardHash, _forward);
    _animator->SetFloat(_animationParameters.strafeHash, _strafe);
    UpdateEnemyGravity();
}

void EnemyBehaviour::Attack() {
    // Remembered so that Update can turn the attack into a search once the player is lost.
    _state = EnemyState::Attack;
    if (_aiBehaviour.attackMotion == AttackMotion::Strafe) {
        ShootingStrafe();
    } else {
        _forward = 0.0f;
        _strafe = 0.0f;
    }
    ShootToPlayer();
}

void EnemyBehaviour::Search() {
    if (_aiBehaviour.searchSettings == SearchSettings::Search) {
        MoveToPosition(_previousPlayerPosition);
    } else {
        _forward = 0.0f;
        _strafe = 0.0f;
    }
}

void EnemyBehaviour::Patrol() {
    const auto& waypoints = _patrollingSettings.waypoints;
    if (waypoints.empty()) return;
    // Keeps the index valid if it no longer fits the list. The empty list has returned above, so
    // the upper bound is at least 0.
    _waypointIndex = std::clamp(_waypointIndex, 0, static_cast<int>(waypoints.size()) - 1);
    const WaypointBase& waypoint = waypoints[static_cast<std::size_t>(_waypointIndex)];
    const Engine::Node* destination = waypoint.destination.Get();
    // A waypoint whose node is gone holds the enemy where it stands.
    const Vector3 target = destination ? destination->Position() : GetNode().Position();

    _strafe = 0.0f;
    _navMeshAgent->SetDestination(target);
    LookAtPosition(_navMeshAgent->SteeringTarget());
    if (Vector3::Distance(GetNode().Position(), target) <= kWaypointReach) {
        _forward = LerpSpeed(_forward, 0.0f, kSpeedRate);
        // Frames spent out of reach reload the wait, so the countdown starts at the full waitTime
        // on arrival: 2 s lasts about 100 frames of 0.02 s. An enemy that starts on its first
        // waypoint has 0 left and moves on at once.
        _currentWaitTime -= Engine::Time::DeltaTime();
        if (_currentWaitTime <= 0.0f)
            _waypointIndex = (_waypointIndex + 1) % static_cast<int>(waypoints.size());
    } else {
        _forward = LerpSpeed(_forward, 1.0f, kSpeedRate);
        _currentWaitTime = waypoint.waitTime;
    }
}

void EnemyBehaviour::MoveToPosition(Vector3 target) {
    _strafe = 0.0f;
    // Re-plan only for a new destination; an agent with none has not planned the origin either.
    if (!_navMeshAgent->HasDestination() || _navMeshAgent->Destination() != target)
        _navMeshAgent->SetDestination(target);
    float goal = 0.0f;
    // Within the stopping distance the goal stays 0, so the enemy eases to a halt and keeps its
    // heading.
    if (_navMeshAgent->RemainingDistance() > _navMeshAgent->stoppingDistance) {
        LookAtPosition(_navMeshAgent->SteeringTarget());
        goal = 1.0f;
    }
    _forward = LerpSpeed(_forward, goal, kSpeedRate);
}

void EnemyBehaviour::ShootingStrafe() {
    // _timeLeft counts up the time spent on the current leg. The leg length starts at 0, so the
    // first call with a positive frame time already flips _canMoveLeft from true to false: the
    // first leg runs at -1, the next at 1.
    _timeLeft += Engine::Time::DeltaTime();
    if (_timeLeft > _shootingStrafeTime) {
        _shootingStrafeTime = Engine::Random::Range(kStrafeLegMin, kStrafeLegMax);
        _timeLeft = 0.0f;
        _canMoveLeft = !_canMoveLeft;
    }
    _forward = 0.0f;
    _strafe = _canMoveLeft ? 1.0f : -1.0f;
}

void EnemyBehaviour::ShootToPlayer() {
    LookAtPosition(_player->Position());
    // Has to come before Fire, since the first shot has no other source for its aim point. Once
    // frozen, the point stays while the body keeps turning: with a timeBeforeShot of 0.25 s, a
    // player running at 4 m/s is about 1 m away from it when the shot falls.
    if (_canLookAtPlayer) _previousFirePlayerPosition = _player->Position();
    EnemyWeapon* weapon = _weaponSettings.weapon.Get();
    if (!weapon || !weapon->CanShoot()) return;
    // The shot releases the aim and schedules the next freeze. Fire below still uses the old
    // point, because the point is not updated again before the next call.
    Invoke("CantLookAtPlayer", weapon->ShootFrequency() - _weaponSettings.timeBeforeShot);
    _canLookAtPlayer = true;
    weapon->Fire(_previousFirePlayerPosition + Vector3::Up() * kShotHeight);
}

void EnemyBehaviour::CantLookAtPlayer() { _canLookAtPlayer = false; }

void EnemyBehaviour::LookAtPosition(Vector3 point) {
    Engine::Node& node = GetNode();
    const Vector3 direction = point - node.Position();
    // A point straight above, below or at the enemy (a path not planned yet) gives no heading.
    if (direction.x * direction.x + direction.z * direction.z < 1e-8f) return;
    // Includes pitch when the point is higher or lower. Without x and z, the remaining y and w
    // share one factor, the cosine of half the pitch, so their ratio still gives the heading
    // alone.
    Engine::Quaternion goal = Engine::Quaternion::LookRotation(direction);
    // Keep only the turn about the vertical axis (deliberately not renormalised).
    goal.x = 0.0f;
    goal.z = 0.0f;
    // A frame of 0.02 s closes 0.2 of the gap; from 0.1 s on, the clamp stops the turn at the goal
    // instead of overshooting.
    node.SetRotation(Engine::Quaternion::Lerp(node.Rotation(), goal,
                                              Engine::Mathf::Clamp01(kTurnRate * Engine::Time::DeltaTime())));
}

float EnemyBehaviour::LerpSpeed(float current, float goal, float rate) {
    // With rate 5 and frames of 0.02 s the factor is 0.1, so a start at 0 with goal 1 gives 0.1,
    // 0.19, 0.271.
    return current + (goal - current) * Engine::Mathf::Clamp01(rate * Engine::Time::DeltaTime());
}

void EnemyBehaviour::UpdateEnemyGravity() {
    Engine::CharacterController& mover = *_characterController;
    // On the ground a constant -1 keeps the capsule pressed down, so contact holds, and clears the
    // speed gathered in a fall.
    if (mover.IsGrounded())
        _vSpeed = -1.0f;
    else
        _vSpeed -= _gravity * Engine::Time::DeltaTime();
    // Downward velocity the mover already reports is taken off, upward velocity is ignored: -5
    // with a reported -4 gives -1.
    _moveDirection.y = _vSpeed - std::min(0.0f, mover.Velocity().y);
    mover.Move(_moveDirection * Engine::Time::DeltaTime());
}

// ---------------------------------------------------------------------------------------------
// Damage and death

void EnemyBehaviour::ApplyDamage(float damage, Vector3 hitPosition) {
    if (!_isAlive) return;
    if (Engine::ParticleSystem* blood = _bloodEffect.Get()) {
        blood->GetNode().SetPosition(hitPosition);
        // Stopping first makes a hit during playback start the effect over.
        blood->Stop();
        blood->Play();
    }
    _HP -= damage;
    // Exactly 0 is fatal: two hits of 10 kill an enemy with the default 20 HP.
    if (_HP <= 0.0f) EnemyDie();
}

void EnemyBehaviour::EnemyDie() { EnemyDieBy(KillCause::Bullet); }

void EnemyBehaviour::EnemyDieBy(KillCause cause) {
    if (!_isAlive) return;
    // Cleared before the rest, so a further hit or contact stops at the guard above and the kill
    // is counted once.
    _isAlive = false;
    Engine::Node& node = GetNode();
    // An enemy killed before its set-up ran (or without a player) still finds its parts.
    if (!_characterController) _characterController = node.GetComponent<Engine::CharacterController>();
    if (!_capsuleCollider) _capsuleCollider = node.GetComponent<Engine::CapsuleCollider>();
    if (!_navMeshAgent) _navMeshAgent = node.GetComponent<Engine::NavMeshAgent>();
    if (!_animator) _animator = node.GetComponent<Engine::Animator>();
    if (_characterController) _characterController->SetEnabled(false);
    if (_capsuleCollider) _capsuleCollider->SetEnabled(false);
    if (_navMeshAgent) _navMeshAgent->SetEnabled(false);

    // The radar dot goes at once, although the body stays for enemyDieTime.
    if (auto* dot = node.GetComponent<RadarableObject>()) dot->DestroyDot();

    if (_deathSettings.isRagdolled) {
        // A running animator would overwrite the bone poses that physics is about to drive.
        if (_animator) _animator->SetEnabled(false);
        Engine::Rigidbody::SetKinematicInChildren(node, false, true);
    } else if (_animator) {
        _animator->SetTrigger(_animationParameters.dieHash);
    }

    Engine::World& world = Engine::World::Current();
    for (const Engine::Ref<Engine::Node>& itemRef : _deathSettings.items) {
        Engine::Node* item = itemRef.Get();
        if (!item) continue;
        // Detached first, because children are removed together with their parent; the item then
        // gets its own removal with the same delay.
        item->SetParent(nullptr, true);
        // An item without a body just stays where it was dropped.
        if (auto* body = item->GetComponent<Engine::Rigidbody>()) body->isKinematic = false;
        world.Destroy(item, _deathSettings.enemyDieTime);
    }
    world.Destroy(&node, _deathSettings.enemyDieTime);
    ++GameManager::deathtoll;
    // The toll is raised first, so the tally receives a total that includes this kill.
    KillTally::Record(cause, GameManager::deathtoll);
    if (Engine::ParticleSystem* blood = _bloodEffect.Get()) world.Destroy(&blood->GetNode(), blood->duration);
}

void EnemyBehaviour::OnTriggerEnter(Engine::Collider& other) {
    if (!_isAlive || !_playerBehaviour) return;
    // Touching a car while the player is not driving does no harm.
    if (other.GetNode().CompareTag(Tags::Car) && _playerBehaviour->IsDrivingCar()) EnemyDieBy(KillCause::Car);
}

}  // namespace Harnvik
