#include "game/enemies/EnemyWeapon.h"

#include "game/enemies/EnemyBehaviour.h"
#include "game/weapons/EnemyBullet.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

namespace Harnvik {

void EnemyWeapon::Reflect(Engine::TypeBuilder<EnemyWeapon>& t) {
    t.Field("_bulletTemplate", &EnemyWeapon::_bulletTemplate)
        .Field("_bulletPosition", &EnemyWeapon::_bulletPosition)
        .Field("_bulletLifeTime", &EnemyWeapon::_bulletLifeTime)
        .Field("_shootFrequency", &EnemyWeapon::_shootFrequency)
        .Field("_fireSound", &EnemyWeapon::_fireSound)
        .Field("_fireEffect", &EnemyWeapon::_fireEffect)
        .State("_canShoot", &EnemyWeapon::_canShoot)
        .Method("CanShootTrue", &EnemyWeapon::CanShootTrue);
}

Engine::Node* EnemyWeapon::Fire(Engine::Vector3 positionWhereToFire) {
    if (!_canShoot) return nullptr;
    _canShoot = false;
    Invoke("CanShootTrue", _shootFrequency);

    if (Engine::AudioSource* sound = _fireSound.Get()) {
        sound->Stop();
        sound->Play();
    }
    if (Engine::ParticleSystem* flash = _fireEffect.Get()) {
        flash->Stop();
        flash->Play();
    }

    Engine::Node* muzzle = _bulletPosition.Get();
    if (!muzzle || !_bulletTemplate) {
        // Reported once per gun; the gun still keeps its rhythm.
        if (!_reportedSetup)
            Engine::Log::Error("EnemyWeapon: '" + GetNode().Name() +
                               "' needs _bulletTemplate and _bulletPosition to fire.");
        _reportedSetup = true;
        return nullptr;
    }
    muzzle->LookAt(positionWhereToFire);
    Engine::Node* bullet = Engine::Instantiate(*_bulletTemplate, muzzle->Position(),
                                               Engine::Quaternion::Euler(muzzle->EulerAngles()));
    if (!bullet) return nullptr;

    // The player's hit marker points back at the gun that fired.
    if (auto* shot = bullet->GetComponent<EnemyBullet>()) {
        shot->SetMasterOfBullet(&GetNode());
        // The soldier carrying the gun, not the root: an enemy placed under another node must
        // still be stopped by what stands around it there.
        const auto* soldier = GetNode().GetComponentInParent<EnemyBehaviour>();
        shot->SetShooter(soldier ? &soldier->GetNode() : &GetNode());
    }

    Engine::World::Current().Destroy(bullet, _bulletLifeTime);
    return bullet;
}

void EnemyWeapon::CanShootTrue() { _canShoot = true; }

}  // namespace Harnvik
