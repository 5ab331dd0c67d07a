#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Task.h"
#include "platform/core/Vector.h"

namespace Engine {
class Node;
}  // namespace Engine

namespace Harnvik {

/// The kick of one shot, on the camera rig beside TPSCamera (which adds one when the rig has
/// none). Each kick draws a random change of the wanted view for the camera to turn toward, rolls
/// the camera to one side at once, and starts a ShakeBack task that eases the roll back to rest.
/// Every draw comes from Engine::Random, so a seeded run kicks the same way each time.
class Recoil : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<Recoil>& t);

    /// The change of the wanted view one kick asks for, degrees: `pitchUp` is taken off the
    /// wanted pitch (the view kicks upward), `yaw` is added to the wanted yaw.
    struct ViewKick {
        float pitchUp = 0.0f;
        float yaw = 0.0f;
    };

    /// One shot: draws the upward kick in [minDeviationY, maxDeviationY], then the sideways kick
    /// in [-deviationX, deviationX], then an integer in [0, 10) that rolls the camera by
    /// -shakeForce (below 6) or +shakeForce (otherwise) about its rest roll, keeping its local
    /// pitch and yaw. Starts one ShakeBack task; earlier ones keep running. Frame tick only.
    ViewKick Kick(float minDeviationY, float maxDeviationY, float deviationX, float shakeForce);

    /// The camera node that rolls: `_camera`, or the main camera's node when that is unset.
    Engine::Node* CameraNode() const;
    /// The roll the camera rests at, degrees.
    float CameraLocalRotationZ() const { return _cameraLocalRotationZ; }
    /// The rate of the roll's return, per second.
    float ShakeSpeedBack() const { return _shakeSpeedBack; }

protected:
    // Designer values.
    Engine::Ref<Engine::Node> _camera;
    float _cameraLocalRotationZ = 0.0f;
    float _shakeSpeedBack = 3.0f;

private:
    /// Once per frame, blends the camera's local rotation toward the rest roll by dt x
    /// _shakeSpeedBack; within 0.005 degrees it snaps onto the rest roll and ends.
    Engine::Task ShakeBack();
};

}  // namespace Harnvik
