/*
 * Turns one call to Explode into the whole wreck: effects, ground mark, sound, brakes and burnt
 * paint, in that order. A flag that is set once and not cleared here guards the sequence. The
 * designer references are optional, since each is tested before use and an unset one just drops
 * its part.
 */
#include "game/vehicles/VehicleHP.h"

#include "game/vehicles/WheelDrive.h"
#include "game/weapons/ImpactMarks.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Harnvik {

void VehicleHP::Reflect(Engine::TypeBuilder<VehicleHP>& t) {
    t.Field("_explosionSound", &VehicleHP::_explosionSound)
        .Field("_flameEffect", &VehicleHP::_flameEffect)
        .Field("_blastEffect", &VehicleHP::_blastEffect)
        .Field("_scorchSize", &VehicleHP::_scorchSize)
        .Field("_burntParts", &VehicleHP::_burntParts)
        .Field("_burntColor", &VehicleHP::_burntColor)
        .State("WasExplode", &VehicleHP::_wasExplode);
}

void VehicleHP::Start() {
    _wheelDrive = GetNode().GetComponent<WheelDrive>();
    if (!_wheelDrive) Engine::Log::Error("Vehicle: no WheelDrive script attached to gameObject");
}

void VehicleHP::Explode() {
    if (_wasExplode) return;
    // Set before any effect runs, so a second blast, or a second collider of the same car in one
    // blast, finds the work already done.
    _wasExplode = true;
    if (Engine::ParticleSystem* flames = _flameEffect.Get()) {
        // The node is switched on before its systems are played, so the effect can sit inactive in
        // the scene until it is needed.
        if (!flames->GetNode().ActiveSelf()) flames->GetNode().SetActive(true);
        for (Engine::ParticleSystem* system :
             flames->GetNode().GetComponentsInChildren<Engine::ParticleSystem>(true))
            system->Play();
    }
    if (Engine::Node* blast = _blastEffect.Get()) {
        if (!blast->ActiveSelf()) blast->SetActive(true);
        for (Engine::ParticleSystem* system : blast->GetComponentsInChildren<Engine::ParticleSystem>(true))
            system->Play();
    }
    LeaveScorchMark();
    if (Engine::AudioSource* bang = _explosionSound.Get()) bang->Play();
    // A blast before the set-up ran still finds the wheels.
    if (!_wheelDrive) _wheelDrive = GetNode().GetComponent<WheelDrive>();
    // WheelDrive::Update rewrites the rear brakes each frame while the game runs, so the lasting
    // hold comes from the front wheels.
    if (WheelDrive* drive = _wheelDrive.Get()) drive->Brake();
    for (const auto& part : _burntParts)
        if (Engine::MeshRenderer* renderer = part.Get()) renderer->material.color = _burntColor;
}

void VehicleHP::LeaveScorchMark() {
    if (_scorchSize <= 0.0f) return;
    // Only the level's own surfaces take a mark: not the car itself, bodies or soldiers.
    const Engine::Vector3 centre = GetNode().Position();
    Engine::RaycastHit hit;
    const int ground = Engine::LayerMask::GetMask({"Default", "Ground"});
    // The ray starts 0.5 above the car's position and is 3 long, so it finds ground down to 2.5
    // below that position; a car higher up leaves no mark.
    if (!Engine::Physics::Raycast(centre + Engine::Vector3::Up() * 0.5f, Engine::Vector3::Down(), hit, 3.0f,
                                  ground, Engine::QueryTriggers::Ignore))
        return;
    // When the ray meets a part of the car first, no mark is left; the search does not go on below
    // it.
    if (hit.GetNode() && hit.GetNode()->IsChildOf(GetNode())) return;
    ImpactMarks::LeaveScorch(hit.GetNode(), hit.point, hit.normal, _scorchSize, 0.0f);
}

}  // namespace Harnvik
