/*
 * Records how the driven car's wheels and speed behave and plots it on an overlay that F4 opens
 * and shuts. EndFrame runs it all: DrivenCar finds the car, Build makes the overlay when it is
 * first wanted, Sample stores one set of figures at each tick and Draw lays the stored ones out.
 * The wheels' histories and the speeds are rings that share _next and _count. Sampling goes on
 * while the overlay is hidden, so it opens with its past already there.
 */
#include "app/VehicleTelemetry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/vehicles/Vehicle.h"
#include "game/vehicles/WheelDrive.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Harnvik {
namespace {
using Engine::Color;
using Engine::Vector2;

constexpr Color kSlipColour{0.95f, 0.7f, 0.2f, 1.0f};
constexpr Color kTorqueColour{0.3f, 0.85f, 0.35f, 1.0f};
constexpr Color kTravelColour{0.35f, 0.8f, 0.95f, 1.0f};
// Pixels: a wheel's cell, its plot, the dots; the speed row's bars reach kSpeedTop km/h.
constexpr float kCellWidth = 240.0f, kCellHeight = 96.0f, kGap = 6.0f;
constexpr float kPlotHeight = 62.0f, kStep = 5.0f, kSpeedHeight = 40.0f, kSpeedTop = 120.0f;
// The slip plot's top: a tyre past its grip's peak (0.2 to 0.4) is sliding, at 1 it is all slide.
constexpr float kSlipTop = 1.0f;
constexpr float kPanelWidth = 2.0f * kCellWidth + 3.0f * kGap;
constexpr float kSpeedRow = kSpeedHeight + 26.0f;
// 66 + 192 + 24 = 282 pixels: the gaps lie below the cells, between their two rows, above them and
// at the top edge.
constexpr float kPanelHeight = kSpeedRow + 2.0f * kCellHeight + 4.0f * kGap;

// A node under `parent` placed from its parent's lower left corner.
Engine::Node* Box(Engine::World& world, Engine::Node* parent, const char* name, Vector2 at, Vector2 size) {
    Engine::Node* node = world.CreateNode(name, parent);
    auto* r = node->AddComponent<Engine::RectTransform>();
    // With anchors and pivot at zero, a box grows to the right and upwards from its position, so a
    // speed bar rises from its foot.
    r->anchorMin = r->anchorMax = {0.0f, 0.0f};
    r->pivot = {0.0f, 0.0f};
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return node;
}
Engine::Image* Fill(Engine::Node* node, Color colour) {
    auto* image = node->AddComponent<Engine::Image>();
    image->color = colour;
    image->raycastTarget = false;
    return image;
}
Engine::Text* Label(Engine::World& world, Engine::Node* parent, Vector2 at, float width, Color colour) {
    auto* text = Box(world, parent, "Text", at, {width, 18.0f})->AddComponent<Engine::Text>();
    text->fontSize = 13;
    text->alignment = Engine::TextAnchor::MiddleLeft;
    text->color = colour;
    text->raycastTarget = false;
    return text;
}
void Move(Engine::Node* dot, float x, float y, bool shown) {
    auto* r = dot->GetComponent<Engine::RectTransform>();
    r->anchoredPosition = {x, y};
    r->sizeDelta = shown ? Vector2{4.0f, 2.0f} : Vector2{0.0f, 0.0f};
}
// "FL", "FR", "RL", "RR" from where the wheel sits on the car; its cell follows (front row on top).
std::size_t Corner(const Engine::Node& car, const Engine::Node& wheel, std::string& name) {
    // Turning the offset back by the car's rotation makes the result independent of its heading. A
    // wheel at x = -0.8, z = 1.3 in the car's frame is FL, cell 0; one at x = 0.8, z = -1.3 is RR,
    // cell 3.
    const Engine::Vector3 local = car.Rotation().Inverse() * (wheel.Position() - car.Position());
    const bool front = local.z >= 0.0f, left = local.x < 0.0f;
    name = std::string(front ? "F" : "R") + (left ? "L" : "R");
    return (front ? 0u : 2u) + (left ? 0u : 1u);
}
}  // namespace

VehicleTelemetry::VehicleTelemetry(Engine::World& world) : _world(world) {}

bool VehicleTelemetry::Shown() const { return _overlay && _overlay->ActiveSelf(); }

std::string VehicleTelemetry::SpeedText() const { return _speedText ? _speedText->text : std::string(); }

// Empty for an index out of range, before Build, and for a corner without a wheel, whose cell
// Sample switched off. Build sets the four labels of a cell together, so testing name covers the
// rest.
std::string VehicleTelemetry::WheelText(std::size_t index) const {
    if (index >= kWheels || !_wheels[index].name || !_wheels[index].name->GetNode().Parent()->ActiveSelf())
        return {};
    const WheelPlot& w = _wheels[index];
    return w.name->text + "  " + w.slip->text + "  " + w.torque->text + "  " + w.travel->text;
}

Vehicle* VehicleTelemetry::DrivenCar() {
    if (Vehicle* car = _car.Get(); car && car->CanBeDriven()) return car;
    if (_car) _car.Reset();
    // Nobody drives: the cars are looked at again twice a second, not every frame.
    if (_frames % 30 != 0) return nullptr;
    for (Vehicle* car : _world.FindComponents<Vehicle>()) {
        if (!car->CanBeDriven() || !car->IsActiveAndEnabled()) continue;
        _car = car;
        // The former car's samples stay in the rings, but a count of zero makes Draw treat them as
        // blank.
        _count = _next = 0;
        _nextSample = 0.0;
        const auto* drive = car->GetNode().GetComponent<WheelDrive>();
        // The torque plot's full scale; the fallback of 500 also keeps Draw from dividing by zero.
        _maxTorque = drive && drive->maxTorque > 0.0f ? drive->maxTorque : 500.0f;
        return car;
    }
    return nullptr;
}

void VehicleTelemetry::Build() {
    _overlay = _world.CreateNode("VehicleTelemetry");
    _world.DontDestroyOnLoad(_overlay);
    _overlay->AddComponent<Engine::Canvas>()->sortOrder = 190;
    Engine::Node* panel = Box(_world, _overlay, "Back", {8.0f, 72.0f}, {kPanelWidth, kPanelHeight});
    Fill(panel, {0.0f, 0.0f, 0.0f, 0.6f});

    const float speedY = kPanelHeight - kGap - kSpeedRow;
    _speedText = Label(_world, panel, {kGap + 4.0f, speedY + kSpeedHeight + 4.0f}, 300.0f, Color::White());
    for (std::size_t i = 0; i < kSamples; ++i) {
        _speedBars[i] =
            Box(_world, panel, "Bar", {kGap + 8.0f + static_cast<float>(i) * kStep, speedY}, {4.0f, 0.0f});
        Fill(_speedBars[i], {0.85f, 0.85f, 0.9f, 0.9f});
    }
    // The cell order is Corner's: 0 and 1 are the front left and right, 2 and 3 the rear. The
    // columns start at 6 and 252, the front row at 108 and the rear at 6.
    for (std::size_t cell = 0; cell < kWheels; ++cell) {
        const float x = kGap + static_cast<float>(cell % 2) * (kCellWidth + kGap);
        const bool frontRow = cell < 2;  // drawn on top, as the car is seen from above
        const float y = kGap + (frontRow ? kCellHeight + kGap : 0.0f);
        Engine::Node* box = Box(_world, panel, "Wheel", {x, y}, {kCellWidth, kCellHeight});
        Fill(box, {0.1f, 0.12f, 0.14f, 0.7f});
        WheelPlot& w = _wheels[cell];
        const float textY = kCellHeight - 20.0f;
        w.name = Label(_world, box, {4.0f, textY}, 24.0f, Color::White());
        w.slip = Label(_world, box, {28.0f, textY}, 70.0f, kSlipColour);
        w.torque = Label(_world, box, {98.0f, textY}, 64.0f, kTorqueColour);
        w.travel = Label(_world, box, {162.0f, textY}, 78.0f, kTravelColour);
        // The zero of the torque plot, which is signed.
        Fill(Box(_world, box, "Zero", {8.0f, 6.0f + kPlotHeight * 0.5f}, {kStep * kSamples, 1.0f}),
             {1.0f, 1.0f, 1.0f, 0.2f});
        for (std::size_t i = 0; i < kSamples; ++i) {
            w.slipDots[i] = Box(_world, box, "Slip", {}, {});
            w.torqueDots[i] = Box(_world, box, "Torque", {}, {});
            w.travelDots[i] = Box(_world, box, "Travel", {}, {});
            Fill(w.slipDots[i], kSlipColour);
            Fill(w.torqueDots[i], kTorqueColour);
            Fill(w.travelDots[i], kTravelColour);
        }
    }
}

// Writes the figures of one tick into slot _next, and into the labels once Build has made them;
// _next moves only at the end, when the wheels and the speed have both used it.
void VehicleTelemetry::Sample(Vehicle& car) {
    const auto* drive = car.GetNode().GetComponent<WheelDrive>();
    std::array<bool, kWheels> present{};
    if (drive) {
        for (const auto& ref : drive->Wheels()) {
            const Engine::WheelCollider* wheel = ref.Get();
            if (!wheel) continue;
            std::string name;
            const std::size_t cell = Corner(car.GetNode(), wheel->GetNode(), name);
            if (present[cell]) continue;  // a fifth wheel on a corner already shown
            present[cell] = true;
            WheelSample s;
            Engine::WheelHit hit;
            // Forward and sideways slip join into one length: 0.3 and 0.4 give 0.5. Off the
            // ground, s.slip keeps its starting value.
            if (wheel->GetGroundHit(hit)) s.slip = std::hypot(hit.forwardSlip, hit.sidewaysSlip);
            s.torque = wheel->motorTorque;
            s.travel = wheel->suspensionDistance > 0.0f
                           ? std::clamp(wheel->Compression() / wheel->suspensionDistance, 0.0f, 1.0f)
                           : 0.0f;
            WheelPlot& w = _wheels[cell];
            w.history[_next] = s;
            if (w.name) {
                char line[32];
                w.name->text = name;
                std::snprintf(line, sizeof line, "slip %.2f", s.slip);
                w.slip->text = line;
                std::snprintf(line, sizeof line, "%.0f Nm", s.torque);
                w.torque->text = line;
                std::snprintf(line, sizeof line, "travel %.0f%%", s.travel * 100.0f);
                w.travel->text = line;
            }
        }
    }
    const auto* body = car.GetNode().GetComponent<Engine::Rigidbody>();
    _speed[_next] = body ? body->Velocity().Magnitude() : 0.0f;
    if (_speedText) {
        char line[32];
        std::snprintf(line, sizeof line, "%.0f km/h", _speed[_next] * 3.6f);
        _speedText->text = line;
    }
    if (_wheels[0].name) {
        for (std::size_t cell = 0; cell < kWheels; ++cell)
            _wheels[cell].name->GetNode().Parent()->SetActive(present[cell]);
    }
    _next = (_next + 1) % kSamples;
    _count = std::min(_count + 1, kSamples);
}

void VehicleTelemetry::Draw() {
    for (std::size_t i = 0; i < kSamples; ++i) {
        // Column i shows the sample taken back ticks ago, the newest at the right. With three
        // samples stored only the last three columns are filled, so the plot grows in from the
        // right.
        const std::size_t back = kSamples - i;
        const bool have = back <= _count;
        // kSamples is added before back is taken away because the indices are unsigned: with _next
        // at 0 and back at 1, this gives the last slot.
        const std::size_t at = (_next + kSamples - back) % kSamples;
        const float x = 8.0f + static_cast<float>(i) * kStep;
        const float kmh = have ? _speed[at] * 3.6f : 0.0f;
        // 60 km/h makes a bar 20 pixels high; from 120 on it stays at 40, and a standing car keeps
        // 1 pixel to show that there is a sample.
        _speedBars[i]->GetComponent<Engine::RectTransform>()->sizeDelta = {
            4.0f, have ? std::clamp(kmh / kSpeedTop * kSpeedHeight, 1.0f, kSpeedHeight) : 0.0f};
        for (WheelPlot& w : _wheels) {
            const WheelSample& s = w.history[at];
            Move(w.slipDots[i], x, 6.0f + std::clamp(s.slip / kSlipTop, 0.0f, 1.0f) * kPlotHeight, have);
            const float torque = std::clamp(s.torque / _maxTorque, -1.0f, 1.0f);
            // Torque is signed, so no torque lies at 6 + 31 = 37, on the Zero line, full torque at
            // 68 and full reverse at 6.
            Move(w.torqueDots[i], x, 6.0f + (0.5f + 0.5f * torque) * kPlotHeight, have);
            Move(w.travelDots[i], x, 6.0f + s.travel * kPlotHeight, have);
        }
    }
}

void VehicleTelemetry::EndFrame() {
    ++_frames;
    Vehicle* car = DrivenCar();
    // The key counts only while a car is driven, but the choice outlasts the drive, so the overlay
    // returns with the next car.
    if (car && Engine::Input::GetKeyDown(Engine::KeyCode::F4)) _wanted = !_wanted;
    const bool show = car && _wanted;
    // Taken before Build and SetActive, after which Shown would already be true.
    const bool opening = show && !Shown();
    if (show && !_overlay) {
        Build();
        _nextSample = 0.0;  // figures at once, not at the next tick
    }
    if (_overlay && _overlay->ActiveSelf() != show) _overlay->SetActive(show);
    if (!car) return;
    const double now = _world.GetClock().time;
    const bool due = now >= _nextSample;
    if (due) {
        // Counted from now, so a long frame is followed by one sample, not by a burst to catch up.
        _nextSample = now + kSampleSeconds;
        Sample(*car);
    }
    // The plots change only with a new sample; on opening, the stored history is drawn without
    // waiting for one.
    if (show && (due || opening)) Draw();
}

}  // namespace Harnvik
