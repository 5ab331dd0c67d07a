/*
 * Turns one tick of a bullet's flight into a hit or a miss, and a hit into its results.
 * CollisionCheck casts from the node's position toward _newPos, which has to hold the tick's
 * destination by then, pushes the body it met, and branches on the target's tag. Only the last
 * branch asks ImpactMarks for the surface, leaves a hole and picks a template for
 * CreateVisualImpactObject. OnValidate clears templates without particles beforehand, using
 * HasParticleSystem and its cache shared by all bullets, so a cleared template later reads as one
 * that was not set.
 */
#include "game/weapons/PlayerBullet.h"

#include <string>
#include <utility>
#include <vector>

#include "game/common/Tags.h"
#include "game/enemies/EnemyDamagable.h"
#include "game/weapons/ImpactMarks.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

namespace Harnvik {

namespace {
/// Multiple of the bullet's kinetic energy that pushes what it hits.
constexpr float PushPerEnergy = 10.0f;

Engine::Quaternion AlongNormal(const Engine::RaycastHit& hit) {
    return Engine::Quaternion::FromToRotation(Engine::Vector3::Up(), hit.normal);
}
}  // namespace

void PlayerBullet::Reflect(Engine::TypeBuilder<PlayerBullet>& t) {
    ReflectBullet(t);
    t.Field("_layerMask", &PlayerBullet::_layerMask)
        .Field("_bulletHoleSize", &PlayerBullet::_bulletHoleSize)
        .Field("_bulletHoleLifetime", &PlayerBullet::_bulletHoleLifetime)
        .Field("_groundImpactTemplate", &PlayerBullet::_groundImpactTemplate)
        .Field("_metalImpactTemplate", &PlayerBullet::_metalImpactTemplate)
        .Field("_concreteImpactTemplate", &PlayerBullet::_concreteImpactTemplate)
        .Field("_woodImpactTemplate", &PlayerBullet::_woodImpactTemplate);
}

bool PlayerBullet::HasParticleSystem(const std::shared_ptr<Engine::Prefab>& prefab) {
    if (!prefab) return false;
    // Weak pointers let a template be unloaded while its answer is still listed. Comparing locked
    // pointers, not raw addresses, keeps a new template at a reused address from getting an old
    // answer.
    static std::vector<std::pair<std::weak_ptr<const Engine::Prefab>, bool>> known;
    for (auto it = known.begin(); it != known.end();) {
        const auto held = it->first.lock();
        if (!held) {
            // erase already returns the next entry, so the loop must skip its own ++it here.
            it = known.erase(it);
            continue;
        }
        if (held == prefab) return it->second;
        ++it;
    }
    // The copy exists only for this look and is freed on return. A build that yields nothing is
    // remembered as false.
    const std::unique_ptr<Engine::Node> copy = prefab->Build();
    const bool has = copy && copy->GetComponentInChildren<Engine::ParticleSystem>(true) != nullptr;
    known.emplace_back(prefab, has);
    return has;
}

void PlayerBullet::OnValidate() {
    struct Check {
        // A reference, so the reset below clears the bullet's own field and not a copy of the
        // pointer.
        std::shared_ptr<Engine::Prefab>& impactTemplate;
        const char* message;
    };
    const Check checks[] = {
        {_groundImpactTemplate,
         "PlayerBullet: GroundImpactPrefab prefab has to have ParticleSystem component."},
        {_metalImpactTemplate,
         "PlayerBullet: MetalImpactPrefab prefab has to have ParticleSystem component."},
        {_concreteImpactTemplate,
         "PlayerBullet: ConcreteImpactPrefab prefab has to have ParticleSystem component."},
        {_woodImpactTemplate, "PlayerBullet: WoodImpactPrefab prefab has to have ParticleSystem component."},
    };
    for (const Check& check : checks) {
        // An unset template passes without an error, since effects are optional.
        if (check.impactTemplate && !HasParticleSystem(check.impactTemplate)) {
            Engine::Log::Error(check.message);
            check.impactTemplate.reset();
        }
    }
}

bool PlayerBullet::CollisionCheck() {
    Engine::Node& node = GetNode();
    const Engine::Vector3 position = node.Position();
    const float distance = Engine::Vector3::Distance(position, _newPos);
    // A bullet that has not moved has no stretch to test, so it counts as a miss.
    if (distance <= 0.0f) return false;

    Engine::RaycastHit hit;
    if (!CastAhead(distance, _layerMask, hit)) return false;

    // The push: the energy the bullet carries over this tick's stretch, as a continuous force.
    const float speed = distance / Engine::Time::FixedDeltaTime();
    // For example, 6 m in a 0.02 s tick is 300 m/s; with a mass of 0.01 that gives an energy of
    // 450 and a push of 4500. The speed comes from the whole stretch, even when the hit lies early
    // on it.
    const float energy = 0.5f * _rigidbody->mass * speed * speed;
    if (Engine::Rigidbody* body = hit.GetRigidbody(); body && !body->isKinematic)
        body->AddForceAtPosition(node.Forward() * (PushPerEnergy * energy), hit.point,
                                 Engine::ForceMode::Force);

    Engine::Node* target = hit.GetNode();
    const std::string& tag = target->Tag();
    bool removeBullet = true;
    if (tag == Tags::EnemyDamagable) {
        if (auto* zone = target->GetComponent<EnemyDamagable>()) zone->ApplyDamage(node);
        // The bullet stays even when the tagged node has no EnemyDamagable component and no damage
        // was dealt.
        removeBullet = false;
    } else if (tag == Tags::Player) {
        removeBullet = false;
    } else {
        using Surface = ImpactMarks::Surface;
        const Surface surface = ImpactMarks::SurfaceOf(*target);
        ImpactMarks::LeaveBulletHole(hit, surface, _bulletHoleSize, _bulletHoleLifetime);
        switch (surface) {
            case Surface::Ground:
                CreateVisualImpactObject(_groundImpactTemplate, hit);
                break;
            case Surface::Metal:
                CreateVisualImpactObject(_metalImpactTemplate, hit);
                break;
            case Surface::Concrete:
                CreateVisualImpactObject(_concreteImpactTemplate, hit);
                break;
            case Surface::Wood:
                CreateVisualImpactObject(_woodImpactTemplate ? _woodImpactTemplate : _concreteImpactTemplate,
                                         hit);
                break;
            // None and Flesh show no effect, yet the bullet is still removed below.
            default:
                break;
        }
    }
    if (removeBullet) Engine::World::Current().Destroy(&node);

    // Set on each hit, whether the bullet goes or stays; the early returns for a miss leave it
    // untouched.
    _wasUsed = true;
    return true;
}

void PlayerBullet::CreateVisualImpactObject(const std::shared_ptr<Engine::Prefab>& impactTemplate,
                                            const Engine::RaycastHit& hit) {
    if (!impactTemplate) return;
    Engine::Node* effect = Engine::Instantiate(*impactTemplate, hit.point, AlongNormal(hit));
    if (!effect) return;
    const auto* particles = effect->GetComponentInChildren<Engine::ParticleSystem>(true);
    // Without a particle system the delay is 0, so the effect does not linger in the world.
    Engine::World::Current().Destroy(effect, particles ? particles->duration : 0.0f);
}

}  // namespace Harnvik
