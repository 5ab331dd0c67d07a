#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/core/World.h"
#include "platform/input/AutoplayPad.h"
#include "platform/input/AutoplayTouch.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavMesh.h"

namespace Engine {

/// A bot that plays the running level through the keyboard and mouse, for end-to-end tests and
/// soak runs. After each frame it looks at the world (the node tagged "Player", the main camera,
/// live root nodes whose tag begins with "Enemy", the navigation mesh) and queues device events
/// on the input service: W and LeftShift to walk and run a planned path, mouse motion to turn and
/// aim, the left button to fire, R to reload, Space to get unstuck; with tactics also G to throw
/// a grenade at a group or at a soldier holding still (led when walking, pitched by a table of
/// where thrown grenades come to rest, fire held till the blast unless hurt), F to board a car
/// near it when the enemies are far and W/A/S/D to drive
/// it at them, F again to get out. They take effect at the next
/// frame's input poll, as a person's would. It never calls gameplay code and uses no clock or
/// random source of its own, so a seeded, fixed-step run replays exactly.
///
/// It fights as a person would: it aims at the torso of the posed body (the head or hips when
/// only those show), side-steps to clear the camera's view of a soldier its eyes already see
/// past a corner, reloads when the HUD's magazine count runs low (between fights unless empty),
/// and sways from side to side while it shoots so that aimed shots at it land less often.
class AutoplayService : public EngineService {
public:
    struct Settings {
        /// View turn per pixel of mouse motion that the bot assumes (the desktop controls turn
        /// 0.1 x sensitivity degrees per pixel); its aim is closed-loop, so an error only slows it.
        float degreesPerPixel = 0.4f;
        /// Play through fingers on the touch controls instead (see AutoplayTouch); the view then
        /// turns by the look pad's degrees per pixel of drag.
        bool touch = false;
        /// Play through a virtual game pad instead (see AutoplayPad), whose right stick turns
        /// the view as `padLook` says.
        bool pad = false;
        AutoplayPad::Look padLook;
        /// Fire at a seen enemy closer than this (metres); walk toward farther ones.
        float engageDistance = 45.0f;
        /// Seconds of held fire after which the bot reloads when the HUD shows no ammunition count.
        float fireSecondsPerReload = 3.5f;
        /// Also throw grenades at groups and at soldiers holding still (closing in on a group beyond a throw
        /// at most `grenadeApproaches` times a level) and board cars to drive at far enemies. Off by default:
        /// the plain bot's runs are the ones the end-to-end tests pin down.
        bool tactics = false;
        int grenadeApproaches = 2;
        /// Strafe from side to side while shooting.
        bool sway = true;
    };

    explicit AutoplayService(InputService& input);
    AutoplayService(InputService& input, Settings settings);

    /// Decides and queues this frame's device events (after everything else ran).
    void EndFrame() override;
    void NodeRemoved(Node& node) override;

    /// What the bot is doing now: "idle", "walk", "aim", "fire", "grenade", "board", "drive".
    const std::string& Activity() const { return _activity; }

private:
    /// This frame's decisions (EndFrame then turns them into fingers under touch).
    void Decide();
    /// Queues one of the bot's device events, or hands it to the fingers under touch.
    void Emit(const InputEvent& event);
    /// The most motion of one frame: a thumb on the look pad flicks farther than a mouse moves.
    float MaxPixels() const { return _touch ? 2.0f * kMaxMousePixels : kMaxMousePixels; }
    static constexpr float kMaxMousePixels = 60.0f;
    Node* PickTarget(Node& player, Vector3 view, bool& visible);
    /// A point of the target's body (torso first, then head, then hips) that both the eye and
    /// the view see; false when none is.
    bool SightPoint(Vector3 eye, Vector3 view, const Node& target, Vector3& point) const;
    bool CanSee(Vector3 from, Vector3 point) const;
    /// Reads the HUD's "reserve/magazine" count; false without one.
    bool ReadAmmo(int& reserve, int& magazine);
    /// Whether the HUD's health bar dropped within the last moments (it is read each call).
    bool UnderFire();
    /// Side to step (-1 left, +1 right) so the view clears toward `point`, 0 when neither does.
    int PeekSide(Node& camera, Vector3 point) const;
    void Hold(KeyCode key, bool held);
    void ReleaseAll();
    void Turn(Node& camera, Vector3 point, bool tracking);
    void Walk(Node& player, Node& camera, Node& target);
    void Walk(Node& player, Node& camera, Vector3 destination);

    // ---- grenades: thrown at two or more enemies standing close together ----
    /// Runs a throw that is under way or starts one at a group around `target`; true while it
    /// has the controls.
    bool ThrowGrenade(Node& player, Node& camera, Node& target);
    /// Another live enemy within the blast of `target`, or nullptr.
    Node* Neighbour(const Node& target) const;
    /// Follows where each live enemy stands, to tell the ones that hold still and to lead a
    /// throw at the ones that walk.
    void TrackEnemies();
    /// Frames the enemy has stood within a stride of one spot (0 when it is not followed).
    std::int64_t StillFrames(const Node& enemy) const;
    /// Its ground velocity over the last half second (m/s).
    Vector3 GroundVelocity(const Node& enemy) const;
    /// Where the throw should land: the target (or the middle of it and a neighbour) where they
    /// will be when the fuse runs out.
    Vector3 ThrowPoint(const Node& target) const;

    // ---- cars: boarded when the enemies are far, driven at them ----
    /// The car the player sits in (his capsule's collisions are off and a car is at his seat).
    Node* CarDrivenBy(const Node& player) const;
    /// Walks to a usable car near the player and gets in when the target is far; true while it
    /// has the controls.
    bool BoardCar(Node& player, Node& camera, Node& target);
    /// Drives the car at the target, backs out when stuck, gets out when done.
    void Drive(Node& player, Node& car, Node* target);
    void Tap(KeyCode key);
    /// Side-steps toward a clear view of the nearest soldier the eyes see but the camera does
    /// not, for a short window; false when there is none (or the bot is resting from a peek).
    bool Peek(Node& player, Node& camera);

    InputService& _input;
    Settings _settings;
    std::unique_ptr<AutoplayTouch> _touch;
    std::unique_ptr<AutoplayPad> _pad;
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> _held;
    Ref<Node> _target;
    NavMeshPath _path;
    std::size_t _corner = 0;
    std::int64_t _frame = 0;
    std::int64_t _planFrame = -1000;
    Vector3 _lastCheckPosition;
    std::int64_t _unstuckUntil = 0;
    float _fireSinceReload = 0.0f;
    int _magazineSeen = 0;
    float _health = 1e9f;
    std::int64_t _hitFrame = -1000;
    Vector3 _aimPoint;
    int _peekSide = 0;
    std::int64_t _peekUntil = 0;
    float _aimYawError = 180.0f;
    float _aimPitchError = 90.0f;
    int _strafeSide = 1;
    bool _tracked = false;
    float _trackedYaw = 0.0f;
    float _trackedPitch = 0.0f;
    std::string _activity = "idle";

    // Grenade throw: 0 none, 1 aiming, 2 holding, 3 released (waiting for the throw to finish).
    int _grenadePhase = 0;
    std::int64_t _grenadePhaseFrame = 0;
    std::int64_t _nextGrenadeFrame = 120;
    Ref<Node> _grenadeTarget;
    std::int64_t _approachSince = -1;
    int _approachUsed = 0;
    std::int64_t _grenadeTakenFrame = 0;
    struct Track {
        Ref<Node> enemy;
        Vector3 anchor;  // where it stood when it last moved off
        std::int64_t anchorFrame = 0;
        Vector3 sample;  // and a recent position, for its velocity
        std::int64_t sampleFrame = 0;
        Vector3 velocity;
    };
    std::vector<Track> _tracks;
    Ref<Node> _player;
    // Cars.
    Ref<Node> _car;
    std::int64_t _carGiveUpUntil = 0;
    std::int64_t _boardingSince = -1;
    std::int64_t _drivingSince = -1;
    std::int64_t _reverseUntil = 0;
    std::int64_t _exitTapFrame = -1000;
    int _stuckCount = 0;
    Vector3 _carCheckPosition;
    KeyCode _tapped = KeyCode::None;
};

}  // namespace Engine
