/*
 * Places the third-person camera each frame and drives the player's facing from it. LateUpdate
 * turns the pivot toward the wanted angles _newX and _newY, moves the rig to the target, keeps the
 * camera out of walls or on the weapon's sight, hides the body if the camera is inside it, and
 * then sets zoom and near plane. Look input and recoil change only the wanted angles, so both pass
 * through the same smoothing and pitch limits. The scope flag selects between the free and the
 * aiming path.
 */
#include "game/camera/TPSCamera.h"

#include <cmath>

#include "game/camera/Recoil.h"
#include "game/common/Tags.h"
#include "game/input/InputController.h"
#include "game/menus/OptionsStore.h"
#include "game/player/PlayerBehaviour.h"
#include "game/weapons/PlayerWeapon.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace Harnvik {

using Engine::Mathf;
using Engine::Quaternion;
using Engine::Vector3;

void TPSCamera::PlayerCameraSettings::Reflect(Engine::TypeBuilder<PlayerCameraSettings>& t) {
    using S = PlayerCameraSettings;
    t.Field("_camPositionOffset", &S::_camPositionOffset)
        .Field("minAngle", &S::minAngle)
        .Field("_maxAngle", &S::_maxAngle)
        .Field("_wallLayers", &S::_wallLayers)
        .Field("_movementLerpSpeed", &S::_movementLerpSpeed)
        .Field("_normalFieldOfView", &S::_normalFieldOfView)
        .Field("_zoomSpeedIn", &S::_zoomSpeedIn)
        .Field("_zoomSpeedOut", &S::_zoomSpeedOut);
}

void TPSCamera::Reflect(Engine::TypeBuilder<TPSCamera>& t) {
    using C = TPSCamera;
    t.Field("_target", &C::_target)
        .Field("_autoTargetPlayer", &C::_autoTargetPlayer)
        .Field("_pivot", &C::_pivot)
        .Field("_playerCameraSettings", &C::_playerCameraSettings)
        .Field("_carCameraSettings", &C::_carCameraSettings)
        .State("IsScopeActivated", &C::_isScopeActivated)
        .State("NewX", &C::_newX)
        .State("NewY", &C::_newY);
}

void TPSCamera::SetCarTarget(Engine::Node* car) { _carTarget = car; }

void TPSCamera::Start() {
    Engine::Time::SetTargetFrameRate(60);
    Engine::World& world = Engine::World::Current();
    Engine::Node* player = world.FindWithTag(Tags::Player);
    if (player) _playerBehaviour = player->GetComponent<PlayerBehaviour>();
    if (!_playerBehaviour) {
        Engine::Log::Error("TPSCameraBehaviour: no playerBehaviour found in the game.");
    } else {
        _playerBehaviour->AddScopeNotifier(this);
    }
    Engine::Node* input = world.FindWithTag(Tags::InputController);
    if (input) _inputController = input->GetComponent<InputController>();
    if (!_inputController) Engine::Log::Error("TPSCameraBehaviour: no inputController found in the game.");
    _mainCamera = Engine::Camera::Main();
    if (Engine::Camera* camera = _mainCamera.Get()) camera->fieldOfView = NormalFieldOfView();
    // Comes after the field of view is set, because the near plane limit is worked out from it.
    KeepNearPlaneInsideWallProbe();
    _recoil = GetNode().GetComponent<Harnvik::Recoil>();
    if (!_recoil) _recoil = GetNode().AddComponent<Harnvik::Recoil>();
    if (Engine::Node* pivot = _pivot.Get()) {
        // Starting from the pivot's own yaw keeps the view from swinging round in the first
        // frames.
        _newX = pivot->EulerAngles().y;
        _startPivotPosition = pivot->LocalPosition();
        _desiredPivotPosition = _startPivotPosition;
    }
}

// The order matters: the pivot turns and the rig moves before CheckWall casts from the pivot, and
// the body test needs the camera's final position. The frame that finds a target does nothing
// else.
void TPSCamera::LateUpdate() {
    if (!_target) {
        FindPlayer();
        return;
    }
    const PlayerBehaviour* player = _playerBehaviour.Get();
    // With no player component, or a dead player, the camera is left as it stands, zoom included.
    if (!player || !player->IsAlive()) return;
    if (player->IsDrivingCar()) {
        // HideBodyWhenInside doesn't run while driving, so a body hidden just before entering the
        // car has to be shown here.
        ShowBody();
        UpdateCarCamera();
        CheckWall(_carCameraSettings.WallLayers());
    } else {
        // On the first frame back on foot the wanted yaw is taken from the pivot, so the view
        // carries on from where the car camera left it, and the pivot returns to its starting
        // place.
        if (_playerSitInCar) {
            if (Engine::Node* pivot = _pivot.Get()) {
                _newX = pivot->EulerAngles().y;
                pivot->SetLocalPosition(_startPivotPosition);
            }
            _playerSitInCar = false;
        }
        RotatePivot();
        if (_isScopeActivated) {
            FollowPlayerAiming();
        } else {
            FollowPlayer();
            CheckWall(_playerCameraSettings.WallLayers());
        }
        HideBodyWhenInside();
    }
    // Runs before the near plane update, which depends on the field of view set here.
    Zoom(_isScopeActivated);
    KeepNearPlaneInsideWallProbe();
}

void TPSCamera::FindPlayer() {
    if (!_autoTargetPlayer) return;
    if (Engine::Node* player = Engine::World::Current().FindWithTag(Tags::Player)) _target = player;
}

void TPSCamera::RotatePivot() {
    Engine::Node* pivot = _pivot.Get();
    if (!pivot) return;
    const float dt = Engine::Time::DeltaTime();
    // A stopped controller keeps its last look sample: while the game stands the view does not
    // add it, nor in the frame it resumes, whose sample is still that stale one.
    const bool stopped = Engine::Time::TimeScale() == 0.0f;
    InputController* input = _inputController.Get();
    if (input && !stopped && !_wasStopped) {
        // Positive pitch looks down, so upward look input is subtracted. The yaw isn't wrapped
        // here: turning 20 degrees on from 350 gives 370, and the angle blend below keeps going
        // forward instead of swinging back through 340 degrees.
        _newX += input->HorizontalRotationVar();
        _newY -= input->VerticalRotationVar();
    }
    _wasStopped = stopped;
    // Recoil changes _newY without limiting it, so this clamp covers kicks as well as look input.
    _newY = Mathf::Clamp(_newY, _playerCameraSettings.MinAngle(), _playerCameraSettings.MaxAngle());
    if (_isScopeActivated) {
        // At 60 frames per second the factor is 14 / 60, so about 23 percent of the remaining
        // angle is covered per frame.
        _currentRotation =
            Vector3::Lerp(_currentRotation, Vector3{_newY, _newX, _pivotLocalRotationZ}, dt * 14.0f);
        pivot->SetEulerAngles(_currentRotation);
    } else {
        pivot->SetRotation(Quaternion::Slerp(
            pivot->Rotation(), Quaternion::Euler(_newY, _newX, _pivotLocalRotationZ), dt * 14.0f));
        // Kept following while unscoped, so that switching to the scope starts from near the
        // present view and not from the angles of the last time it was used.
        _currentRotation = Vector3::Lerp(_currentRotation, Vector3{_newY, _newX, 0.0f}, dt * 14.0f);
    }
    // The body always faces where the camera looks.
    if (Engine::Node* target = _target.Get()) {
        // Only the yaw comes from the pivot; the body keeps its own pitch and roll.
        const Vector3 own = target->EulerAngles();
        target->SetEulerAngles(Vector3{own.x, pivot->EulerAngles().y, own.z});
    }
}

void TPSCamera::FollowPlayer() {
    Engine::Node& rig = GetNode();
    // Relies on LateUpdate having checked _target, which is dereferenced here without a test.
    rig.SetPosition(Vector3::Lerp(rig.Position(), _target->Position(),
                                  Engine::Time::DeltaTime() * _playerCameraSettings.MovementLerpSpeed()));
}

void TPSCamera::FollowPlayerAiming() {
    // While aiming the rig follows without lag; a trailing rig would add its own drift to the
    // sight view.
    GetNode().SetPosition(_target->Position());
    Engine::Camera* camera = _mainCamera.Get();
    const PlayerWeapon* weapon = _playerBehaviour ? _playerBehaviour->CurrentWeaponBehaviour() : nullptr;
    Engine::Node* sight = weapon ? weapon->ScopeSettings().CameraPosition() : nullptr;
    if (!camera || !sight) return;
    Engine::Node& cam = camera->GetNode();
    const Vector3 p = sight->Position();
    // The blend covers about a third of the gap per frame at 60 frames per second and only
    // approaches the sight, so the last centimetre is closed in one step.
    if (Vector3::Distance(cam.Position(), p) > 0.01f) {
        cam.SetPosition(Vector3::Lerp(cam.Position(), p, Engine::Time::DeltaTime() * 20.0f));
    } else {
        cam.SetPosition(p);
    }
}

// Sweeps a sphere from the pivot toward the camera over the full resting distance, not just to
// where the camera is now. A wall that still blocks the way back is therefore found while the
// camera is pulled in.
void TPSCamera::CheckWall(Engine::LayerMask wallLayers) {
    Engine::Node* pivot = _pivot.Get();
    Engine::Camera* camera = _mainCamera.Get();
    if (!pivot || !camera) return;
    Engine::Node& cam = camera->GetNode();
    const Vector3 origin = pivot->Position();
    const Vector3 direction = (cam.Position() - origin).Normalized();
    const float length = Mathf::Abs(_playerCameraSettings.CamPositionOffset().z);
    Engine::RaycastHit hit;
    // A camera sitting exactly on the pivot gives no direction to sweep along; it then takes the
    // other branch, which moves it out again.
    if (length > 0.0f && direction.SqrMagnitude() > 0.0f &&
        Engine::Physics::SphereCast(origin, kWallProbeRadius, direction, hit, length, wallLayers.value)) {
        // hit.distance is how far the sphere's centre travelled, so the camera stops one probe
        // radius off the surface. It moves there at once, since easing would show the inside of
        // the wall for some frames.
        cam.SetPosition(origin + direction * hit.distance);
    } else {
        // With the way clear the camera eases back to its offset instead of jumping.
        cam.SetLocalPosition(
            Vector3::Lerp(cam.LocalPosition(), _playerCameraSettings.CamPositionOffset(),
                          Engine::Time::DeltaTime() * _playerCameraSettings.MovementLerpSpeed()));
    }
}

void TPSCamera::Zoom(bool isZooming) {
    Engine::Camera* camera = _mainCamera.Get();
    if (!camera) return;
    const PlayerWeapon* weapon = _playerBehaviour ? _playerBehaviour->CurrentWeaponBehaviour() : nullptr;
    // Read each frame, so a change of the field of view option is eased in during play. A scope
    // request without a weapon also heads for this value.
    float goal = NormalFieldOfView();
    float rate = _playerCameraSettings.ZoomSpeedOut();
    if (isZooming && weapon) {
        goal = weapon->ScopeSettings().FieldOfView();
        rate = _playerCameraSettings.ZoomSpeedIn();
    }
    camera->fieldOfView = Mathf::Lerp(camera->fieldOfView, goal, Engine::Time::DeltaTime() * rate);
}

void TPSCamera::Recoil(float minDeviationY, float maxDeviationY, float deviationX, float shakeForce) {
    Harnvik::Recoil* recoil = _recoil.Get();
    if (!recoil) return;
    const Harnvik::Recoil::ViewKick kick = recoil->Kick(minDeviationY, maxDeviationY, deviationX, shakeForce);
    // Only the wanted angles change; RotatePivot turns the view there over the next frames. With
    // _newY at 5, a pitchUp of 2 gives 3, which is a higher view.
    _newY -= kick.pitchUp;
    _newX += kick.yaw;
}

void TPSCamera::UpdatePivotLocalPosition(Vector3 newPosition) {
    // The goal is kept in a member, so a task still running from an earlier call heads for the
    // newest position too.
    _desiredPivotPosition = newPosition;
    StartTask("UpdatePivotPosition", UpdatePivotPosition());
}

Engine::Task TPSCamera::UpdatePivotPosition() {
    while (Engine::Node* pivot = _pivot.Get()) {
        // A blend by a fraction never quite arrives, so within 1 mm the pivot is put on the goal
        // and the task ends.
        if (Vector3::Distance(pivot->LocalPosition(), _desiredPivotPosition) > 0.001f) {
            pivot->SetLocalPosition(
                Vector3::Lerp(pivot->LocalPosition(), _desiredPivotPosition, _pivotUpdatePositionSpeed));
            co_await Engine::NextFrame{};
            continue;
        }
        pivot->SetLocalPosition(_desiredPivotPosition);
        co_return;
    }
}

// Does nothing for a weapon without a scope. The sight's local rotation is copied once here, while
// FollowPlayerAiming brings the position over frame by frame.
void TPSCamera::ScopeActive() {
    const PlayerWeapon* weapon = _playerBehaviour ? _playerBehaviour->CurrentWeaponBehaviour() : nullptr;
    if (!weapon || !weapon->ScopeSettings().IsScopeAvailable()) return;
    _isScopeActivated = true;
    Engine::Node* sight = weapon->ScopeSettings().CameraPosition();
    if (Engine::Camera* camera = _mainCamera.Get(); camera && sight)
        camera->GetNode().SetLocalRotation(sight->LocalRotation());
}

void TPSCamera::ScopeDisactivate() {
    const PlayerWeapon* weapon = _playerBehaviour ? _playerBehaviour->CurrentWeaponBehaviour() : nullptr;
    if (!weapon || !weapon->ScopeSettings().IsScopeAvailable()) return;
    _isScopeActivated = false;
    // Position and rotation return at once, while Zoom eases the field of view back.
    if (Engine::Camera* camera = _mainCamera.Get()) {
        camera->GetNode().SetLocalPosition(_playerCameraSettings.CamPositionOffset());
        camera->GetNode().SetLocalRotation(Quaternion::Identity());
    }
}

float TPSCamera::NormalFieldOfView() { return OptionsStore::Current().fieldOfView; }

float TPSCamera::NearPlaneWithin(float radius, float fieldOfView, float aspect) {
    // fieldOfView is the full vertical angle in degrees, hence the half. For radius 0.1, 60
    // degrees and aspect 16:9, up is 0.577, the root is about 1.545 and the result about 0.065.
    const float up = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // A corner of the plane at distance n lies n * sqrt(1 + up^2 + (up * aspect)^2) from the eye.
    return radius / std::sqrt(1.0f + up * up * (1.0f + aspect * aspect));
}

// The sweep keeps the camera's centre 0.1 m off a wall; with the usual 0.3 m near plane the
// plane's corners reach past that wall and a third of the screen shows what is behind it.
void TPSCamera::KeepNearPlaneInsideWallProbe() {
    Engine::Camera* camera = _mainCamera.Get();
    if (!camera) return;
    // A negative value means not recorded yet. The camera's own near plane is read just once,
    // because it is overwritten below and a second reading would take a reduced value for the
    // design.
    if (_designNearClipPlane < 0.0f) _designNearClipPlane = camera->nearClipPlane;
    const float within = NearPlaneWithin(kWallProbeRadius, camera->fieldOfView, camera->Aspect());
    // A narrow scope view allows a farther plane than a wide one, up to the design value. The
    // factor 0.95 keeps the corners a little inside the probe sphere; a limit of 0.065 gives about
    // 0.061.
    camera->nearClipPlane = Mathf::Min(_designNearClipPlane, within * 0.95f);
}

namespace {
// Distance from a point to the segment a-b.
float DistanceToSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float lengthSq = ab.SqrMagnitude();
    // Clamping keeps the nearest point on the segment: for a segment from height 0 to 2 and a
    // point at height 3, t is 1.5, becomes 1, and the distance is 1. Equal end points give the
    // distance to that point.
    const float t = lengthSq > 0.0f ? Mathf::Clamp01(Vector3::Dot(p - a, ab) / lengthSq) : 0.0f;
    return Vector3::Distance(p, a + ab * t);
}
}  // namespace

// Backed into a wall the camera can end inside the player's own capsule, the helmet filling the
// view: the body goes until the camera is out again. The guns stay, so a scoped view keeps its gun.
void TPSCamera::HideBodyWhenInside() {
    const Engine::Node* target = _target.Get();
    const Engine::Camera* camera = _mainCamera.Get();
    const auto* capsule = target ? target->GetComponent<Engine::CharacterController>() : nullptr;
    if (!camera || !capsule) return;
    const float half = capsule->height * 0.5f;  // the whole height: a camera at the helmet counts
    const Vector3 low = target->TransformPoint(capsule->center - Vector3::Up() * half);
    const Vector3 high = target->TransformPoint(capsule->center + Vector3::Up() * half);
    const bool inside = DistanceToSegment(camera->GetNode().Position(), low, high) < capsule->radius;
    // Work is done only when the camera crosses the capsule's surface, so a renderer added while
    // the body is hidden stays visible until the next crossing.
    if (inside == _bodyHidden) return;
    if (!inside) {
        ShowBody();
        return;
    }
    _bodyHidden = true;
    std::vector<const Engine::Node*> guns;
    if (const PlayerBehaviour* player = _playerBehaviour.Get())
        for (const auto& weapon : player->WeaponSettings().AllWeapons())
            if (weapon) guns.push_back(weapon.Get());
    for (Engine::MeshRenderer* renderer : target->GetComponentsInChildren<Engine::MeshRenderer>(true)) {
        // Renderers that are already off are not recorded, so ShowBody won't turn on something
        // that was hidden for another reason.
        if (!renderer->Enabled()) continue;
        const Engine::Node& node = renderer->GetNode();
        bool gun = false;
        // Matches the weapon's node itself and everything below it, so attached parts stay visible
        // with the gun.
        for (const Engine::Node* g : guns) gun = gun || &node == g || node.IsChildOf(*g);
        if (gun) continue;
        renderer->SetEnabled(false);
        _hiddenBody.emplace_back(renderer);
    }
}

void TPSCamera::ShowBody() {
    // A recorded renderer may have been destroyed in the meantime, so each reference is resolved
    // before use. With an empty list the call changes nothing, which lets LateUpdate make it on
    // every driving frame.
    for (const auto& renderer : _hiddenBody)
        if (Engine::MeshRenderer* r = renderer.Get()) r->SetEnabled(true);
    _hiddenBody.clear();
    _bodyHidden = false;
}

}  // namespace Harnvik
