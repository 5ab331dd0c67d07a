#pragma once

#include "game/common/IGameNotifier.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Harnvik {

class Vehicle;
class WheelDrive;

/// A car's side of pause, resume and end: the engine sound stops on pause and plays again on
/// resume while the player is in; at the end the wheel drive freezes and the sound stops.
class VehicleGN : public Engine::Component, public IGameNotifier {
public:
    static void Reflect(Engine::TypeBuilder<VehicleGN>& t);

    void GameResumed() override;
    void GameStopped() override;
    void GameEnded() override;

protected:
    void Start() override;

private:
    Engine::Ref<WheelDrive> _wheelDrive;
    Engine::Ref<Vehicle> _vehicle;
};

}  // namespace Harnvik
