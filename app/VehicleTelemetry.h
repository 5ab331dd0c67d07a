#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Engine {
class Node;
class Text;
}  // namespace Engine

namespace Harnvik {

class Vehicle;

/// The car's telemetry, in every scene: while the player drives, F4 (named in the key guide of
/// DesktopInputController) shows or hides each wheel's
/// slip, motor torque and suspension travel and the car's speed, as figures and as plots of the
/// last four seconds of game time. It hides while the player is out of the car and shows again
/// at the next drive until F4 hides it. Its nodes are made the first time it shows, so a run
/// that never asks for it keeps its scenes as they were.
class VehicleTelemetry : public Engine::EngineService {
public:
    /// Plotted samples per series, one every kSampleSeconds of game time.
    static constexpr std::size_t kSamples = 40;
    static constexpr double kSampleSeconds = 0.1;

    explicit VehicleTelemetry(Engine::World& world);

    void EndFrame() override;

    /// True while the overlay shows.
    bool Shown() const;
    /// The speed line ("42 km/h"), empty before the overlay was first shown.
    std::string SpeedText() const;
    /// The figures of wheel `index` by corner: 0 front left, 1 front right, 2 rear left, 3 rear
    /// right ("FL  slip 0.12  500 Nm  travel 40%"); empty when the car has no wheel there or the
    /// overlay was never shown.
    std::string WheelText(std::size_t index) const;

    /// One moment of one wheel, as plotted.
    struct WheelSample {
        float slip = 0.0f;    ///< combined forward and sideways slip, 0 in the air
        float torque = 0.0f;  ///< motor torque, N·m
        float travel = 0.0f;  ///< share of the suspension's travel pushed in, 0..1
    };

private:
    static constexpr std::size_t kWheels = 4;
    struct WheelPlot {
        Engine::Text* name = nullptr;
        Engine::Text* slip = nullptr;
        Engine::Text* torque = nullptr;
        Engine::Text* travel = nullptr;
        std::array<Engine::Node*, kSamples> slipDots{};
        std::array<Engine::Node*, kSamples> torqueDots{};
        std::array<Engine::Node*, kSamples> travelDots{};
        std::array<WheelSample, kSamples> history{};
    };

    Vehicle* DrivenCar();
    void Build();
    void Sample(Vehicle& car);
    void Draw();

    Engine::World& _world;
    bool _wanted = false;
    Engine::Ref<Vehicle> _car;
    std::int64_t _frames = 0;
    double _nextSample = 0.0;

    Engine::Node* _overlay = nullptr;
    Engine::Text* _speedText = nullptr;
    std::array<Engine::Node*, kSamples> _speedBars{};
    std::array<float, kSamples> _speed{};  // m/s
    std::array<WheelPlot, kWheels> _wheels{};
    std::size_t _count = 0;  // samples taken, up to kSamples
    std::size_t _next = 0;   // ring position of the next sample
    float _maxTorque = 500.0f;
};

}  // namespace Harnvik
