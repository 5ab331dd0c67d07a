#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {
class AudioSource;
class Node;
class Rigidbody;
}  // namespace Engine

namespace Harnvik {

class WheelDrive;

/// A car the player can drive, on the car's root node (tag "Car", layer "Vehicle") beside its
/// rigid body, WheelDrive and engine sound source. It holds the driver's seat and exit point,
/// tells the wheel drive whether it takes input, and tunes the engine sound to the speed while
/// the player sits in it.
class Vehicle : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<Vehicle>& t);

    Engine::Node* PlayerSit() const { return _playerSit.Get(); }
    Engine::Node* PlayerStand() const { return _playerStand.Get(); }
    Engine::AudioSource* IdleSound() const { return _idleSound.Get(); }
    bool IsPlayerIn() const { return _isPlayerIn; }
    /// True while the player drives this car; the wheel drive applies input only then.
    bool CanBeDriven() const { return _canBeDriven; }
    void SetCanBeDriven(bool driven) { _canBeDriven = driven; }

    /// The player has taken the seat: the engine sound plays and the brakes come off.
    void PlayerGetIn();
    /// The player has left: the engine sound stops and the parking brake goes on.
    void PlayerGetOut();

protected:
    /// Looks up the wheel drive, the engine sound and the body; checks the tag and the layer.
    void Start() override;
    /// While the player is in: engine pitch = min(2, 1 + 0.05 × speed in m/s).
    void Update() override;

    Engine::Ref<Engine::Node> _playerSit;
    Engine::Ref<Engine::Node> _playerStand;
    Engine::Ref<Engine::AudioSource> _idleSound;
    bool _canBeDriven = false;
    bool _isPlayerIn = false;

private:
    /// Finds the parts when a call comes before the set-up ran.
    void FindParts();

    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<WheelDrive> _wheelDrive;
    bool _partsFound = false;
};

}  // namespace Harnvik
