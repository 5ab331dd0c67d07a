/*
 * Silences or restarts a car's idle sound as the game pauses, resumes and ends, and tells the
 * wheel drive when the game is over. Start registers the component with the GameManager, and the
 * callbacks then work through the two references it looked up.
 */
#include "game/vehicles/VehicleGN.h"

#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/WheelDrive.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Harnvik {

void VehicleGN::Reflect(Engine::TypeBuilder<VehicleGN>& t) { (void)t; }

void VehicleGN::Start() {
    Engine::Node* gm = Engine::World::Current().FindWithTag(Tags::GameManager);
    GameManager* manager = gm ? gm->GetComponent<GameManager>() : nullptr;
    // Without a manager the method ends here: both references stay unset, and the callbacks, which
    // test them first, do nothing.
    if (!manager) {
        Engine::Log::Error("VehicleGN: has not found GameManager in the game.");
        return;
    }
    manager->AddGameNotifier(this);
    _wheelDrive = GetNode().GetComponent<WheelDrive>();
    if (!_wheelDrive) Engine::Log::Error("VehicleGN: has not found WheelDrive script on this GameObject.");
    _vehicle = GetNode().GetComponent<Vehicle>();
    if (!_vehicle) Engine::Log::Error("VehicleGN: has not found Vehicle script on this GameObject.");
}

void VehicleGN::GameStopped() {
    if (const Vehicle* vehicle = _vehicle.Get())
        if (Engine::AudioSource* sound = vehicle->IdleSound()) sound->Stop();
}

void VehicleGN::GameResumed() {
    const Vehicle* vehicle = _vehicle.Get();
    // GameStopped silences the car whether or not the player is in, so this test keeps an empty
    // car quiet on resume.
    if (!vehicle || !vehicle->IsPlayerIn()) return;
    if (Engine::AudioSource* sound = vehicle->IdleSound()) sound->Play();
}

void VehicleGN::GameEnded() {
    if (WheelDrive* drive = _wheelDrive.Get()) drive->SetIsGameFinished(true);
    if (const Vehicle* vehicle = _vehicle.Get())
        if (Engine::AudioSource* sound = vehicle->IdleSound()) sound->Stop();
}

}  // namespace Harnvik
