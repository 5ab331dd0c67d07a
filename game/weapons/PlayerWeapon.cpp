#include "game/weapons/PlayerWeapon.h"

#include <algorithm>
#include <string>

#include "game/common/Tags.h"
#include "game/input/InputController.h"
#include "game/weapons/AbstractBullet.h"
#include "game/weapons/PlayerBullet.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshParticles.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Harnvik {

using Engine::Vector3;

namespace {
// How far short of a wall a shot from behind it starts, metres.
constexpr float kStartBackOff = 0.02f;
// The layers a bullet without its own mask can hit: every layer rays see but the player's.
int BodyBlindMask() {
    return Engine::Physics::DefaultRaycastLayers & ~Engine::LayerMask::GetMask({"Player"});
}
}  // namespace

void PlayerWeapon::WeaponScopeSettings::Reflect(Engine::TypeBuilder<WeaponScopeSettings>& t) {
    using S = WeaponScopeSettings;
    t.Field("_isScopeAvailable", &S::_isScopeAvailable)
        .Field("_fieldOfView", &S::_fieldOfView)
        .Field("_cameraPosition", &S::_cameraPosition)
        .Field("_hideAim", &S::_hideAim)
        .Field("_useCustomHands", &S::_useCustomHands)
        .Field("_hands", &S::_hands)
        .Field("_weaponParent", &S::_weaponParent)
        .Field("_weaponLocalPositionRotation", &S::_weaponLocalPositionRotation)
        .Field("_weaponRotationShooting", &S::_weaponRotationShooting)
        .Field("_renderers", &S::_renderers);
}

void PlayerWeapon::Reflect(Engine::TypeBuilder<PlayerWeapon>& t) {
    using W = PlayerWeapon;
    t.Field("_bulletTemplate", &W::_bulletTemplate)
        .Field("_bulletPosition", &W::_bulletPosition)
        .Field("_bulletLifeTime", &W::_bulletLifeTime)
        .Field("_magCapacity", &W::_magCapacity)
        .Field("_bulletsInMag", &W::_bulletsInMag)
        .Field("_bulletsAmount", &W::_bulletsAmount)
        .Field("_shootFrequency", &W::_shootFrequency)
        .Field("_minDeviationAlongY", &W::_minDeviationAlongY)
        .Field("_maxDeviationAlongY", &W::_maxDeviationAlongY)
        .Field("_deviationAlongX", &W::_deviationAlongX)
        .Field("_shakeForce", &W::_shakeForce)
        .Field("_fireSound", &W::_fireSound)
        .Field("_idleSound", &W::_idleSound)
        .Field("_fireEffect", &W::_fireEffect)
        .Field("_ejectCasings", &W::_ejectCasings)
        .Field("_leftHandIk", &W::_leftHandIk)
        .Field("_shoulder", &W::_shoulder)
        .Field("_scopeSettings", &W::_scopeSettings)
        .State("CanShoot", &W::_canShoot)
        .State("CanReload", &W::_canReload)
        .State("IsReloading", &W::_isReloading)
        .State("IsScoping", &W::_isScoping)
        .Method("CanShootNow", &W::CanShootNow);
}

void PlayerWeapon::Start() {
    _canReload = true;
    _canShoot = _bulletsInMag > 0;
    Engine::Node* input = Engine::World::Current().FindWithTag(Tags::InputController);
    if (!input) {
        Engine::Log::Error("PlayerWeapon: no InputController found in the game.");
    } else {
        _inputController = input->GetComponent<InputController>();
    }
    if (_minDeviationAlongY > _maxDeviationAlongY)
        Engine::Log::Error("PlayerWeapon " + GetNode().Name() +
                           ": minDeviationAlongY has to be less than maxDeviationAlongY");
    if (_scopeSettings.IsScopeAvailable()) {
        _startParent = GetNode().Parent();
        _startLocalPosition = GetNode().LocalPosition();
        _startLocalRotation = GetNode().LocalEulerAngles();
    }
}

void PlayerWeapon::Fire(Vector3 positionWhereToFire) {
    if (!_canShoot || _bulletsInMag < 1) {
        _canShoot = false;
        Invoke("CanShootNow", 0.4f);
        if (_idleSound) _idleSound->Play();
        return;
    }
    if (_isScoping) {
        if (Engine::Node* pose = _scopeSettings.WeaponLocalPositionRotation()) {
            GetNode().SetLocalEulerAngles(pose->LocalEulerAngles() + _scopeSettings.WeaponRotationShooting());
            StartTask("ReturnRotationBack", ReturnRotationBack());
        }
    }
    _canShoot = false;
    Invoke("CanShootNow", _shootFrequency);
    _bulletsInMag -= 1;
    if (_fireSound) {
        _fireSound->Stop();
        _fireSound->Play();
    }
    if (_fireEffect) {
        _fireEffect->Stop();
        _fireEffect->Play();
    }

    Engine::Node* muzzle = _bulletPosition ? _bulletPosition.Get() : &GetNode();
    if (_ejectCasings) EjectCasing(*muzzle);
    const bool hasTarget = !(positionWhereToFire == Vector3::Zero());
    if (hasTarget) {
        muzzle->LookAt(positionWhereToFire);
    } else {
        muzzle->SetEulerAngles(_emptyFireVector);
    }

    if (!_bulletTemplate) {
        if (!_reportedNoTemplate)
            Engine::Log::Error("PlayerWeapon " + GetNode().Name() +
                               ": no bullet template set; shots make no bullets");
        _reportedNoTemplate = true;
        return;
    }
    // The bullet flies along its own forward: at the aim point, or where the muzzle points.
    Engine::Node* bullet = Engine::Instantiate(*_bulletTemplate, muzzle->Position(), muzzle->Rotation());
    if (!bullet) return;
    const auto* flight = bullet->GetComponent<PlayerBullet>();
    const Vector3 start = ShotStart(flight ? flight->_layerMask.value : BodyBlindMask());
    bullet->SetPosition(start);
    if (hasTarget) {
        // An aim point on the very start (the crosshair on the spot where the gun meets a wall)
        // gives no direction: the shot goes on along the gun's line into what it meets.
        if (Vector3::Distance(start, positionWhereToFire) > kStartBackOff) {
            bullet->LookAt(positionWhereToFire);
        } else if (const Engine::Node* shoulder = _shoulder.Get()) {
            bullet->LookAt(start + (muzzle->Position() - shoulder->Position()));
        }
    }
    // The shooter is the body that carries the gun (its capsule), not the scene's root: a player
    // placed under another node would otherwise have its bullets pass everything around it.
    if (auto* shot = bullet->GetComponent<AbstractBullet>()) {
        const auto* body = GetNode().GetComponentInParent<Engine::CharacterController>();
        shot->SetShooter(body ? &body->GetNode() : GetNode().Root());
    }
    Engine::World::Current().Destroy(bullet, _bulletLifeTime);
}

void PlayerWeapon::EjectCasing(const Engine::Node& muzzle) {
    Engine::World& world = Engine::World::Current();
    Engine::MeshParticles& pieces = Engine::MeshParticles::Ensure(world);
    if (pieces.GetCapacity() <= 0) return;  // low quality or no picture: no casings, no probe
    static const std::shared_ptr<Engine::Mesh> casing = Engine::Mesh::Cylinder(0.5f, 1.0f, 8);

    // The gun's own axes (before the muzzle turns toward the aim): along the barrel, to its right.
    Vector3 along = muzzle.Position() - GetNode().Position();
    if (along.SqrMagnitude() < 1e-6f) along = GetNode().Forward();
    along = along.Normalized();
    Vector3 right = Vector3::Cross(Vector3::Up(), along);
    if (right.SqrMagnitude() < 1e-6f) right = GetNode().Right();
    right = right.Normalized();

    // A hash of the count stands in for chance: four numbers in 0..1.
    std::uint32_t h = ++_casingsThrown * 0x9E3779B9u;
    auto next = [&h] {
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        return static_cast<float>(h & 0xFFFFu) / 65535.0f;
    };
    Engine::MeshParticles::Piece piece;
    piece.mesh = casing;
    piece.color = {0.83f, 0.64f, 0.27f, 1.0f};  // brass
    piece.scale = {0.011f, 0.045f, 0.011f};
    piece.position = muzzle.Position() - along * 0.38f + right * 0.03f;
    piece.velocity = right * (1.8f + 0.8f * next()) + Vector3::Up() * (1.2f + 0.6f * next()) - along * 0.4f;
    piece.rotation = Engine::Quaternion::FromToRotation(Vector3::Up(), right);
    piece.spinAxis = Vector3::Cross(right, Vector3::Up()) + along * (next() - 0.5f);
    piece.spin = 900.0f + 500.0f * next();
    piece.restHeight = 0.0055f;
    piece.lifetime = 6.0f;
    const auto* body = GetNode().GetComponentInParent<Engine::CharacterController>();
    piece.owner = body ? &body->GetNode() : GetNode().Root();

    // Where it will come down: below the point it reaches in about half a second.
    const Vector3 landing = piece.position + Vector3{piece.velocity.x, 0.0f, piece.velocity.z} * 0.45f;
    Engine::RaycastHit hit;
    const int ground = Engine::LayerMask::GetMask({"Default", "Ground"});
    if (Engine::Physics::Raycast(landing + Vector3::Up() * 1.0f, Vector3::Down(), hit, 4.0f, ground,
                                 Engine::QueryTriggers::Ignore)) {
        piece.groundY = hit.point.y;
    } else {
        piece.groundY = landing.y - 1.5f;
        piece.lifetime = 1.5f;
    }
    pieces.Throw(std::move(piece));
}

// The usual third-person rule: a gun poked through a wall must not shoot from its far side (or
// from inside it, where a ray meets nothing), so the shot starts where the gun enters the wall.
Vector3 PlayerWeapon::ShotStart(int layerMask) const {
    const Engine::Node* muzzle = _bulletPosition ? _bulletPosition.Get() : &GetNode();
    const Vector3 end = muzzle->Position();
    const Engine::Node* shoulder = _shoulder.Get();
    if (!shoulder) return end;
    const Vector3 from = shoulder->Position();
    Engine::RaycastHit hit;
    if (!Engine::Physics::Linecast(from, end, hit, layerMask)) return end;
    // Back off a little toward the shoulder: the bullet's own ray must begin outside the collider.
    return from + (end - from).Normalized() * Engine::Mathf::Max(0.0f, hit.distance - kStartBackOff);
}

void PlayerWeapon::CanShootNow() {
    if (_canReload) _canShoot = true;
}

void PlayerWeapon::Reload() {
    _canShoot = false;
    _canReload = false;
    _isReloading = true;
}

void PlayerWeapon::ReloadFinished() {
    // A designer's magazine above capacity gives a negative n: the surplus goes back to the reserve.
    const int n = std::min(_magCapacity - _bulletsInMag, _bulletsAmount);
    _bulletsInMag += n;
    _bulletsAmount -= n;
    _canShoot = true;
    _canReload = true;
    _isReloading = false;
}

void PlayerWeapon::ScopeActive() {
    if (!_scopeSettings.IsScopeAvailable() || !_scopeSettings.UseCustomHands()) return;
    Engine::Node& node = GetNode();
    node.SetParent(_scopeSettings.WeaponParent(), true);
    if (Engine::Node* pose = _scopeSettings.WeaponLocalPositionRotation()) {
        node.SetLocalPosition(pose->LocalPosition());
        node.SetLocalRotation(pose->LocalRotation());
    }
    if (Engine::Node* hands = _scopeSettings.Hands()) hands->SetActive(true);
    for (const auto& renderer : _scopeSettings.Renderers())
        if (renderer) renderer->castShadows = false;
    _isScoping = true;
}

void PlayerWeapon::ScopeDisactivate() {
    if (!_scopeSettings.IsScopeAvailable() || !_scopeSettings.UseCustomHands()) return;
    Engine::Node& node = GetNode();
    node.SetParent(_startParent.Get(), true);
    node.SetLocalPosition(_startLocalPosition);
    node.SetLocalEulerAngles(_startLocalRotation);
    if (Engine::Node* hands = _scopeSettings.Hands()) hands->SetActive(false);
    for (const auto& renderer : _scopeSettings.Renderers())
        if (renderer) renderer->castShadows = true;
    _isScoping = false;
}

Vector3 PlayerWeapon::GetCollisionPoint() const {
    return _inputController ? _inputController->PositionWhereToFire() : Vector3::Zero();
}

// Eases the gun back to its pose after a scoped shot, a fixed share of the angle per frame.
Engine::Task PlayerWeapon::ReturnRotationBack() {
    while (true) {
        Engine::Node* pose = _scopeSettings.WeaponLocalPositionRotation();
        if (!_isScoping || !pose) co_return;
        Engine::Node& node = GetNode();
        const float difference =
            Engine::Mathf::DeltaAngle(node.LocalEulerAngles().x, pose->LocalEulerAngles().x);
        if (Engine::Mathf::Abs(difference) > 0.005f) {
            node.SetLocalRotation(
                Engine::Quaternion::Slerp(node.LocalRotation(), pose->LocalRotation(), BackSpeed));
            co_await Engine::NextFrame{};
            continue;
        }
        if (_isScoping) node.SetLocalEulerAngles(pose->LocalEulerAngles());
        co_return;
    }
}

}  // namespace Harnvik
