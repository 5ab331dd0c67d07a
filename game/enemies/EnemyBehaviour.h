#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/enemies/KillTally.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/physics/Physics.h"

namespace Engine {
class Animator;
class CapsuleCollider;
class CharacterController;
class Collider;
class NavMeshAgent;
class Node;
class ParticleSystem;
}  // namespace Engine

namespace Harnvik {

class EnemyWeapon;
class PlayerBehaviour;

/// Runs one enemy soldier: each frame it hears, sees and ray-tests the player and then patrols,
/// searches or attacks. It never moves the body sideways itself: it feeds "Forward" / "Strafe"
/// to the animator, whose root motion walks the capsule; the agent only plans paths and the
/// capsule mover applies gravity. Owns the enemy's health and its death.
class EnemyBehaviour : public Engine::Component {
public:
    enum class EnemyState : int { Patrol = 0, Search = 1, Attack = 2 };
    enum class AttackMotion : int { None = 0, Strafe = 1 };
    enum class SearchSettings : int { None = 0, Search = 1 };

    /// Names of the animator parameters the enemy drives.
    struct EnemyAnimationParameters {
        std::string forwardHash = "Forward";
        std::string strafeHash = "Strafe";
        std::string dieHash = "Die";
        static void Reflect(Engine::TypeBuilder<EnemyAnimationParameters>& t);
    };

    /// The eyes (origin of the sight ray, turned toward the player) and what the ray can hit.
    struct EnemyVisionSettings {
        Engine::Ref<Engine::Node> visionPosition;
        Engine::LayerMask visionLayers = Engine::Physics::DefaultRaycastLayers;
        static void Reflect(Engine::TypeBuilder<EnemyVisionSettings>& t);
    };

    /// One stop of the patrol route.
    struct WaypointBase {
        Engine::Ref<Engine::Node> destination;
        /// Seconds the enemy stays at the waypoint.
        float waitTime = 0.0f;
        static void Reflect(Engine::TypeBuilder<WaypointBase>& t);
    };

    /// The patrol route, visited in order and cyclically (0 or at least 3 waypoints).
    struct EnemyPatrollingSettings {
        std::vector<WaypointBase> waypoints;
        static void Reflect(Engine::TypeBuilder<EnemyPatrollingSettings>& t);
    };

    /// The gun, and how long before each shot the aim stops following the player
    /// (0 <= timeBeforeShot < the weapon's shot interval).
    struct EnemyWeaponSettings {
        Engine::Ref<EnemyWeapon> weapon;
        float timeBeforeShot = 0.0f;
        static void Reflect(Engine::TypeBuilder<EnemyWeaponSettings>& t);
    };

    /// Ragdoll or death animation; how long the body and the dropped items stay.
    struct EnemyDeathSettings {
        bool isRagdolled = false;
        float enemyDieTime = 20.0f;
        /// Carried things, detached and dropped on death (each should carry a rigid body).
        std::vector<Engine::Ref<Engine::Node>> items;
        static void Reflect(Engine::TypeBuilder<EnemyDeathSettings>& t);
    };

    /// How the enemy moves while attacking and whether a search walks to the last known position.
    struct EnemyAIBehaviour {
        AttackMotion attackMotion = AttackMotion::None;
        SearchSettings searchSettings = SearchSettings::None;
        static void Reflect(Engine::TypeBuilder<EnemyAIBehaviour>& t);
    };

    static void Reflect(Engine::TypeBuilder<EnemyBehaviour>& t);

    /// A hit forwarded by a damage zone (damage already scaled by the zone): restarts the blood
    /// effect at `hitPosition`, takes the damage, dies at 0 HP or below. Ignored once dead.
    void ApplyDamage(float damage, Engine::Vector3 hitPosition);
    /// Kills the enemy (damage, car contact, grenade blast): drops the body to the ragdoll or the
    /// death animation, drops items, schedules removal and counts one kill. Ignored once dead.
    void EnemyDie();
    /// EnemyDie, telling the kill tally what did it (a bullet when called as EnemyDie).
    void EnemyDieBy(KillCause cause);

    /// Read-only views for the game, the dump and tests.
    bool IsAlive() const { return _isAlive; }
    float HP() const { return _HP; }
    EnemyState State() const { return _state; }
    float Forward() const { return _forward; }
    float Strafe() const { return _strafe; }
    Engine::Vector3 PreviousPlayerPosition() const { return _previousPlayerPosition; }
    Engine::Vector3 PreviousFirePlayerPosition() const { return _previousFirePlayerPosition; }
    bool CanLookAtPlayer() const { return _canLookAtPlayer; }
    int WaypointIndex() const { return _waypointIndex; }

    // Designer values, in declaration order.
    EnemyAnimationParameters _animationParameters;
    EnemyVisionSettings _visionSettings;
    EnemyPatrollingSettings _patrollingSettings;
    EnemyWeaponSettings _weaponSettings;
    EnemyDeathSettings _deathSettings;
    EnemyAIBehaviour _aiBehaviour;
    /// The enemy attacks only while the player is closer than this (metres).
    float _shootRadius = 40.0f;
    Engine::Ref<Engine::ParticleSystem> _bloodEffect;

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    float DistaceToPlayer() const;
    bool PlayerNoiseNotice() const;
    bool PlayerVisionNotice() const;
    bool PlayerRayNotice();
    void Attack();
    void Search();
    void Patrol();
    void MoveToPosition(Engine::Vector3 target);
    void ShootingStrafe();
    void ShootToPlayer();
    void CantLookAtPlayer();
    void LookAtPosition(Engine::Vector3 point);
    static float LerpSpeed(float current, float goal, float rate);
    void UpdateEnemyGravity();

    EnemyState _state = EnemyState::Patrol;
    Engine::Ref<Engine::CapsuleCollider> _capsuleCollider;
    Engine::Ref<Engine::CharacterController> _characterController;
    Engine::Ref<Engine::Animator> _animator;
    Engine::Ref<Engine::NavMeshAgent> _navMeshAgent;
    Engine::Ref<Engine::Node> _player;
    Engine::Ref<PlayerBehaviour> _playerBehaviour;
    bool _isAlive = true;
    float _HP = 20.0f;
    float _forward = 0.0f;
    float _strafe = 0.0f;
    Engine::Vector3 _previousPlayerPosition;
    int _waypointIndex = 0;
    float _currentWaitTime = 0.0f;
    bool _canMoveLeft = true;
    float _shootingStrafeTime = 0.0f;
    float _timeLeft = 0.0f;
    Engine::Vector3 _previousFirePlayerPosition;
    bool _canLookAtPlayer = true;
    float _vSpeed = 0.0f;
    Engine::Vector3 _moveDirection;
    float _gravity = 9.8f;
    /// Half-angle of the view cone from the enemy's forward, degrees.
    float _fieldOfView = 80.0f;

    /// Set once the set-up found a player; without one the enemy stays inert.
    bool _ready = false;
};

}  // namespace Harnvik
