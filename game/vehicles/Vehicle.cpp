/*
 * Keeps a car's occupied state and makes its engine sound and brakes follow it. PlayerGetIn and
 * PlayerGetOut switch the state, and Update adjusts the pitch only while it is set. Permission to
 * drive is a separate flag that these two calls leave alone, so the caller must set it as well.
 */
#include "game/vehicles/Vehicle.h"

#include <algorithm>

#include "game/common/Layers.h"
#include "game/common/Tags.h"
#include "game/vehicles/WheelDrive.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace Harnvik {

void Vehicle::Reflect(Engine::TypeBuilder<Vehicle>& t) {
    t.Field("_playerSit", &Vehicle::_playerSit)
        .Field("_playerStand", &Vehicle::_playerStand)
        .State("CanBeDriven", &Vehicle::_canBeDriven)
        .State("IsPlayerIn", &Vehicle::_isPlayerIn);
}

void Vehicle::FindParts() {
    if (_partsFound) return;
    // Set before the lookups, so they run once even if a part is missing; parts added later are
    // not picked up.
    _partsFound = true;
    Engine::Node& node = GetNode();
    _wheelDrive = node.GetComponent<WheelDrive>();
    _idleSound = node.GetComponent<Engine::AudioSource>();
    _rigidbody = node.GetComponent<Engine::Rigidbody>();
}

void Vehicle::Start() {
    FindParts();
    const Engine::Node& node = GetNode();
    if (!_wheelDrive) Engine::Log::Error("Vehicle: no WheelDrive script attached to gameObject");
    if (node.Tag() != Tags::Car) Engine::Log::Error("Vehicle: gameObject has to be tagged as Tags.Car");
    if (Engine::LayerMask::LayerToName(node.Layer()) != Layers::Vehicle)
        Engine::Log::Error("Vehicle: gameObject has to be layered as Layers.Vehicle");
}

void Vehicle::Update() {
    if (!_isPlayerIn) return;
    Engine::AudioSource* sound = _idleSound.Get();
    const Engine::Rigidbody* body = _rigidbody.Get();
    if (!sound || !body) return;
    // At 10 m/s the pitch is 1.5; from 20 m/s on it stays at 2.
    sound->pitch = std::min(2.0f, 1.0f + 0.05f * body->Velocity().Magnitude());
}

void Vehicle::PlayerGetIn() {
    // Getting in may happen before Start has run, and without this the sound and brake calls would
    // be skipped.
    FindParts();
    _isPlayerIn = true;
    if (Engine::AudioSource* sound = _idleSound.Get()) sound->Play();
    if (WheelDrive* drive = _wheelDrive.Get()) drive->DeactivateBrake();
}

void Vehicle::PlayerGetOut() {
    FindParts();
    _isPlayerIn = false;
    if (Engine::AudioSource* sound = _idleSound.Get()) sound->Stop();
    if (WheelDrive* drive = _wheelDrive.Get()) drive->Brake();
}

}  // namespace Harnvik
