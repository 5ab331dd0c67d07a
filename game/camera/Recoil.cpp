/*
 * Turns each shot into a random view change for the caller and a camera roll that this component
 * applies and eases away. Kick sets the roll at once and starts ShakeBack, which works on the same
 * node frame by frame.
 */
#include "game/camera/Recoil.h"

#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

namespace Harnvik {

using Engine::Mathf;
using Engine::Quaternion;
using Engine::Vector3;

void Recoil::Reflect(Engine::TypeBuilder<Recoil>& t) {
    t.Field("_camera", &Recoil::_camera)
        .Field("_cameraLocalRotationZ", &Recoil::_cameraLocalRotationZ)
        .Field("_shakeSpeedBack", &Recoil::_shakeSpeedBack);
}

// Looked up on each call, so a change of main camera is followed; null when neither camera exists.
Engine::Node* Recoil::CameraNode() const {
    if (Engine::Node* camera = _camera.Get()) return camera;
    Engine::Camera* main = Engine::Camera::Main();
    return main ? &main->GetNode() : nullptr;
}

Recoil::ViewKick Recoil::Kick(float minDeviationY, float maxDeviationY, float deviationX, float shakeForce) {
    ViewKick kick;
    kick.pitchUp = Engine::Random::Range(minDeviationY, maxDeviationY);
    kick.yaw = Engine::Random::Range(-deviationX, deviationX);
    // Six shots in ten roll to the negative side.
    const float roll = Engine::Random::Range(0, 10) < 6 ? _cameraLocalRotationZ - shakeForce
                                                        : _cameraLocalRotationZ + shakeForce;
    if (Engine::Node* camera = CameraNode()) {
        const Vector3 euler = camera->LocalEulerAngles();
        camera->SetLocalEulerAngles({euler.x, euler.y, roll});
    }
    StartTask("ShakeBack", ShakeBack());
    return kick;
}

Engine::Task Recoil::ShakeBack() {
    while (Engine::Node* camera = CameraNode()) {
        const Vector3 euler = camera->LocalEulerAngles();
        // Rebuilt from the current pitch and yaw, so only the roll is eased.
        const Quaternion rest = Quaternion::Euler(euler.x, euler.y, _cameraLocalRotationZ);
        // DeltaAngle handles the wrap: a roll read as 358 is 2 degrees from 0, not 358.
        if (Mathf::Abs(Mathf::DeltaAngle(euler.z, _cameraLocalRotationZ)) >= 0.005f) {
            camera->SetLocalRotation(
                Quaternion::Lerp(camera->LocalRotation(), rest, Engine::Time::DeltaTime() * _shakeSpeedBack));
            co_await Engine::NextFrame{};
            continue;
        }
        camera->SetLocalRotation(rest);
        co_return;
    }
}

}  // namespace Harnvik
