#include "game/vehicles/VehicleHP.h"

#include "game/vehicles/WheelDrive.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Harnvik {

void VehicleHP::Reflect(Engine::TypeBuilder<VehicleHP>& t) {
    t.Field("_explosionSound", &VehicleHP::_explosionSound)
        .Field("_flameEffect", &VehicleHP::_flameEffect)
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
    _wasExplode = true;
    if (Engine::ParticleSystem* flames = _flameEffect.Get()) {
        if (!flames->GetNode().ActiveSelf()) flames->GetNode().SetActive(true);
        flames->Play();
    }
    if (Engine::AudioSource* bang = _explosionSound.Get()) bang->Play();
    // A blast before the set-up ran still finds the wheels.
    if (!_wheelDrive) _wheelDrive = GetNode().GetComponent<WheelDrive>();
    if (WheelDrive* drive = _wheelDrive.Get()) drive->Brake();
    for (const auto& part : _burntParts)
        if (Engine::MeshRenderer* renderer = part.Get()) renderer->material.color = _burntColor;
}

}  // namespace Harnvik
