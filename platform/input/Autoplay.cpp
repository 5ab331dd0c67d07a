#include "platform/input/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace Engine {
namespace {
constexpr float kRadToDeg = 57.29578f;
/// Fraction of the view error turned per frame: the camera eases toward the look input, and a
/// larger share overshoots.
constexpr float kTurnGain = 0.13f;
constexpr float kMaxPixelsPerFrame = 60.0f;
constexpr int kReplanFrames = 30;
constexpr int kStuckCheckFrames = 90;
const Vector3 kEye{0.0f, 1.5f, 0.0f};
const Vector3 kChest{0.0f, 1.2f, 0.0f};

float SignedAngle(float degrees) {
    float a = std::fmod(degrees + 180.0f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a - 180.0f;
}

float YawOf(Vector3 v) { return std::atan2(v.x, v.z) * kRadToDeg; }
/// Positive looks down, as the view's pitch.
float PitchOf(Vector3 v) { return -std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * kRadToDeg; }

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// A living enemy: a root whose tag begins with "Enemy" and whose capsule mover still runs
/// (a dead soldier's is switched off while its body lies there).
bool IsLiveEnemy(const Node& node) {
    if (!node.ActiveInHierarchy() || node.Tag().rfind("Enemy", 0) != 0) return false;
    const auto* mover = node.GetComponent<CharacterController>();
    return mover && mover->Enabled();
}
}  // namespace

AutoplayService::AutoplayService(InputService& input) : AutoplayService(input, Settings{}) {}
AutoplayService::AutoplayService(InputService& input, Settings settings)
    : _input(input), _settings(settings) {
    if (_settings.touch) _touch = std::make_unique<AutoplayTouch>(input);
}

void AutoplayService::Emit(const InputEvent& event) {
    if (_touch)
        _touch->Take(event);
    else
        _input.Inject(event);
}

void AutoplayService::EndFrame() {
    Decide();
    if (_touch) _touch->Flush();
}

void AutoplayService::NodeRemoved(Node& node) {
    if (_target.Get() == &node) _target = nullptr;
}

void AutoplayService::Hold(KeyCode key, bool held) {
    const auto index = static_cast<std::size_t>(key);
    if (_held[index] == held) return;
    _held[index] = held;
    Emit(held ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
}

void AutoplayService::ReleaseAll() {
    for (std::size_t i = 0; i < _held.size(); ++i)
        if (_held[i]) Hold(static_cast<KeyCode>(i), false);
}

bool AutoplayService::CanSee(Vector3 from, const Node& target) const {
    // Only level geometry blocks the view: other soldiers, triggers and the player do not.
    int mask = 1 << 0;
    const int ground = LayerMask::NameToLayer("Ground");
    if (ground >= 0) mask |= 1 << ground;
    return !Physics::Linecast(from, target.Position() + kChest, mask, QueryTriggers::Ignore);
}

Node* AutoplayService::PickTarget(Node& player, Vector3 view, bool& visible) {
    // The shot goes where the view's centre meets something, so both the eye and the view must
    // see the target.
    const Vector3 eye = player.Position() + kEye;
    Node* nearest = nullptr;
    Node* nearestSeen = nullptr;
    float best = Mathf::Infinity;
    float bestSeen = Mathf::Infinity;
    for (const auto& root : World::Current().Roots()) {
        if (!IsLiveEnemy(*root)) continue;
        const float d = Vector3::Distance(player.Position(), root->Position());
        if (d < best) {
            best = d;
            nearest = root.get();
        }
        if (d < _settings.engageDistance && d < bestSeen && CanSee(eye, *root) && CanSee(view, *root)) {
            bestSeen = d;
            nearestSeen = root.get();
        }
    }
    // Keep shooting at the one in the sights while it lives and stays in view.
    Node* current = _target.Get();
    if (current && IsLiveEnemy(*current) &&
        Vector3::Distance(player.Position(), current->Position()) < _settings.engageDistance &&
        CanSee(eye, *current) && CanSee(view, *current)) {
        visible = true;
        return current;
    }
    visible = nearestSeen != nullptr;
    return nearestSeen ? nearestSeen : nearest;
}

void AutoplayService::Turn(Node& camera, Vector3 point, bool tracking) {
    const Vector3 forward = camera.Forward();
    const Vector3 to = point - camera.Position();
    const float yaw = YawOf(to);
    const float pitch = PitchOf(to);
    _aimYawError = SignedAngle(yaw - YawOf(forward));
    _aimPitchError = SignedAngle(pitch - PitchOf(forward));
    // A moving target is led by its own turn rate, so the eased view does not trail it.
    float leadYaw = 0.0f;
    float leadPitch = 0.0f;
    if (tracking && _tracked) {
        leadYaw = SignedAngle(yaw - _trackedYaw);
        leadPitch = SignedAngle(pitch - _trackedPitch);
    }
    _tracked = tracking;
    _trackedYaw = yaw;
    _trackedPitch = pitch;
    const float px = _settings.degreesPerPixel > 0.0f ? 1.0f / _settings.degreesPerPixel : 1.0f;
    const float dx =
        Mathf::Clamp((_aimYawError * kTurnGain + leadYaw) * px, -kMaxPixelsPerFrame, kMaxPixelsPerFrame);
    // Mouse up (positive y) looks up, which lowers the pitch.
    const float dy =
        Mathf::Clamp(-(_aimPitchError * kTurnGain + leadPitch) * px, -kMaxPixelsPerFrame, kMaxPixelsPerFrame);
    if (std::fabs(dx) > 0.01f || std::fabs(dy) > 0.01f) Emit(InputEvent::MouseMove({dx, dy}));
}

void AutoplayService::Walk(Node& player, Node& camera, Node& target) {
    const Vector3 here = player.Position();
    const bool newTarget = _path.corners.empty() || Flat(_path.corners.back(), target.Position()) > 2.0f;
    if (newTarget || _frame - _planFrame >= kReplanFrames || _corner >= _path.corners.size()) {
        NavMeshPath path;
        if (NavMesh::CalculatePath(here, target.Position(), NavMesh::AllAreas, path) &&
            !path.corners.empty()) {
            _path = path;
        } else {
            _path.corners = {here, target.Position()};
        }
        _corner = 0;
        _planFrame = _frame;
    }
    while (_corner + 1 < _path.corners.size() && Flat(here, _path.corners[_corner]) < 0.9f) ++_corner;
    const Vector3 goal = _path.corners[std::min(_corner, _path.corners.size() - 1)];

    // Look along the path, slightly down, as a person walking does.
    Vector3 lookAt = goal;
    lookAt.y = camera.Position().y - 0.1f * std::max(1.0f, Flat(camera.Position(), goal));
    Turn(camera, lookAt, false);
    const bool facing = std::fabs(_aimYawError) < 35.0f;

    // Stuck against something: jump and side-step for a moment, then plan again.
    if (_frame % kStuckCheckFrames == 0) {
        if (_held[static_cast<std::size_t>(KeyCode::W)] && Flat(here, _lastCheckPosition) < 0.6f) {
            _unstuckUntil = _frame + 40;
            _strafeSide = -_strafeSide;
            _planFrame = -1000;
        }
        _lastCheckPosition = here;
    }
    const bool unsticking = _frame < _unstuckUntil;
    Hold(KeyCode::W, facing || unsticking);
    Hold(KeyCode::LeftShift, facing && !unsticking && Flat(here, target.Position()) > 20.0f);
    Hold(KeyCode::D, unsticking && _strafeSide > 0);
    Hold(KeyCode::A, unsticking && _strafeSide < 0);
    Hold(KeyCode::Space, unsticking && _frame == _unstuckUntil - 39);
}

void AutoplayService::Decide() {
    ++_frame;
    World& world = World::Current();
    Node* player = world.FindWithTag("Player");
    Camera* camera = Camera::Main();
    // A paused or finished level (time stands still) and a missing or dead player (its capsule
    // mover switched off) get no input.
    const auto* mover = player ? player->GetComponent<CharacterController>() : nullptr;
    const bool alive = mover == nullptr || mover->Enabled();
    if (!player || !alive || !camera || Time::TimeScale() <= 0.0f) {
        ReleaseAll();
        _activity = "idle";
        return;
    }
    Node& view = camera->GetNode();
    bool visible = false;
    Node* target = PickTarget(*player, view.Position(), visible);
    if (target != _target.Get()) _tracked = false;  // a new target has no turn rate yet
    _target = target;
    if (!target) {
        ReleaseAll();
        _activity = "idle";
        return;
    }

    if (visible) {
        Hold(KeyCode::W, false);
        Hold(KeyCode::LeftShift, false);
        Hold(KeyCode::A, false);
        Hold(KeyCode::D, false);
        Hold(KeyCode::Space, false);
        const Vector3 chest = target->Position() + kChest;
        Turn(view, chest, true);
        // On target when the view's miss at the target's range is within a torso's half-width.
        const float range = std::max(1.0f, Vector3::Distance(view.Position(), chest));
        const float yawTolerance = std::max(1.0f, std::atan2(0.22f, range) * kRadToDeg);
        const float pitchTolerance = std::max(1.5f, std::atan2(0.35f, range) * kRadToDeg);
        const bool onTarget =
            std::fabs(_aimYawError) < yawTolerance && std::fabs(_aimPitchError) < pitchTolerance;
        const bool reload = _fireSinceReload >= _settings.fireSecondsPerReload;
        Hold(KeyCode::R, reload);
        if (reload) _fireSinceReload = 0.0f;
        Hold(KeyCode::Mouse0, onTarget && !reload);
        if (onTarget && !reload) _fireSinceReload += Time::DeltaTime();
        _activity = onTarget ? "fire" : "aim";
        _path.corners.clear();
        return;
    }

    Hold(KeyCode::Mouse0, false);
    // Between fights a part-used magazine is topped up.
    const bool reload = _fireSinceReload > 0.0f && !_held[static_cast<std::size_t>(KeyCode::R)];
    Hold(KeyCode::R, reload);
    if (reload) _fireSinceReload = 0.0f;
    Walk(*player, view, *target);
    _activity = "walk";
}

}  // namespace Engine
