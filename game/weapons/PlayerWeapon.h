#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Task.h"
#include "platform/core/Vector.h"

namespace Engine {
class AudioSource;
class MeshRenderer;
class Node;
class ParticleSystem;
class Prefab;
}  // namespace Engine

namespace Harnvik {

class InputController;

/// One gun of the player, on its own weapon node. It fires when the player tells it to, keeps its
/// magazine and reserve, blocks between shots and during a reload, and takes a close-up pose
/// while scoped when its scope has custom hands. Bullets fly from the muzzle straight at the aim
/// point: the gun itself never scatters them.
class PlayerWeapon : public Engine::Component {
public:
    /// How the gun behaves while the player looks through its scope.
    class WeaponScopeSettings {
    public:
        static void Reflect(Engine::TypeBuilder<WeaponScopeSettings>& t);
        bool IsScopeAvailable() const { return _isScopeAvailable; }
        /// The camera's field of view while scoped, degrees.
        float FieldOfView() const { return _fieldOfView; }
        /// Where the camera sits, and the local rotation it takes, while scoped.
        Engine::Node* CameraPosition() const { return _cameraPosition.Get(); }
        bool HideAim() const { return _hideAim; }
        bool UseCustomHands() const { return _useCustomHands; }
        Engine::Node* Hands() const { return _hands.Get(); }
        Engine::Node* WeaponParent() const { return _weaponParent.Get(); }
        /// Reference node whose local position and rotation the gun takes in the pose.
        Engine::Node* WeaponLocalPositionRotation() const { return _weaponLocalPositionRotation.Get(); }
        Engine::Vector3 WeaponRotationShooting() const { return _weaponRotationShooting; }
        const std::vector<Engine::Ref<Engine::MeshRenderer>>& Renderers() const { return _renderers; }

    private:
        bool _isScopeAvailable = false;
        float _fieldOfView = 50.0f;
        Engine::Ref<Engine::Node> _cameraPosition;
        bool _hideAim = true;
        bool _useCustomHands = false;
        Engine::Ref<Engine::Node> _hands;
        Engine::Ref<Engine::Node> _weaponParent;
        Engine::Ref<Engine::Node> _weaponLocalPositionRotation;
        Engine::Vector3 _weaponRotationShooting{3.0f, 0.0f, 0.0f};
        std::vector<Engine::Ref<Engine::MeshRenderer>> _renderers;
    };

    static void Reflect(Engine::TypeBuilder<PlayerWeapon>& t);

    const WeaponScopeSettings& ScopeSettings() const { return _scopeSettings; }
    int MagCapacity() const { return _magCapacity; }
    int BulletsInMag() const { return _bulletsInMag; }
    int BulletsAmount() const { return _bulletsAmount; }
    Engine::Node* LeftHandIk() const { return _leftHandIk.Get(); }
    /// A point inside the shooter's body behind the gun (the shoulder); unset: none.
    Engine::Node* Shoulder() const { return _shoulder.Get(); }
    float MinDeviationAlongY() const { return _minDeviationAlongY; }
    float MaxDeviationAlongY() const { return _maxDeviationAlongY; }
    float DeviationAlongX() const { return _deviationAlongX; }
    float ShakeForce() const { return _shakeForce; }
    bool CanShoot() const { return _canShoot; }
    bool CanReload() const { return _canReload; }
    bool IsReloading() const { return _isReloading; }

    /// Takes one shot at the world point (or dry-fires when blocked or empty). The player calls it
    /// each frame fire is held while CanShoot holds; the re-arm is the timed call "CanShootNow".
    /// The bullet starts at the muzzle, unless the muzzle is inside or beyond something the bullet
    /// could hit: then it starts where the line from the shoulder to the muzzle first meets it.
    void Fire(Engine::Vector3 positionWhereToFire);
    /// Where a shot starts: the muzzle, or the first point of the line from the shoulder to the
    /// muzzle that lies on a collider of `layerMask` (a hair short of it, toward the shoulder).
    Engine::Vector3 ShotStart(int layerMask) const;
    /// Begins a reload: cannot shoot, cannot reload, reloading.
    void Reload();
    /// Ends a reload: moves bullets from the reserve into the magazine and makes the gun ready.
    void ReloadFinished();
    /// Re-arms the gun unless a reload is under way. Runs as the timed call "CanShootNow".
    void CanShootNow();
    /// Enters the close-up scope pose (only with a scope that has custom hands).
    void ScopeActive();
    /// Leaves the close-up pose and restores the designed placement.
    void ScopeDisactivate();
    /// The point under the crosshair, from the input contract.
    Engine::Vector3 GetCollisionPoint() const;

protected:
    void Start() override;

    std::shared_ptr<Engine::Prefab> _bulletTemplate;
    Engine::Ref<Engine::Node> _bulletPosition;
    float _bulletLifeTime = 1.0f;
    int _magCapacity = 30;
    int _bulletsInMag = 30;
    int _bulletsAmount = 30;
    float _shootFrequency = 0.14f;
    float _minDeviationAlongY = 0.1f;
    float _maxDeviationAlongY = 0.3f;
    float _deviationAlongX = 0.1f;
    float _shakeForce = 3.0f;
    Engine::Ref<Engine::AudioSource> _fireSound;
    Engine::Ref<Engine::AudioSource> _idleSound;
    Engine::Ref<Engine::ParticleSystem> _fireEffect;
    /// Each shot throws a brass casing out of the right side of the gun (drawn only, at medium
    /// and high quality).
    bool _ejectCasings = true;
    Engine::Ref<Engine::Node> _leftHandIk;
    Engine::Ref<Engine::Node> _shoulder;
    WeaponScopeSettings _scopeSettings;
    Engine::Ref<Engine::Node> _startParent;
    Engine::Vector3 _startLocalPosition;
    Engine::Vector3 _startLocalRotation;
    Engine::Ref<InputController> _inputController;
    bool _canShoot = true;
    bool _canReload = true;
    bool _isReloading = false;
    bool _isScoping = false;
    Engine::Vector3 _emptyFireVector{-90.0f, 0.0f, 0.0f};
    float BackSpeed = 0.1f;

private:
    Engine::Task ReturnRotationBack();
    /// Throws this shot's casing from the ejection port, a hand's width behind the muzzle.
    void EjectCasing(const Engine::Node& muzzle);
    bool _reportedNoTemplate = false;
    /// Casings thrown: their tumble is a hash of it (the game's random numbers are not drawn).
    std::uint32_t _casingsThrown = 0;
};

}  // namespace Harnvik
