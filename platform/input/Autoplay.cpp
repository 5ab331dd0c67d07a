#include "platform/input/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/animation/Animator.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Engine {
namespace {
constexpr float kRadToDeg = 57.29578f;
/// Fraction of the view error turned per frame: the camera eases toward the look input, and a
/// larger share overshoots.
constexpr float kTurnGain = 0.13f;
constexpr int kReplanFrames = 30;
constexpr int kStuckCheckFrames = 90;
const Vector3 kEye{0.0f, 1.5f, 0.0f};
const Vector3 kChest{0.0f, 1.2f, 0.0f};
const Vector3 kHead{0.0f, 1.65f, 0.0f};
const Vector3 kHips{0.0f, 0.95f, 0.0f};
/// The HUD label that shows "reserve/magazine".
constexpr const char* kAmmoLabel = "BulletCount";
/// The HUD's health bar, and how long after a drop of it the bot counts itself under fire.
constexpr const char* kHealthBar = "HealthBar";
constexpr int kUnderFireFrames = 90;
/// How far sideways (metres) the bot looks for a clear view past a corner.
constexpr float kPeekStep = 0.8f;
/// Frames of one sway to a side while shooting.
constexpr int kSwayFrames = 40;
/// Frames the bot side-steps to see past a corner, then frames it walks before it tries again.
constexpr int kPeekFrames = 60;
constexpr int kPeekRestFrames = 120;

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
/// A car that burns (a particle effect of its plays) is a wreck: it cannot be boarded.
bool IsWreck(const Node& car) {
    for (const ParticleSystem* effect : car.GetComponentsInChildren<ParticleSystem>(true))
        if (effect->IsPlaying()) return true;
    return false;
}

bool IsCar(const Node& node) { return node.ActiveInHierarchy() && node.Tag() == "Car"; }

constexpr float kFuseSeconds = 5.0f;       // from taking it out to the blast
constexpr float kStillRadius = 2.0f;       // an enemy within this of one spot stands (or sidesteps) still
constexpr int kStillFrames = 45;           // ... once it has for this long
constexpr float kMaxLead = 6.0f;           // metres a walking target is led by at most
constexpr float kThrowReach = 27.0f;       // the farthest a throw lands well (see ThrowPitch)
constexpr float kSteadyHealth = 60.0f;     // health (of 100) with which the bot throws and waits under fire
constexpr float kGrenadeGroup = 9.0f;      // enemies this close together share one blast
constexpr int kGrenadeCooldown = 60 * 12;  // frames between throws
constexpr float kFarForCar = 25.0f;        // an enemy this far away is worth driving to
constexpr float kCarSearch = 22.0f;        // cars this near are worth walking to
/// Degrees below the horizon to throw at for a grenade to come to rest `distance` metres away on
/// open ground: measured with the grenade template (16 m/s, grip 0.8) on the play world's ground.
/// The view looks up 30 degrees at most.
float ThrowPitch(float distance) {
    struct Row {
        float down, rest;
    };
    static constexpr Row kRows[] = {{50, 5.1f}, {40, 7.0f},   {30, 10.2f}, {20, 15.3f},
                                    {0, 23.5f}, {-16, 26.6f}, {-27, 30.0f}};
    if (distance <= kRows[0].rest) return kRows[0].down;
    for (std::size_t i = 1; i < std::size(kRows); ++i) {
        if (distance <= kRows[i].rest) {
            const float t = (distance - kRows[i - 1].rest) / (kRows[i].rest - kRows[i - 1].rest);
            return kRows[i - 1].down + t * (kRows[i].down - kRows[i - 1].down);
        }
    }
    return kRows[std::size(kRows) - 1].down;
}

/// A grenade taken out and not yet thrown rides in the player's hand.
bool GrenadeInHand(const Node& player) {
    for (const Rigidbody* body : player.GetComponentsInChildren<Rigidbody>())
        if (body->GetNode().Name() == "Grenade") return true;
    return false;
}

/// The thrown grenade in flight or on the ground (a root that left the hand), or nullptr.
Node* LiveGrenade() {
    for (const auto& root : World::Current().Roots()) {
        if (root->Name() != "Grenade" || !root->ActiveInHierarchy()) continue;
        const auto* body = root->GetComponent<Rigidbody>();
        if (body && !body->isKinematic) return root.get();
    }
    return nullptr;
}
}  // namespace

AutoplayService::AutoplayService(InputService& input) : AutoplayService(input, Settings{}) {}
AutoplayService::AutoplayService(InputService& input, Settings settings)
    : _input(input), _settings(settings) {
    if (_settings.touch) _touch = std::make_unique<AutoplayTouch>(input);
    if (_settings.pad && !_touch)
        _pad = std::make_unique<AutoplayPad>(input, _settings.degreesPerPixel, _settings.padLook);
}

void AutoplayService::Emit(const InputEvent& event) {
    if (_touch)
        _touch->Take(event);
    else if (_pad)
        _pad->Take(event);
    else
        _input.Inject(event);
}

void AutoplayService::EndFrame() {
    Decide();
    if (_touch) _touch->Flush();
    if (_pad) _pad->Flush();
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

bool AutoplayService::CanSee(Vector3 from, Vector3 point) const {
    // Level geometry and cars block the view and the shot: other soldiers, triggers and the
    // player do not.
    int mask = 1 << 0;
    for (const char* layer : {"Ground", "Vehicle"}) {
        const int index = LayerMask::NameToLayer(layer);
        if (index >= 0) mask |= 1 << index;
    }
    return !Physics::Linecast(from, point, mask, QueryTriggers::Ignore);
}

bool AutoplayService::SightPoint(Vector3 eye, Vector3 view, const Node& target, Vector3& point) const {
    // Where a person looks on the posed body: the torso (between spine and chest), else whatever
    // shows over or past cover. Without a skeleton, fixed heights on the root.
    const Vector3 root = target.Position();
    Vector3 points[3] = {root + kChest, root + kHead, root + kHips};
    const auto* animator = target.GetComponent<Animator>();
    if (!animator) animator = target.GetComponentInChildren<Animator>();
    if (animator) {
        const Node* spine = animator->GetBoneTransform(HumanBodyBones::Spine);
        const Node* chest = animator->GetBoneTransform(HumanBodyBones::Chest);
        const Node* head = animator->GetBoneTransform(HumanBodyBones::Head);
        const Node* hips = animator->GetBoneTransform(HumanBodyBones::Hips);
        if (spine && chest) points[0] = (spine->Position() + chest->Position()) * 0.5f;
        if (head) points[1] = head->Position() + Vector3{0.0f, 0.08f, 0.0f};
        if (hips) points[2] = hips->Position();
    }
    for (const Vector3& p : points) {
        if (CanSee(eye, p) && CanSee(view, p)) {
            point = p;
            return true;
        }
    }
    return false;
}

bool AutoplayService::ReadAmmo(int& reserve, int& magazine) {
    Node* node = World::Current().FindNode(kAmmoLabel);
    const auto* label = node ? node->GetComponent<Text>() : nullptr;
    if (!label) return false;
    const std::string& text = label->text;
    const auto slash = text.find('/');
    if (slash == std::string::npos) return false;
    char* end = nullptr;
    reserve = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    if (end != text.c_str() + slash) return false;
    magazine = static_cast<int>(std::strtol(text.c_str() + slash + 1, &end, 10));
    if (end == text.c_str() + slash + 1) return false;
    _magazineSeen = std::max(_magazineSeen, magazine);
    return true;
}

bool AutoplayService::UnderFire() {
    Node* node = World::Current().FindNode(kHealthBar);
    const auto* bar = node ? node->GetComponent<Slider>() : nullptr;
    if (bar) {
        if (bar->Value() < _health) _hitFrame = _frame;
        _health = bar->Value();
    }
    return _frame - _hitFrame < kUnderFireFrames;
}

int AutoplayService::PeekSide(Node& camera, Vector3 point) const {
    for (const int side : {-1, 1}) {
        const Vector3 shifted = camera.Position() + camera.Right() * (kPeekStep * static_cast<float>(side));
        if (CanSee(shifted, point)) return side;
    }
    return 0;
}

Node* AutoplayService::PickTarget(Node& player, Vector3 view, bool& visible) {
    // The shot goes where the view's centre meets something, so both the eye and the view must
    // see the target.
    const Vector3 eye = player.Position() + kEye;
    Node* nearest = nullptr;
    Node* nearestSeen = nullptr;
    Vector3 seenPoint;
    float best = Mathf::Infinity;
    float bestSeen = Mathf::Infinity;
    Vector3 point;
    for (const auto& root : World::Current().Roots()) {
        if (!IsLiveEnemy(*root)) continue;
        const float d = Vector3::Distance(player.Position(), root->Position());
        if (d < best) {
            best = d;
            nearest = root.get();
        }
        if (d < _settings.engageDistance && d < bestSeen && SightPoint(eye, view, *root, point)) {
            bestSeen = d;
            nearestSeen = root.get();
            seenPoint = point;
        }
    }
    // Keep shooting at the one in the sights while it lives and stays in view.
    Node* current = _target.Get();
    if (current && IsLiveEnemy(*current) &&
        Vector3::Distance(player.Position(), current->Position()) < _settings.engageDistance &&
        SightPoint(eye, view, *current, point)) {
        visible = true;
        _aimPoint = point;
        return current;
    }
    visible = nearestSeen != nullptr;
    if (visible) _aimPoint = seenPoint;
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
    const float dx = Mathf::Clamp((_aimYawError * kTurnGain + leadYaw) * px, -MaxPixels(), MaxPixels());
    // Mouse up (positive y) looks up, which lowers the pitch.
    const float dy = Mathf::Clamp(-(_aimPitchError * kTurnGain + leadPitch) * px, -MaxPixels(), MaxPixels());
    if (std::fabs(dx) > 0.01f || std::fabs(dy) > 0.01f) Emit(InputEvent::MouseMove({dx, dy}));
}

void AutoplayService::Walk(Node& player, Node& camera, Node& target) {
    Walk(player, camera, target.Position());
}

void AutoplayService::Walk(Node& player, Node& camera, Vector3 destination) {
    const Vector3 here = player.Position();
    const bool newTarget = _path.corners.empty() || Flat(_path.corners.back(), destination) > 2.0f;
    if (newTarget || _frame - _planFrame >= kReplanFrames || _corner >= _path.corners.size()) {
        NavMeshPath path;
        if (NavMesh::CalculatePath(here, destination, NavMesh::AllAreas, path) && !path.corners.empty()) {
            _path = path;
        } else {
            _path.corners = {here, destination};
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
    Hold(KeyCode::LeftShift, facing && !unsticking && Flat(here, destination) > 20.0f);
    Hold(KeyCode::D, unsticking && _strafeSide > 0);
    Hold(KeyCode::A, unsticking && _strafeSide < 0);
    Hold(KeyCode::Space, unsticking && _frame == _unstuckUntil - 39);
}

void AutoplayService::Tap(KeyCode key) {
    Hold(key, true);
    _tapped = key;
}

Node* AutoplayService::Neighbour(const Node& target) const {
    for (const auto& root : World::Current().Roots())
        if (root.get() != &target && IsLiveEnemy(*root) &&
            Vector3::Distance(root->Position(), target.Position()) < kGrenadeGroup)
            return root.get();
    return nullptr;
}

void AutoplayService::TrackEnemies() {
    const float dt = std::max(Time::DeltaTime(), 1e-4f);
    std::erase_if(_tracks, [](const Track& t) { return !t.enemy.Get() || !IsLiveEnemy(*t.enemy.Get()); });
    for (const auto& root : World::Current().Roots()) {
        if (!IsLiveEnemy(*root)) continue;
        const Vector3 here = root->Position();
        auto it = std::find_if(_tracks.begin(), _tracks.end(),
                               [&](const Track& t) { return t.enemy.Get() == root.get(); });
        if (it == _tracks.end()) {
            Track t;
            t.enemy = root.get();
            t.anchor = t.sample = here;
            t.anchorFrame = t.sampleFrame = _frame;
            _tracks.push_back(t);
            continue;
        }
        if (Flat(here, it->anchor) > kStillRadius) {
            it->anchor = here;
            it->anchorFrame = _frame;
        }
        if (_frame - it->sampleFrame >= 30) {
            Vector3 moved = here - it->sample;
            moved.y = 0.0f;
            it->velocity = moved * (1.0f / (static_cast<float>(_frame - it->sampleFrame) * dt));
            it->sample = here;
            it->sampleFrame = _frame;
        }
    }
}

std::int64_t AutoplayService::StillFrames(const Node& enemy) const {
    for (const Track& t : _tracks)
        if (t.enemy.Get() == &enemy) return _frame - t.anchorFrame;
    return 0;
}

Vector3 AutoplayService::GroundVelocity(const Node& enemy) const {
    for (const Track& t : _tracks)
        if (t.enemy.Get() == &enemy) return StillFrames(enemy) >= kStillFrames / 3 ? Vector3{} : t.velocity;
    return {};
}

Vector3 AutoplayService::ThrowPoint(const Node& target) const {
    // Seconds until the blast: the fuse runs from the take-out; before it, a moment of aiming.
    const float dt = Time::DeltaTime();
    const float left =
        _grenadePhase >= 2
            ? std::max(0.0f, kFuseSeconds - static_cast<float>(_frame - _grenadeTakenFrame) * dt)
            : kFuseSeconds + 0.3f;
    const auto ahead = [&](const Node& n) {
        Vector3 lead = GroundVelocity(n) * left;
        if (lead.Magnitude() > kMaxLead) lead = lead.Normalized() * kMaxLead;
        return n.Position() + lead;
    };
    Vector3 point = ahead(target);
    if (const Node* other = Neighbour(target)) point = (point + ahead(*other)) * 0.5f;
    return point;
}

bool AutoplayService::ThrowGrenade(Node& player, Node& camera, Node& target) {
    if (!_settings.tactics) return false;
    if (_grenadePhase == 0) {
        const float d = Flat(player.Position(), target.Position());
        const bool group = Neighbour(target) != nullptr;
        // A soldier holding still (at his post, or shooting from where he stands) stays in the
        // blast for the fuse: worth a throw from near enough while nothing is hitting the bot.
        const bool still =
            StillFrames(target) >= kStillFrames && d <= kThrowReach && _health >= kSteadyHealth;
        if (_frame < _nextGrenadeFrame || d < 8.0f || d > 45.0f || !(group || still)) {
            _approachSince = -1;
            return false;
        }
        // Closing in on a group exposes the bot: a few times a level at most.
        if (d > kThrowReach && _approachUsed >= _settings.grenadeApproaches) return false;
        if (d > kThrowReach) {
            // A group beyond a throw: close in for a few seconds, then shoot as usual.
            if (_approachSince < 0) {
                _approachSince = _frame;
                ++_approachUsed;
            }
            if (_frame - _approachSince > 300) {
                _nextGrenadeFrame = _frame + kGrenadeCooldown;
                _approachSince = -1;
                return false;
            }
            Hold(KeyCode::Mouse0, false);
            Walk(player, camera, target);
            return true;
        }
        _approachSince = -1;
        _grenadePhase = 1;
        _grenadePhaseFrame = _frame;
        _grenadeTarget = &target;
    }
    Node* group = _grenadeTarget.Get();
    if (_grenadePhase == 1 && (!group || !IsLiveEnemy(*group))) {  // gone before the take-out
        _grenadePhase = 0;
        _nextGrenadeFrame = _frame + 120;
        return false;
    }
    const Vector3 centre = ThrowPoint(group ? *group : target);
    // The throw leaves along the view, and a grenade skids on well after it lands: the view's
    // pitch for the distance comes from where thrown grenades came to rest.
    const float down = ThrowPitch(Flat(player.Position(), centre));
    Vector3 flat = centre - camera.Position();
    flat.y = 0.0f;
    const Vector3 aim =
        camera.Position() + flat.Normalized() * 10.0f - Vector3::Up() * (10.0f * std::tan(down / kRadToDeg));
    for (KeyCode key : {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D, KeyCode::LeftShift, KeyCode::Mouse0,
                        KeyCode::R, KeyCode::Space})
        Hold(key, false);
    Turn(camera, aim, false);
    const std::int64_t inPhase = _frame - _grenadePhaseFrame;
    if (_grenadePhase == 1) {
        if (std::fabs(_aimYawError) < 4.0f && std::fabs(_aimPitchError) < 4.0f) {
            Hold(KeyCode::G, true);  // take the grenade out
            _grenadePhase = 2;
            _grenadePhaseFrame = _frame;
            _grenadeTakenFrame = _frame;
        } else if (inPhase > 120) {
            _grenadePhase = 0;
            _nextGrenadeFrame = _frame + 300;
            return false;
        }
    } else if (_grenadePhase == 2 && inPhase >= 12) {
        Hold(KeyCode::G, false);       // and throw it
        if (!GrenadeInHand(player)) {  // the take-out did not happen: no blast to wait for
            _grenadePhase = 0;
            _nextGrenadeFrame = _frame + 90;
            return false;
        }
        _grenadePhase = 3;
        _grenadePhaseFrame = _frame;
    }
    // Held fire till the blast: a bullet would take the kill from it.
    const float sinceTakeOut = static_cast<float>(_frame - _grenadeTakenFrame) * Time::DeltaTime();
    if (_grenadePhase == 3 && (sinceTakeOut > kFuseSeconds + 0.3f || (inPhase > 30 && !LiveGrenade()))) {
        _grenadePhase = 0;
        _nextGrenadeFrame = _frame + kGrenadeCooldown;
        return false;
    }
    return true;
}

Node* AutoplayService::CarDrivenBy(const Node& player) const {
    const auto* mover = player.GetComponent<CharacterController>();
    if (!mover || mover->detectCollisions) return nullptr;
    for (const auto& root : World::Current().Roots())
        if (IsCar(*root) && Vector3::Distance(root->Position(), player.Position()) < 3.0f) return root.get();
    return nullptr;
}

bool AutoplayService::BoardCar(Node& player, Node& camera, Node& target) {
    if (!_settings.tactics) return false;
    const float far = Flat(player.Position(), target.Position());
    if (_frame < _carGiveUpUntil || far < kFarForCar) {
        _boardingSince = -1;
        return false;
    }
    Node* car = _car.Get();
    if (!car || IsWreck(*car) || Flat(car->Position(), player.Position()) > kCarSearch) {
        car = nullptr;
        float best = kCarSearch;
        for (const auto& root : World::Current().Roots()) {
            if (!IsCar(*root) || IsWreck(*root)) continue;
            const float d = Flat(root->Position(), player.Position());
            if (d < best && Flat(root->Position(), target.Position()) < far + 5.0f) {
                best = d;
                car = root.get();
            }
        }
    }
    _car = car;
    if (!car) return false;
    if (_boardingSince < 0) _boardingSince = _frame;
    if (_frame - _boardingSince > 60 * 20) {  // cannot reach it or get in: walk on for a while
        _carGiveUpUntil = _frame + 60 * 30;
        _boardingSince = -1;
        return false;
    }
    // To the driver's side, beside the door, rather than into the body.
    const Vector3 door = car->Position() - car->Right() * 2.2f;
    if (Flat(player.Position(), car->Position()) > 2.6f) {
        Walk(player, camera, Flat(player.Position(), door) > 1.0f ? door : car->Position());
        return true;
    }
    for (KeyCode key : {KeyCode::W, KeyCode::A, KeyCode::D, KeyCode::LeftShift, KeyCode::Space})
        Hold(key, false);
    Turn(camera, car->Position() + Vector3{0.0f, 0.4f, 0.0f}, false);
    if (std::fabs(_aimYawError) < 15.0f && std::fabs(_aimPitchError) < 25.0f && _frame % 15 == 0)
        Tap(KeyCode::F);
    return true;
}

void AutoplayService::Drive(Node& player, Node& car, Node* target) {
    (void)player;
    for (KeyCode key : {KeyCode::Mouse0, KeyCode::R, KeyCode::LeftShift, KeyCode::Space, KeyCode::G})
        Hold(key, false);
    if (_drivingSince < 0) {
        _drivingSince = _frame;
        _stuckCount = 0;
        _reverseUntil = 0;
        _carCheckPosition = car.Position();
        _boardingSince = -1;
    }
    const auto* body = car.GetComponent<Rigidbody>();
    const float speed = body ? body->Velocity().Magnitude() : 0.0f;
    const bool done = !target || IsWreck(car) || _frame - _drivingSince > 60 * 50 || _stuckCount >= 4;
    if (done) {
        // Brake to a stop, then get out.
        for (KeyCode key : {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D}) Hold(key, false);
        Hold(KeyCode::B, speed > 0.8f);
        if (speed <= 0.8f && _frame - _exitTapFrame > 60) {
            Tap(KeyCode::F);
            _exitTapFrame = _frame;
            _carGiveUpUntil = _frame + 60 * 20;
        }
        return;
    }
    Hold(KeyCode::B, false);
    const Vector3 to = target->Position() - car.Position();
    const float angle = SignedAngle(YawOf(to) - YawOf(car.Forward()));
    // Two seconds to get going (from rest, or after backing out) before a check counts.
    if (_frame % 90 == 0) {
        if (_frame >= _reverseUntil + 120 && _frame >= _drivingSince + 120 &&
            Vector3::Distance(car.Position(), _carCheckPosition) < 1.0f) {
            _reverseUntil = _frame + 75;  // against something: back out, turned the other way
            ++_stuckCount;
        }
        _carCheckPosition = car.Position();
    }
    const bool reversing = _frame < _reverseUntil;
    Hold(KeyCode::W, !reversing);
    Hold(KeyCode::S, reversing);
    const bool right = reversing ? angle < -6.0f : angle > 6.0f;
    const bool left = reversing ? angle > 6.0f : angle < -6.0f;
    Hold(KeyCode::D, right);
    Hold(KeyCode::A, left);
}

void AutoplayService::Decide() {
    ++_frame;
    if (_tapped != KeyCode::None) {
        Hold(_tapped, false);
        _tapped = KeyCode::None;
    }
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
    if (_player.Get() != player) {  // a new level: its own grenade approach
        _player = player;
        _approachUsed = 0;
    }
    if (_settings.tactics) TrackEnemies();
    bool visible = false;
    if (Node* car = CarDrivenBy(*player)) {
        // One enemy at a time: the car keeps after the one it set out for while it lives.
        Node* prey = _target.Get();
        if (!prey || !IsLiveEnemy(*prey)) prey = PickTarget(*player, view.Position(), visible);
        _target = prey;
        Drive(*player, *car, prey);
        _activity = "drive";
        return;
    }
    _drivingSince = -1;
    Hold(KeyCode::B, false);
    Hold(KeyCode::S, false);
    Node* target = PickTarget(*player, view.Position(), visible);
    if (target != _target.Get()) _tracked = false;  // a new target has no turn rate yet
    _target = target;
    if (!target) {
        ReleaseAll();
        _activity = "idle";
        return;
    }

    // Hit a moment ago: fight back rather than walk up to a group, or wait for a blast once the
    // hits have told.
    if (UnderFire() &&
        ((_grenadePhase == 3 && _health < kSteadyHealth) || (_grenadePhase == 0 && _approachSince >= 0))) {
        _grenadePhase = 0;
        _approachSince = -1;
        _nextGrenadeFrame = std::max(_nextGrenadeFrame, _frame + kGrenadeCooldown);
    }
    if ((visible || _grenadePhase >= 1) && ThrowGrenade(*player, view, *target)) {
        _activity = "grenade";
        return;
    }
    int reserve = 0;
    int magazine = 0;
    const bool hud = ReadAmmo(reserve, magazine);
    if (visible) {
        _peekUntil = std::min(_peekUntil, _frame);
        Hold(KeyCode::W, false);
        Hold(KeyCode::LeftShift, false);
        Hold(KeyCode::Space, false);
        Turn(view, _aimPoint, true);
        // On target when the view's miss at the target's range is within a torso's half-width.
        const float range = std::max(1.0f, Vector3::Distance(view.Position(), _aimPoint));
        const float yawTolerance = std::max(0.5f, std::atan2(0.18f, range) * kRadToDeg);
        const float pitchTolerance = std::max(0.7f, std::atan2(0.25f, range) * kRadToDeg);
        const bool onTarget =
            std::fabs(_aimYawError) < yawTolerance && std::fabs(_aimPitchError) < pitchTolerance;
        // An empty magazine is refilled at once; a part-used one waits for a quiet moment.
        const bool empty =
            hud ? magazine == 0 && reserve > 0 : _fireSinceReload >= _settings.fireSecondsPerReload;
        const bool reload = empty && !_held[static_cast<std::size_t>(KeyCode::R)];
        Hold(KeyCode::R, reload);
        if (reload) _fireSinceReload = 0.0f;
        Hold(KeyCode::Mouse0, onTarget && !empty);
        if (onTarget && !empty) _fireSinceReload += Time::DeltaTime();
        // Sway from side to side while shooting: a shot aimed a moment ago then misses.
        const bool sway = _settings.sway && onTarget;
        const bool left = (_frame / kSwayFrames) % 2 == 0;
        Hold(KeyCode::A, sway && left);
        Hold(KeyCode::D, sway && !left);
        _activity = onTarget ? "fire" : "aim";
        _path.corners.clear();
        return;
    }

    Hold(KeyCode::Mouse0, false);
    if (BoardCar(*player, view, *target)) {
        _activity = "board";
        return;
    }
    // Between fights a magazine under half full is topped up.
    const bool low = hud ? reserve > 0 && magazine * 2 < std::max(1, _magazineSeen) : _fireSinceReload > 0.0f;
    const bool reload = low && !_held[static_cast<std::size_t>(KeyCode::R)];
    Hold(KeyCode::R, reload);
    if (reload) _fireSinceReload = 0.0f;

    // A soldier the eyes see past a corner that hides it from the camera: step aside to see it.
    if (Peek(*player, view)) {
        _activity = "peek";
        return;
    }
    Walk(*player, view, *target);
    _activity = "walk";
}

bool AutoplayService::Peek(Node& player, Node& camera) {
    const bool inWindow = _frame < _peekUntil;
    if (!inWindow && _frame < _peekUntil + kPeekRestFrames) return false;
    const Vector3 eye = player.Position() + kEye;
    Node* best = nullptr;
    Vector3 bestPoint;
    float bestDistance = _settings.engageDistance;
    Vector3 point;
    for (const auto& root : World::Current().Roots()) {
        if (!IsLiveEnemy(*root)) continue;
        const float d = Vector3::Distance(player.Position(), root->Position());
        if (d < bestDistance && SightPoint(eye, eye, *root, point)) {
            bestDistance = d;
            best = root.get();
            bestPoint = point;
        }
    }
    if (!best) {
        _peekUntil = std::min(_peekUntil, _frame);
        return false;
    }
    if (!inWindow) _peekUntil = _frame + kPeekFrames;
    Hold(KeyCode::W, false);
    Hold(KeyCode::LeftShift, false);
    Hold(KeyCode::Space, false);
    Turn(camera, bestPoint, false);
    // Sideways only once facing it: the camera's right is then across the line of sight.
    const int side = std::fabs(_aimYawError) < 20.0f ? PeekSide(camera, bestPoint) : 0;
    Hold(KeyCode::A, side < 0);
    Hold(KeyCode::D, side > 0);
    return true;
}

}  // namespace Engine
