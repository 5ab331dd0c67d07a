/*
 * Counts a fuse down in Update and, when it runs out, carries out the whole explosion within that
 * one frame. Explode first frees the effect and sound nodes from the grenade, then has Blast deal
 * with everything in the radius and LeaveScorchMark mark the ground, and last schedules its own
 * node for removal. The blast centre is read once at the start and handed to both, so they work
 * from the same point.
 */
#include "game/weapons/Grenade.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/common/Tags.h"
#include "game/enemies/EnemyBehaviour.h"
#include "game/vehicles/VehicleHP.h"
#include "game/weapons/ImpactMarks.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"

namespace Harnvik {

using Engine::Vector3;

void Grenade::Reflect(Engine::TypeBuilder<Grenade>& t) {
    t.Field("_delay", &Grenade::_delay)
        .Field("_explosionRadius", &Grenade::_explosionRadius)
        .Field("_explosionForce", &Grenade::_explosionForce)
        .Field("_explosionEffect", &Grenade::_explosionEffect)
        .Field("_explosionSound", &Grenade::_explosionSound)
        .Field("_text", &Grenade::_text)
        .Field("_scorchSize", &Grenade::_scorchSize)
        .Field("_scorchLifetime", &Grenade::_scorchLifetime)
        .State("HasExploded", &Grenade::_exploded);
}

void Grenade::OnValidate() {
    Engine::Node* effect = _explosionEffect.Get();
    // The search covers the children and inactive nodes too, while the sound source below must sit
    // on the node itself, because Explode looks for each in the same way.
    if (effect && !effect->GetComponentInChildren<Engine::ParticleSystem>(true)) {
        Engine::Log::Error("Grenade: ExplosionEffect GameObject has to have ParticleSystem component.");
        _explosionEffect = nullptr;
    }
    Engine::Node* sound = _explosionSound.Get();
    if (sound && !sound->GetComponent<Engine::AudioSource>()) {
        Engine::Log::Error("Grenade: ExplosionSound GameObject has to have AudioSource component.");
        _explosionSound = nullptr;
    }
}

void Grenade::Update() {
    if (_exploded) return;
    _delay -= Engine::Time::DeltaTime();
    // The whole seconds left, fraction dropped: 4 right after creation, 0 in the last second.
    if (Engine::Text* label = _text.Get())
        label->text = "Explode in " + std::to_string(static_cast<int>(_delay));
    // Exactly 0 waits one more frame. The label is written first, and the cast drops the fraction
    // toward zero, so a time left of -0.01 still reads 0.
    if (_delay < 0.0f) Explode();
}

void Grenade::Explode() {
    // Stops Update from counting or exploding again in case the node is still there in a later
    // frame.
    _exploded = true;
    Engine::World& world = Engine::World::Current();
    const Vector3 centre = GetNode().Position();

    // The effect and the sound outlive the grenade until they have played out.
    if (Engine::Node* effect = _explosionEffect.Get()) {
        // Detached with its world position kept; as a child it would be removed together with the
        // grenade at the end of this method.
        effect->SetParent(nullptr, true);
        float longest = 0.0f;
        for (Engine::ParticleSystem* system : effect->GetComponentsInChildren<Engine::ParticleSystem>(true)) {
            system->Play();
            // A particle born at the very end of a system's duration still lives its start
            // lifetime, so the sum covers the last one: duration 1 and lifetime 2 need 3 seconds.
            // The longest system decides when the whole effect node goes.
            longest = std::max(longest, system->duration + system->startLifetime);
        }
        world.Destroy(effect, longest);
    }
    if (Engine::Node* sound = _explosionSound.Get()) {
        sound->SetParent(nullptr, true);
        float length = 0.0f;
        if (auto* source = sound->GetComponent<Engine::AudioSource>()) {
            source->Play();
            // Pitch changes the playing time: a 3 second clip at pitch 1.5 is over after 2. The
            // floor of 0.01 keeps a zero or negative pitch from giving a division by zero or a
            // negative delay. Without a clip the length stays 0.
            if (source->clip) length = source->clip->Length() / std::max(source->pitch, 0.01f);
        }
        world.Destroy(sound, length);
    }
    Blast(centre);
    LeaveScorchMark(centre);
    world.Destroy(&GetNode());
}

// Every collider the sphere touches, in the order the physics returns them. Damage zones carry
// "EnemyDamagable" but no EnemyBehaviour: an enemy dies through its root's collider. Nothing
// here looks at the player.
void Grenade::Blast(Vector3 centre) {
    const std::vector<Engine::Collider*> found =
        Engine::Physics::OverlapSphere(centre, _explosionRadius, Engine::Physics::AllLayers);
    // The raw pointers are turned into references and asked again on each pass, because a death or
    // a car explosion handled earlier in the loop may have removed a later collider.
    std::vector<Engine::Ref<Engine::Collider>> colliders(found.begin(), found.end());
    for (const Engine::Ref<Engine::Collider>& ref : colliders) {
        Engine::Collider* collider = ref.Get();
        if (!collider) continue;
        Engine::Node& node = collider->GetNode();
        // Only a body on the collider's own node is pushed; one on a parent is not looked for.
        if (auto* body = node.GetComponent<Engine::Rigidbody>())
            body->AddExplosionForce(_explosionForce, centre, _explosionRadius, 0.0f,
                                    Engine::ForceMode::Force);
        const std::string& tag = node.Tag();
        // The tag only has to contain the word, so the component lookup decides whether anything
        // dies. The enemy test comes first: a tag holding both words never reaches the car branch.
        if (tag.find(Tags::Enemy) != std::string::npos) {
            if (auto* enemy = node.GetComponent<EnemyBehaviour>()) enemy->EnemyDieBy(KillCause::Grenade);
        } else if (tag.find(Tags::Car) != std::string::npos) {
            // A car with several colliders on this node comes up once for each, which is harmless
            // because Explode acts only the first time.
            if (auto* car = node.GetComponent<VehicleHP>()) car->Explode();
        }
    }
}

void Grenade::LeaveScorchMark(Vector3 centre) {
    if (_scorchSize <= 0.0f) return;
    Engine::RaycastHit hit;
    // Only the level's own surfaces take a mark: not bodies, cars or soldiers.
    const int ground = Engine::LayerMask::GetMask({"Default", "Ground"});
    // The ray starts 0.3 above the centre, so it does not begin inside ground the grenade lies on,
    // and reaches 2.2 below it. A blast higher up leaves no mark.
    if (!Engine::Physics::Raycast(centre + Vector3::Up() * 0.3f, Vector3::Down(), hit, 2.5f, ground,
                                  Engine::QueryTriggers::Ignore))
        return;
    ImpactMarks::LeaveScorch(hit.GetNode(), hit.point, hit.normal, _scorchSize, _scorchLifetime);
}

}  // namespace Harnvik
