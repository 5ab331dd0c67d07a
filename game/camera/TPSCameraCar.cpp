// The car camera of TPSCamera: runs in its late frame tick while the player drives.
#include "game/camera/TPSCamera.h"
#include "game/input/InputController.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"

namespace Harnvik {

using Engine::Mathf;
using Engine::Quaternion;

void TPSCamera::CarCameraSettings::Reflect(Engine::TypeBuilder<CarCameraSettings>& t) {
    using S = CarCameraSettings;
    t.Field("_distanceToCar", &S::_distanceToCar)
        .Field("_minTouchTime", &S::_minTouchTime)
        .Field("_carPitchMinMax", &S::_carPitchMinMax)
        .Field("_normalCarPitch", &S::_normalCarPitch)
        .Field("_wallLayers", &S::_wallLayers);
}

// Follow mode turns at a fifth of the look-mode rate, so getting in (and a spell without look
// input) swings the view round behind the car rather than snapping it there.
void TPSCamera::UpdateCarCamera() {
    Engine::Node* pivot = _pivot.Get();
    const Engine::Node* car = _carTarget.Get();
    if (!pivot || !car) return;
    const float dt = Engine::Time::DeltaTime();
    const CarCameraSettings& settings = _carCameraSettings;

    if (!_playerSitInCar) {
        _playerSitInCar = true;
        _carInputNotTouched = false;
        _lastTouchDuration = 2.0f * settings.MinTouchTime();
        _carNewX = _newX;
        _carNewY = _newY;
        // The first look input after boarding adds only the car's turn since boarding.
        _lastCarRotation = car->EulerAngles().y;
    }

    // As on foot, a stopped controller's stale look sample counts neither while the game stands
    // nor in the frame it resumes.
    const bool stopped = Engine::Time::TimeScale() == 0.0f;
    const bool fresh = !stopped && !_wasStopped;
    _wasStopped = stopped;
    const InputController* input = _inputController.Get();
    const float lookX = input && fresh ? input->HorizontalRotationVar() : 0.0f;
    const float lookY = input && fresh ? input->VerticalRotationVar() : 0.0f;
    if (lookX != 0.0f || lookY != 0.0f) {
        _carNewX += lookX;
        _carNewY = Mathf::Clamp(_carNewY - lookY, settings.CarPitchMinMax().x, settings.CarPitchMinMax().y);
        _lastTouchDuration = 0.0f;
        _carInputNotTouched = false;
    }

    const float carYaw = car->EulerAngles().y;
    if (_lastTouchDuration > settings.MinTouchTime()) {
        _carNewX = carYaw;
        _carNewY = settings.NormalCarPitch();
        _carInputNotTouched = true;
    } else {
        // The view turns with the car and keeps the angle the player chose.
        _carNewX += carYaw - _lastCarRotation;
        _lastCarRotation = carYaw;
        _lastTouchDuration += dt;
    }

    const Quaternion goal = Quaternion::Euler(_carNewY, _carNewX, 0.0f);
    const float factor = _carInputNotTouched ? dt * _rotationDamping / 5.0f : dt * _rotationDamping;
    pivot->SetRotation(Quaternion::Slerp(pivot->Rotation(), goal, factor));
    pivot->SetPosition(car->Position() - pivot->Forward() * settings.DistanceToCar());
}

}  // namespace Harnvik
