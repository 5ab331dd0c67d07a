#pragma once

#include <vector>

#include "game/common/IScopeNotifier.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Task.h"
#include "platform/core/Vector.h"
#include "platform/physics/Physics.h"

namespace Engine {
class Camera;
class MeshRenderer;
class Node;
}  // namespace Engine

namespace Harnvik {

class InputController;
class PlayerBehaviour;
class Recoil;

/// The over-the-shoulder camera rig: this node follows the player, its `_pivot` child turns with
/// the look input (and turns the player's body with it), and the main camera under the pivot sits
/// at `CamPositionOffset` unless a wall or the scope moves it. All of its work runs in the late
/// frame tick, after the player and the input have run theirs.
class TPSCamera : public Engine::Component, public IScopeNotifier {
public:
    /// The on-foot settings.
    class PlayerCameraSettings {
    public:
        static void Reflect(Engine::TypeBuilder<PlayerCameraSettings>& t);
        /// The camera's local position under the pivot when nothing is in the way; |z| is also the
        /// length of the wall test.
        Engine::Vector3 CamPositionOffset() const { return _camPositionOffset; }
        void SetCamPositionOffset(Engine::Vector3 offset) { _camPositionOffset = offset; }
        /// Lowest wanted pitch, degrees (negative looks up).
        float MinAngle() const { return minAngle; }
        /// Highest wanted pitch, degrees (positive looks down).
        float MaxAngle() const { return _maxAngle; }
        Engine::LayerMask WallLayers() const { return _wallLayers; }
        /// Rate of the rig's follow and of the camera's return to its offset, per second.
        float MovementLerpSpeed() const { return _movementLerpSpeed; }
        /// The scene's value; the camera follows the player's option instead (TPSCamera's own).
        float NormalFieldOfView() const { return _normalFieldOfView; }
        float ZoomSpeedIn() const { return _zoomSpeedIn; }
        float ZoomSpeedOut() const { return _zoomSpeedOut; }

    private:
        Engine::Vector3 _camPositionOffset;
        float minAngle = -30.0f;
        float _maxAngle = 70.0f;
        Engine::LayerMask _wallLayers;
        float _movementLerpSpeed = 100.0f;
        float _normalFieldOfView = 60.0f;
        float _zoomSpeedIn = 100.0f;
        float _zoomSpeedOut = 20.0f;
    };

    /// The settings of the camera while the player drives.
    class CarCameraSettings {
    public:
        static void Reflect(Engine::TypeBuilder<CarCameraSettings>& t);
        /// Metres between the car's position and the pivot, along the pivot's forward axis.
        float DistanceToCar() const { return _distanceToCar; }
        /// Seconds without look input after which the camera swings back behind the car.
        float MinTouchTime() const { return _minTouchTime; }
        /// Lowest (x) and highest (y) pitch the player may give the car camera, degrees.
        Engine::Vector2 CarPitchMinMax() const { return _carPitchMinMax; }
        /// Pitch of the camera while it follows the car on its own, degrees.
        float NormalCarPitch() const { return _normalCarPitch; }
        /// Layers that push the camera in while driving.
        Engine::LayerMask WallLayers() const { return _wallLayers; }

    private:
        float _distanceToCar = 4.0f;
        float _minTouchTime = 1.5f;
        Engine::Vector2 _carPitchMinMax{-15.0f, 45.0f};
        float _normalCarPitch = 30.0f;
        Engine::LayerMask _wallLayers;
    };

    static void Reflect(Engine::TypeBuilder<TPSCamera>& t);

    /// Radius of the sphere the wall test sweeps from the pivot to the camera, metres.
    static constexpr float kWallProbeRadius = 0.1f;
    /// The largest near-plane distance whose corners lie within `radius` of the camera for a
    /// vertical field of view (degrees) and an aspect (width over height).
    static float NearPlaneWithin(float radius, float fieldOfView, float aspect);
    /// The vertical field of view, degrees, when not scoping: the player's option. Scoping narrows
    /// it to the weapon's scope.
    static float NormalFieldOfView();
    /// True while the player's body is hidden because the camera is inside its capsule.
    bool IsBodyHidden() const { return _bodyHidden; }

    /// The car being driven; set by the vehicle boarding when the player gets in.
    void SetCarTarget(Engine::Node* car);
    const PlayerCameraSettings& PlayerSettings() const { return _playerCameraSettings; }
    /// The pivot's local position as the designer placed it (read before the first frame).
    Engine::Vector3 StartPivotPosition() const { return _startPivotPosition; }
    /// Moves the pivot to a new local position over the next frames (0.1 of the remaining way per
    /// frame). Each call starts its own task; overlapping tasks all steer to the latest goal.
    void UpdatePivotLocalPosition(Engine::Vector3 newPosition);
    /// The player opened the scope: move to the gun's sight when its scope is available.
    void ScopeActive() override;
    /// The player closed the scope: back to the shoulder offset when the gun's scope is available.
    void ScopeDisactivate() override;
    bool IsScopeActivated() const { return _isScopeActivated; }
    /// The kick of one shot that leaves the player's gun (never a dry fire): the wanted view
    /// moves up by a random amount in [minDeviationY, maxDeviationY] and sideways by up to
    /// deviationX, and the camera rolls by shakeForce and eases back (the rig's Recoil). The pitch
    /// limits and the turn toward the new view come in the next late frame tick.
    void Recoil(float minDeviationY, float maxDeviationY, float deviationX, float shakeForce);
    /// The wanted yaw of the on-foot view, degrees.
    float NewX() const { return _newX; }
    /// The wanted pitch of the on-foot view, degrees (positive looks down).
    float NewY() const { return _newY; }

protected:
    void Start() override;
    void LateUpdate() override;

    Engine::Ref<Engine::Node> _target;
    bool _autoTargetPlayer = false;
    Engine::Ref<Engine::Node> _pivot;
    PlayerCameraSettings _playerCameraSettings;
    CarCameraSettings _carCameraSettings;
    Engine::Ref<Engine::Node> _carTarget;
    float _pivotLocalRotationZ = 0.0f;
    Engine::Vector3 _startPivotPosition;
    Engine::Ref<Engine::Camera> _mainCamera;
    float _newX = 0.0f;
    float _newY = 0.0f;
    Engine::Ref<InputController> _inputController;
    Engine::Ref<PlayerBehaviour> _playerBehaviour;
    bool _isScopeActivated = false;
    // The shot kick's roll, its rest value and its return rate live on the rig's Recoil.
    Engine::Ref<Harnvik::Recoil> _recoil;
    Engine::Vector3 _currentRotation;
    float _pivotUpdatePositionSpeed = 0.1f;
    Engine::Vector3 _desiredPivotPosition;
    float _rotationDamping = 20.0f;
    bool _playerSitInCar = false;
    // The near plane the designer gave the camera; the wall probe may pull it closer.
    float _designNearClipPlane = -1.0f;
    // The body's renderers this camera switched off (only those, so it never shows what others hid).
    std::vector<Engine::Ref<Engine::MeshRenderer>> _hiddenBody;
    bool _bodyHidden = false;
    // The time scale was 0 at the last on-foot turn (see RotatePivot).
    bool _wasStopped = false;
    // The car camera's state.
    float _lastTouchDuration = 0.0f;
    float _lastCarRotation = 0.0f;
    float _carNewX = 0.0f;
    float _carNewY = 0.0f;
    bool _carInputNotTouched = false;

private:
    void FindPlayer();
    void RotatePivot();
    void FollowPlayer();
    void FollowPlayerAiming();
    void CheckWall(Engine::LayerMask wallLayers);
    void Zoom(bool isZooming);
    /// Pulls the camera's near plane in so the whole plane lies inside the wall test's sphere: a
    /// camera the sweep stopped at a wall then never draws what is behind it.
    void KeepNearPlaneInsideWallProbe();
    /// Hides the player's body (not its guns) while the camera is inside its capsule, shows it
    /// again once the camera is out.
    void HideBodyWhenInside();
    void ShowBody();
    /// The car camera: the pivot `DistanceToCar` behind the car, turned by the look input within
    /// the pitch limits, swinging back behind the car (slowly) after `MinTouchTime` without it.
    void UpdateCarCamera();
    Engine::Task UpdatePivotPosition();
};

}  // namespace Harnvik
