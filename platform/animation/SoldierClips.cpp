/*
 * Produces a soldier's poses from code instead of recorded animation data. The constructor poses
 * the key frames of the keyed clips once and stores them in _keyed; Sample later eases between
 * them, while idles and gaits are computed afresh from the time and velocity passed in. Both
 * routes pose through PoseBuilder, which sets local rotations first and then places hands and feet
 * by inverse kinematics. Sampling only reads the skeleton, ankle height and key poses that the
 * constructor prepared.
 */
#include "platform/animation/SoldierClips.h"

#include <cmath>
#include <functional>

#include "platform/animation/PoseMath.h"
#include "platform/animation/SoldierRigDescription.h"
#include "platform/animation/TwoBoneIK.h"

namespace Engine {
namespace {

using B = HumanBodyBones;

// The order must match the list in Names(): Find returns a position in that list and Sample reads
// it as one of these values. ClipCount also sizes _keyed, so a new clip goes before it and needs
// its name at the same position.
enum Clip : int {
    Idle,
    Walk,
    Run,
    CrouchIdle,
    CrouchWalk,
    Jump,
    Fall,
    Land,
    Sit,
    Die,
    Aim,
    LowReady,
    Reload,
    GrenadeTakeOut,
    GrenadeHold,
    GrenadeThrow,
    ClipCount
};

constexpr float kTwoPi = 2.0f * Mathf::PI;

// Quaternion::Euler (q = yaw * pitch * roll) in closed form: clips build many per sample.
Quaternion E(float pitch, float yaw, float roll) {
    const float hx = pitch * (0.5f * Mathf::Deg2Rad);
    const float hy = yaw * (0.5f * Mathf::Deg2Rad);
    const float hz = roll * (0.5f * Mathf::Deg2Rad);
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    // x1 to w1 are yaw times pitch; the return line multiplies that by the roll. Positive pitch
    // tips +z downward, positive yaw turns +z toward +x, and positive roll tips +y toward -x. The
    // signs of the key poses below depend on this.
    const float x1 = cy * sx, y1 = sy * cx, z1 = -sy * sx, w1 = cy * cx;
    return {x1 * cz + y1 * sz, y1 * cz - x1 * sz, w1 * sz + z1 * cz, w1 * cz - z1 * sz};
}
Quaternion E(Vector3 euler) { return E(euler.x, euler.y, euler.z); }
// Eases in and out with zero slope at both ends, clamping t first: 0.25 gives 0.0625 * 2.5 =
// 0.156, and 0.5 stays 0.5.
float Smooth(float t) {
    t = Mathf::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}
// Rounds down rather than toward zero, so negative times wrap too: -0.25 becomes 0.75.
float Frac(float t) { return t - std::floor(t); }

// Authoring helper: sets bones on a pose and places limbs by IK on targets in the rig root's
// space. Joint positions are worked out only when a limb or a query needs them.
class PoseBuilder {
public:
    // Keeps references, so the skeleton and pose must outlive the builder. The pose is not reset:
    // bones that are never set keep the values they came with.
    PoseBuilder(const HumanSkeleton& skeleton, HumanPose& pose) : _s(skeleton), _p(pose) {}

    void Hips(Vector3 offset, Quaternion rotation) {
        _p.hipsOffset = offset;
        _p[B::Hips] = rotation;
        _stale = true;
    }
    // Set the bones above a limb before placing that limb with Foot or Hand. A later change to the
    // hips or the torso would carry the finished limb off its target.
    void Local(B bone, Quaternion rotation) {
        _p[bone] = rotation;
        _stale = true;
    }
    /// Places an ankle (rig-root space) with the knee bent forward; the foot takes `rotation`
    /// in rig-root space.
    void Foot(bool left, Vector3 ankle, Quaternion rotation) {
        Fresh();
        const B upper = left ? B::LeftUpperLeg : B::RightUpperLeg;
        // The pole turns with the hips, so the knees keep pointing where the pelvis faces; the
        // 0.12 sideways part spreads them slightly outward.
        const Vector3 pole = _space.rotations[0] * Vector3{left ? -0.12f : 0.12f, 0.0f, 1.0f};
        SolveTwoBone(_s, _p, _space, upper, ankle, pole, 1.0f, false);
        // Must follow the solve: the foot's local rotation depends on the lower leg, which the
        // solve has just turned. _stale is not set here, so later calls rely on both helpers
        // keeping _space in step with _p.
        SetPoseSpaceRotation(_s, _p, _space, left ? B::LeftFoot : B::RightFoot, rotation);
    }
    /// Places a wrist (rig-root space); the elbow bends toward `pole`.
    void Hand(bool left, Vector3 wrist, Quaternion rotation, Vector3 pole) {
        Fresh();
        const B upper = left ? B::LeftUpperArm : B::RightUpperArm;
        SolveTwoBone(_s, _p, _space, upper, wrist, pole, 1.0f, false);
        SetPoseSpaceRotation(_s, _p, _space, left ? B::LeftHand : B::RightHand, rotation);
    }
    Vector3 Position(B bone) {
        Fresh();
        return _space.positions[static_cast<std::size_t>(bone)];
    }

private:
    // Runs the full forward kinematics at most once per batch of Hips and Local calls, however
    // many limbs are then placed.
    void Fresh() {
        if (!_stale) return;
        ComputePoseSpace(_s, _p, _space);
        _stale = false;
    }

    const HumanSkeleton& _s;
    HumanPose& _p;
    HumanPoseSpace _space;
    // Starts true because _space holds nothing useful until the first Fresh().
    bool _stale = true;
};

// The rifle and the hands on it, for upper-body key poses. Positions are relative to the
// chest joint at rest; the rifle grip is where the right hand holds it.
struct RifleHold {
    Vector3 chest;  // chest Euler angles
    Vector3 neck;
    Vector3 head;
    Vector3 grip;       // rifle grip, from the chest joint at rest
    Vector3 gripEuler;  // rifle rotation (the right hand's)
    Vector3 rightPole{1.0f, -0.5f, -0.3f};
    // Takes precedence: while true, leftWrist, leftEuler and leftInRifleSpace are ignored and the
    // hand goes to the support grip.
    bool leftOnRifle = true;
    Vector3 leftWrist;  // from the chest joint at rest, when not on the rifle
    Vector3 leftEuler;
    // leftEuler is then relative to the rifle as well, so the hand follows the weapon when the
    // hold tilts it.
    bool leftInRifleSpace = false;  // leftWrist is a point of the rifle instead
    Vector3 leftPole{-0.4f, -1.0f, -0.2f};
};

// The idle and gait samplers leave `d` null and chestRest empty, so such a context must not reach
// BuildHold, which reads both.
struct Context {
    const SoldierRigDescription* d;  // the rifle grips; null for clips that need none
    const HumanSkeleton& s;
    Vector3 chestRest;
    float ankle;
};

// Turns a hold into a pose. The chest comes first because both arms hang from it. Hips, spine and
// legs are not touched and stay as the pose had them.
void BuildHold(const Context& c, const RifleHold& h, HumanPose& pose) {
    PoseBuilder b(c.s, pose);
    b.Local(B::Chest, E(h.chest));
    b.Local(B::Neck, E(h.neck));
    b.Local(B::Head, E(h.head));
    const Quaternion rifle = E(h.gripEuler);
    // Measured from the chest's rest position, not its posed one: bending the chest leaves the
    // rifle where it is, and the arms make up the difference.
    const Vector3 grip = c.chestRest + h.grip;
    // Works back from the grip to the wrist. weaponGrip is an offset in the hand's own axes, and
    // the hand shares the rifle's rotation, so subtracting the rotated offset brings the grip
    // point onto `grip`.
    b.Hand(false, grip - rifle * c.d->weaponGrip, rifle, h.rightPole);
    if (h.leftOnRifle) {
        b.Hand(true, grip + rifle * c.d->supportGrip, rifle * E(c.d->supportGripEuler), h.leftPole);
    } else if (h.leftInRifleSpace) {
        b.Hand(true, grip + rifle * h.leftWrist, rifle * E(h.leftEuler), h.leftPole);
    } else {
        b.Hand(true, c.chestRest + h.leftWrist, E(h.leftEuler), h.leftPole);
    }
}

// The neck (-8) and head (-12) undo the chest's yaw of 20 degrees, so the body stands at an angle
// to the target while the face looks straight ahead. The key poses of several other clips start or
// end here.
RifleHold AimHold() {
    RifleHold h;
    h.chest = {0.0f, 20.0f, 0.0f};
    h.neck = {0.0f, -8.0f, 0.0f};
    h.head = {12.0f, -12.0f, -6.0f};
    h.grip = {0.10f, 0.19f, 0.18f};
    h.rightPole = {1.0f, -0.3f, -0.3f};
    return h;
}

// The rifle's pitch of 25 and yaw of -25 point the muzzle down and to the left, across the body.
RifleHold LowReadyHold() {
    RifleHold h;
    h.chest = {5.0f, 20.0f, 0.0f};
    h.neck = {0.0f, -10.0f, 0.0f};
    h.head = {0.0f, -10.0f, 0.0f};
    h.grip = {0.14f, -0.05f, 0.16f};
    h.gripEuler = {25.0f, -25.0f, 0.0f};
    h.rightPole = {0.6f, -1.0f, -0.4f};
    return h;
}

RifleHold ReloadHold() {
    RifleHold h;
    h.chest = {8.0f, 15.0f, 0.0f};
    h.neck = {5.0f, -5.0f, 0.0f};
    h.head = {15.0f, -5.0f, 0.0f};
    h.grip = {0.10f, 0.02f, 0.22f};
    h.gripEuler = {-5.0f, -15.0f, -40.0f};
    h.rightPole = {0.8f, -1.0f, -0.2f};
    return h;
}

// Base for the grenade holds: the right hand keeps the rifle low, with the muzzle 55 degrees down,
// and the left hand is free. The caller must fill in leftWrist.
RifleHold OneHandLow() {
    RifleHold h;
    h.chest = {5.0f, 0.0f, 0.0f};
    h.grip = {0.20f, -0.17f, 0.12f};
    h.gripEuler = {55.0f, -10.0f, 0.0f};
    h.rightPole = {0.5f, -1.0f, -0.5f};
    h.leftOnRifle = false;
    return h;
}

// `swing` is in degrees and has opposite signs on the two upper arms, so they move against each
// other.
void ArmsRelaxed(PoseBuilder& b, float swing) {
    b.Local(B::LeftUpperArm, E(swing, 0.0f, -8.0f));
    b.Local(B::LeftLowerArm, E(-20.0f, 0.0f, 0.0f));
    b.Local(B::RightUpperArm, E(-swing, 0.0f, 8.0f));
    b.Local(B::RightLowerArm, E(-20.0f, 0.0f, 0.0f));
}

// `breath` runs from -1 to 1 and moves the hips by 4 mm either way, from -0.034 to -0.026. The
// foot targets do not depend on it, so the knees absorb the motion and the soles stay still. At 0
// this is the neutral stand that Land ends on and Die starts from.
void IdlePose(const Context& c, float breath, HumanPose& pose) {
    PoseBuilder b(c.s, pose);
    b.Hips({0.0f, -0.03f + 0.004f * breath, 0.0f}, E(0.0f, 4.0f, 0.0f));
    // Undoes the hips' yaw of 4 degrees, so the chest faces forward above a slightly turned
    // pelvis.
    b.Local(B::Spine, E(2.0f, -4.0f, 0.0f));
    b.Local(B::Chest, E(1.5f * breath, 0.0f, 0.0f));
    b.Local(B::Neck, E(-2.0f, 0.0f, 0.0f));
    b.Local(B::Head, E(-1.0f * breath, 0.0f, 0.0f));
    ArmsRelaxed(b, 2.0f * breath);
    b.Foot(true, {-0.12f, c.ankle, 0.07f}, E(0.0f, -8.0f, 0.0f));
    b.Foot(false, {0.13f, c.ankle, -0.06f}, E(0.0f, 18.0f, 0.0f));
}

void CrouchIdlePose(const Context& c, float breath, HumanPose& pose) {
    PoseBuilder b(c.s, pose);
    b.Hips({0.0f, -0.40f + 0.004f * breath, -0.06f}, E(10.0f, 8.0f, 0.0f));
    b.Local(B::Spine, E(10.0f, -6.0f, 0.0f));
    b.Local(B::Chest, E(8.0f + 1.5f * breath, -2.0f, 0.0f));
    // Hips, spine and chest pitch forward by about 28 degrees together; neck and head take back
    // 26, so the eyes stay nearly level.
    b.Local(B::Neck, E(-12.0f, 0.0f, 0.0f));
    b.Local(B::Head, E(-14.0f, 0.0f, 0.0f));
    ArmsRelaxed(b, -15.0f);
    // Left foot flat in front, right knee near the ground with the toes tucked.
    b.Foot(true, {-0.15f, c.ankle, 0.22f}, E(0.0f, -10.0f, 0.0f));
    b.Foot(false, {0.15f, c.ankle + 0.04f, -0.30f}, E(55.0f, 10.0f, 0.0f));
}

// One style of walking. The constants below fill it by position, so a new or moved field means
// changing all three. duty must lie strictly between 0 and 1, because SampleGait divides by both
// duty and 1 - duty.
struct Gait {
    float duty;         // share of the cycle a foot is planted
    float lift;         // swing height of the ankle
    float hipsDrop;     // how much lower the hips ride than standing
    float bob;          // vertical bounce of the hips
    bool bounceUp;      // running: hips lowest at mid-stance
    float lean;         // torso lean into the direction of travel, degrees
    float armSwing;     // degrees
    float pelvisYaw;    // degrees
    float contactBias;  // shifts the planted stretch behind (<0) the hips, metres
    float toeOff;       // foot pitch at the end of a stance, degrees
    float heelStrike;   // foot pitch at touch-down, degrees
    float spinePitch;   // base forward bend of the torso
    float hipsBack;     // hips pushed back, metres
    float width;        // half the distance between the feet
};

// With a duty above 0.5 the two stances overlap: each foot is down for 0.60 of the cycle, so both
// are down for 0.10 of it, twice per cycle.
constexpr Gait kWalk{0.60f, 0.10f,  0.085f, 0.025f, false, 4.0f, 18.0f,
                     6.0f,  -0.04f, 30.0f,  -12.0f, 4.0f,  0.0f, 0.11f};
// With a duty below 0.5 there are moments of flight: 0.5 - 0.36 = 0.14 of the cycle with no foot
// planted, twice per cycle.
constexpr Gait kRun{0.36f, 0.26f,  0.10f, 0.04f, true, 12.0f, 40.0f,
                    9.0f,  -0.10f, 40.0f, -8.0f, 8.0f, 0.0f,  0.09f};
constexpr Gait kCrouch{0.66f, 0.08f, 0.36f, 0.015f, false, 6.0f,   8.0f,
                       4.0f,  0.0f,  25.0f, -10.0f, 20.0f, -0.06f, 0.13f};

// The planted foot: where the ankle is and how the foot is pitched, `q` = 0..1 through the
// stance. The foot rolls over the heel at touch-down and over the toes at push-off.
void StanceFoot(const Gait& g, float stride, Vector2 dir, float q, float ankle, float side, Vector3& pos,
                float& pitch) {
    // The rig root travels with the body, so a planted foot has to slide backward under it at a
    // steady rate. With a stride of 0.9 and kWalk's bias of -0.04 it goes from 0.41 ahead to 0.49
    // behind.
    const float along = stride * 0.5f + g.contactBias - stride * q;
    const Vector3 ground{side * g.width + dir.x * along, 0.0f, dir.y * along};
    float p = 0.0f;
    // Fades the touch-down pitch out over the first 15% of the stance: for kWalk -12 degrees at q
    // = 0, -6 at 0.075, flat from 0.15 on.
    if (q < 0.15f) p = g.heelStrike * (1.0f - q / 0.15f);
    // Raises the heel over the last 35%: for kWalk 0 degrees at q = 0.65, 15 at 0.825, 30 at 1.
    if (q > 0.65f) p = g.toeOff * ((q - 0.65f) / 0.35f);
    // dir.y is the forward share of the motion. A pure sidestep keeps the foot flat, and walking
    // backward flips the sign, so the toes touch first and the heel leaves last.
    p *= dir.y;
    pitch = p;
    const float r = p * Mathf::Deg2Rad;
    const float cs = std::cos(r);
    const float sn = std::sin(r);
    // Pivot about the heel (toes up) or the toes (heel up); the ankle turns with the foot.
    Vector3 pivot = ground;
    float y = ankle;
    float z = 0.0f;
    // Moves the pivot to the heel or toes and gives z the opposite offset, so at zero pitch both
    // cancel and the ankle does not jump when the pivot changes. At a push-off of 30 degrees the
    // 0.17 arm alone lifts the ankle by 0.17 * sin 30 = 0.085.
    if (p < 0.0f) {
        pivot.z -= 0.05f;
        z = 0.05f;
    } else if (p > 0.0f) {
        pivot.z += 0.17f;
        z = -0.17f;
    }
    pos = pivot + Vector3{0.0f, y * cs - z * sn, y * sn + z * cs};
}

}  // namespace

// ---------------------------------------------------------------------------------------------

const std::vector<std::string_view>& SoldierClipLibrary::Names() {
    static const std::vector<std::string_view> names = {
        "Idle", "Walk", "Run", "CrouchIdle", "CrouchWalk", "Jump",           "Fall",        "Land",
        "Sit",  "Die",  "Aim", "LowReady",   "Reload",     "GrenadeTakeOut", "GrenadeHold", "GrenadeThrow"};
    return names;
}

// Returns -1 for an unknown name; Sample ignores that value and leaves the pose as it was.
int SoldierClipLibrary::Find(std::string_view name) {
    const auto& names = Names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

SoldierClipLibrary::~SoldierClipLibrary() = default;

SoldierClipLibrary::SoldierClipLibrary(const SoldierRigDescription& d) : _skeleton(d.skeleton) {
    const auto& r = _skeleton.restOffsets;
    const auto at = [&](B b) { return r[static_cast<std::size_t>(b)]; };
    // Rest orientations are the identity, so plain sums of the offsets give rest positions.
    // Offsets of 1.0, -0.1, -0.4 and -0.4 would put the ankle 0.1 above the root. Only the left
    // leg is measured; the right foot uses the same height.
    _ankleHeight = at(B::Hips).y + at(B::LeftUpperLeg).y + at(B::LeftLowerLeg).y + at(B::LeftFoot).y;
    const Context c{&d, _skeleton, at(B::Hips) + at(B::Spine) + at(B::Chest), _ankleHeight};

    // The idle and gait clips keep empty entries, because Sample computes them without keys.
    _keyed.resize(ClipCount);
    using Maker = std::function<void(HumanPose&)>;
    // Poses the keys immediately and stores the results, so the makers are not needed after
    // construction. Times must ascend, since SampleKeyed searches them in order.
    const auto make = [&](Clip clip, const std::vector<std::pair<float, Maker>>& keys) {
        Keyed& k = _keyed[static_cast<std::size_t>(clip)];
        for (const auto& [t, fn] : keys) {
            // A fresh pose per key: bones the maker does not set are at rest, not carried over
            // from the key before.
            HumanPose pose;
            fn(pose);
            k.times.push_back(t);
            k.poses.push_back(pose);
        }
    };
    // Copies the hold, so editing a RifleHold afterwards does not change a key already made from
    // it. The context is captured by reference, which works because make runs the closure inside
    // this constructor.
    const auto hold = [&](RifleHold h) { return [&c, h](HumanPose& p) { BuildHold(c, h, p); }; };

    // ---- upper body: the rifle ----
    {
        RifleHold breathe = AimHold();
        breathe.chest.x += 1.2f;
        breathe.grip.y += 0.004f;
        make(Aim, {{0.0f, hold(AimHold())}, {0.5f, hold(breathe)}});
    }
    {
        RifleHold breathe = LowReadyHold();
        breathe.chest.x += 1.5f;
        make(LowReady, {{0.0f, hold(LowReadyHold())}, {0.5f, hold(breathe)}});
    }
    {
        // The reload begins and ends in AimHold, so it joins the Aim clip without a jump. In
        // between, the rifle stays in one tilted hold and only the left hand changes place.
        const RifleHold start = ReloadHold();
        RifleHold atMag = start;
        atMag.leftOnRifle = false;
        // The wrist is fixed to the rifle here, so it stays at the same spot on the weapon
        // whatever the hold's tilt.
        atMag.leftInRifleSpace = true;
        atMag.leftWrist = {-0.06f, -0.12f, 0.12f};
        RifleHold atPouch = start;
        // Copied from `start`, so leftInRifleSpace is still false and this wrist position is
        // measured from the chest.
        atPouch.leftOnRifle = false;
        atPouch.leftWrist = {-0.17f, -0.27f, 0.10f};
        atPouch.leftEuler = {0.0f, 10.0f, 0.0f};
        atPouch.leftPole = {-1.0f, -0.3f, -0.3f};
        RifleHold seated = atMag;
        // The same grasp 3.5 cm higher in the rifle's axes (-0.12 to -0.085), which reads as
        // pushing the magazine home.
        seated.leftWrist = {-0.06f, -0.085f, 0.12f};
        RifleHold handle = start;
        handle.leftOnRifle = false;
        handle.leftInRifleSpace = true;
        handle.leftWrist = {0.0f, 0.15f, -0.02f};
        handle.leftEuler = {0.0f, 0.0f, 60.0f};
        handle.leftPole = {-0.5f, -1.0f, 0.0f};
        RifleHold pulled = handle;
        // Draws the hand 9 cm back along the rifle; the sideways and vertical position stay those
        // of `handle`.
        pulled.leftWrist.z -= 0.09f;
        make(Reload, {{0.0f, hold(AimHold())},
                      {0.10f, hold(start)},
                      {0.22f, hold(atMag)},
                      {0.38f, hold(atPouch)},
                      {0.54f, hold(atMag)},
                      {0.63f, hold(seated)},
                      {0.76f, hold(handle)},
                      {0.86f, hold(pulled)},
                      {1.0f, hold(AimHold())}});
    }
    {
        RifleHold pouch = OneHandLow();
        pouch.leftWrist = {-0.10f, 0.02f, 0.20f};
        pouch.leftPole = {-1.0f, -0.6f, -0.2f};
        RifleHold pin = OneHandLow();
        pin.leftWrist = {-0.03f, 0.25f, 0.28f};
        pin.leftEuler = {-30.0f, 0.0f, 30.0f};
        pin.head = {15.0f, 0.0f, 0.0f};
        RifleHold ready = OneHandLow();
        ready.leftWrist = {-0.22f, 0.30f, 0.12f};
        ready.leftEuler = {-40.0f, 0.0f, 20.0f};
        ready.leftPole = {-1.0f, 0.0f, -0.3f};
        RifleHold readyUp = ready;
        readyUp.leftWrist.y += 0.02f;
        RifleHold windup = OneHandLow();
        // The chest's yaw of -35 takes the left shoulder back, and the head's 30 keeps the face
        // almost forward. Release and follow-through swing the chest the other way and counter it
        // with the head in the same manner.
        windup.chest = {-5.0f, -35.0f, 10.0f};
        windup.head = {0.0f, 30.0f, 0.0f};
        windup.leftWrist = {-0.30f, 0.42f, -0.25f};
        windup.leftEuler = {-90.0f, 0.0f, 0.0f};
        windup.leftPole = {-1.0f, 0.2f, -0.2f};
        RifleHold release = OneHandLow();
        release.chest = {10.0f, 30.0f, -5.0f};
        release.head = {0.0f, -25.0f, 0.0f};
        release.leftWrist = {-0.02f, 0.50f, 0.45f};
        release.leftEuler = {-60.0f, 0.0f, 0.0f};
        release.leftPole = {-1.0f, -0.3f, 0.0f};
        RifleHold follow = OneHandLow();
        follow.chest = {20.0f, 35.0f, 0.0f};
        follow.head = {-10.0f, -30.0f, 0.0f};
        follow.leftWrist = {0.12f, -0.05f, 0.42f};
        follow.leftEuler = {20.0f, 0.0f, 0.0f};
        follow.leftPole = {-0.5f, -1.0f, 0.0f};
        // The three grenade clips share end poses: this one ends in `ready`, GrenadeHold starts
        // from it and so does GrenadeThrow, which returns to AimHold. Changing `ready` therefore
        // changes all three together.
        make(GrenadeTakeOut,
             {{0.0f, hold(AimHold())}, {0.35f, hold(pouch)}, {0.65f, hold(pin)}, {1.0f, hold(ready)}});
        make(GrenadeHold, {{0.0f, hold(ready)}, {0.5f, hold(readyUp)}});
        make(GrenadeThrow, {{0.0f, hold(ready)},
                            {0.30f, hold(windup)},
                            {0.50f, hold(release)},
                            {0.72f, hold(follow)},
                            {1.0f, hold(AimHold())}});
    }

    // ---- full body ----
    make(Jump, {{0.0f,
                 [&c](HumanPose& p) {
                     // Crouch for take-off. The feet stay at ankle height while the hips drop by
                     // 0.14, so the solver bends the knees.
                     PoseBuilder b(c.s, p);
                     b.Hips({0.0f, -0.14f, 0.0f}, E(5.0f, 0.0f, 0.0f));
                     b.Local(B::Spine, E(12.0f, 0.0f, 0.0f));
                     b.Local(B::Head, E(-12.0f, 0.0f, 0.0f));
                     ArmsRelaxed(b, 25.0f);
                     b.Foot(true, {-0.12f, c.ankle, 0.05f}, Quaternion::Identity());
                     b.Foot(false, {0.12f, c.ankle, -0.05f}, Quaternion::Identity());
                 }},
                {0.2f,
                 [&c](HumanPose& p) {
                     PoseBuilder b(c.s, p);
                     b.Hips({0.0f, 0.0f, 0.0f}, Quaternion::Identity());
                     b.Local(B::Spine, E(-4.0f, 0.0f, 0.0f));
                     ArmsRelaxed(b, -30.0f);
                     // Push-off: the hips are back at standing height and the feet pitch 40
                     // degrees toes-down.
                     b.Foot(true, {-0.11f, c.ankle - 0.02f, -0.02f}, E(40.0f, 0.0f, 0.0f));
                     b.Foot(false, {0.11f, c.ankle - 0.02f, -0.06f}, E(40.0f, 0.0f, 0.0f));
                 }},
                {1.0f, [&c](HumanPose& p) {
                     PoseBuilder b(c.s, p);
                     b.Hips({0.0f, 0.0f, 0.0f}, E(-5.0f, 0.0f, 0.0f));
                     b.Local(B::Spine, E(8.0f, 0.0f, 0.0f));
                     ArmsRelaxed(b, -20.0f);
                     // In the air the legs are drawn up by raising the ankle targets, unevenly so
                     // that the feet do not move as a pair. This key sits at 1, so the pose holds
                     // until another clip takes over.
                     b.Foot(true, {-0.12f, c.ankle + 0.36f, 0.16f}, E(20.0f, 0.0f, 0.0f));
                     b.Foot(false, {0.12f, c.ankle + 0.28f, -0.08f}, E(30.0f, 0.0f, 0.0f));
                 }}});
    make(Fall, {{0.0f,
                 [&c](HumanPose& p) {
                     // Keys at 0 and 0.5 make this a loop: arms and legs drift to the second pose
                     // and back for as long as the fall lasts.
                     PoseBuilder b(c.s, p);
                     b.Hips({0.0f, 0.0f, 0.0f}, E(-4.0f, 0.0f, 0.0f));
                     b.Local(B::Spine, E(-4.0f, 0.0f, 0.0f));
                     b.Local(B::LeftUpperArm, E(-20.0f, 0.0f, -35.0f));
                     b.Local(B::RightUpperArm, E(-20.0f, 0.0f, 35.0f));
                     b.Foot(true, {-0.14f, c.ankle + 0.20f, 0.14f}, E(20.0f, -5.0f, 0.0f));
                     b.Foot(false, {0.14f, c.ankle + 0.12f, -0.10f}, E(25.0f, 5.0f, 0.0f));
                 }},
                {0.5f, [&c](HumanPose& p) {
                     PoseBuilder b(c.s, p);
                     b.Hips({0.0f, 0.0f, 0.0f}, E(-6.0f, 0.0f, 0.0f));
                     b.Local(B::Spine, E(-6.0f, 0.0f, 0.0f));
                     b.Local(B::LeftUpperArm, E(-25.0f, 0.0f, -45.0f));
                     b.Local(B::RightUpperArm, E(-25.0f, 0.0f, 45.0f));
                     b.Foot(true, {-0.14f, c.ankle + 0.16f, 0.10f}, E(15.0f, -5.0f, 0.0f));
                     b.Foot(false, {0.14f, c.ankle + 0.15f, -0.04f}, E(25.0f, 5.0f, 0.0f));
                 }}});
    make(Land, {{0.0f,
                 [&c](HumanPose& p) {
                     PoseBuilder b(c.s, p);
                     b.Hips({0.0f, -0.22f, -0.04f}, E(12.0f, 0.0f, 0.0f));
                     b.Local(B::Spine, E(14.0f, 0.0f, 0.0f));
                     b.Local(B::Head, E(-20.0f, 0.0f, 0.0f));
                     ArmsRelaxed(b, -25.0f);
                     b.Foot(true, {-0.13f, c.ankle, 0.08f}, E(0.0f, -8.0f, 0.0f));
                     b.Foot(false, {0.13f, c.ankle, -0.04f}, E(0.0f, 10.0f, 0.0f));
                 }},
                {0.3f,
                 [&c](HumanPose& p) {
                     // The deepest point comes after contact: the hips sink from -0.22 to -0.28 by
                     // 0.3, then rise into the neutral stand, which is also how Idle starts.
                     PoseBuilder b(c.s, p);
                     b.Hips({0.0f, -0.28f, -0.05f}, E(16.0f, 0.0f, 0.0f));
                     b.Local(B::Spine, E(16.0f, 0.0f, 0.0f));
                     b.Local(B::Head, E(-24.0f, 0.0f, 0.0f));
                     ArmsRelaxed(b, -20.0f);
                     b.Foot(true, {-0.13f, c.ankle, 0.08f}, E(0.0f, -8.0f, 0.0f));
                     b.Foot(false, {0.13f, c.ankle, -0.04f}, E(0.0f, 10.0f, 0.0f));
                 }},
                {1.0f, [&c](HumanPose& p) { IdlePose(c, 0.0f, p); }}});
    // A single key, so SampleKeyed returns this pose for whatever time it is given.
    make(Sit, {{0.0f, [&c](HumanPose& p) {
                    PoseBuilder b(c.s, p);
                    b.Hips({0.0f, -0.45f, 0.0f}, E(-10.0f, 0.0f, 0.0f));
                    b.Local(B::Spine, E(2.0f, 0.0f, 0.0f));
                    b.Local(B::Chest, E(4.0f, 0.0f, 0.0f));
                    b.Local(B::Neck, E(4.0f, 0.0f, 0.0f));
                    b.Local(B::Head, E(0.0f, 0.0f, 0.0f));
                    // Asked for only after the hips and spine are set, because they move the chest
                    // joint. The hands are then placed from its posed position, unlike in
                    // BuildHold, which measures from the rest position.
                    const Vector3 chest = b.Position(B::Chest);
                    b.Hand(true, chest + Vector3{-0.18f, 0.20f, 0.38f}, E(-75.0f, 0.0f, 10.0f),
                           {-1.0f, -1.0f, 0.0f});
                    b.Hand(false, chest + Vector3{0.18f, 0.20f, 0.38f}, E(-75.0f, 0.0f, -10.0f),
                           {1.0f, -1.0f, 0.0f});
                    b.Foot(true, {-0.14f, c.ankle + 0.02f, 0.52f}, E(-15.0f, -5.0f, 0.0f));
                    b.Foot(false, {0.14f, c.ankle + 0.02f, 0.52f}, E(-15.0f, 5.0f, 0.0f));
                }}});
    make(Die, {{0.0f, [&c](HumanPose& p) { IdlePose(c, 0.0f, p); }},
               {0.15f,
                [&c](HumanPose& p) {
                    PoseBuilder b(c.s, p);
                    // From here the hips sink, slide back and tip backward key by key: pitch -6,
                    // -25, -60 and finally -88 degrees, which leaves the body on its back.
                    b.Hips({0.0f, -0.06f, 0.02f}, E(-6.0f, 0.0f, 0.0f));
                    b.Local(B::Spine, E(-10.0f, 0.0f, 0.0f));
                    b.Local(B::Chest, E(-10.0f, 5.0f, 0.0f));
                    b.Local(B::Neck, E(-10.0f, 0.0f, 0.0f));
                    b.Local(B::Head, E(-20.0f, 0.0f, 0.0f));
                    b.Local(B::LeftUpperArm, E(-40.0f, 0.0f, -30.0f));
                    b.Local(B::LeftLowerArm, E(-40.0f, 0.0f, 0.0f));
                    b.Local(B::RightUpperArm, E(-60.0f, 0.0f, 30.0f));
                    b.Local(B::RightLowerArm, E(-40.0f, 0.0f, 0.0f));
                    b.Foot(true, {-0.12f, c.ankle, 0.07f}, E(0.0f, -8.0f, 0.0f));
                    b.Foot(false, {0.13f, c.ankle, -0.06f}, E(0.0f, 18.0f, 0.0f));
                }},
               {0.45f,
                [&c](HumanPose& p) {
                    PoseBuilder b(c.s, p);
                    b.Hips({0.0f, -0.40f, -0.10f}, E(-25.0f, 10.0f, 5.0f));
                    b.Local(B::Spine, E(-10.0f, 0.0f, 0.0f));
                    b.Local(B::Chest, E(-5.0f, 0.0f, 0.0f));
                    b.Local(B::Head, E(-25.0f, 20.0f, 0.0f));
                    b.Local(B::LeftUpperArm, E(-30.0f, 0.0f, -50.0f));
                    b.Local(B::LeftLowerArm, E(-30.0f, 0.0f, 0.0f));
                    b.Local(B::RightUpperArm, E(-40.0f, 0.0f, 55.0f));
                    b.Local(B::RightLowerArm, E(-30.0f, 0.0f, 0.0f));
                    // The feet keep their standing targets while the hips drop, so the knees fold
                    // under the body instead of the feet sliding.
                    b.Foot(true, {-0.12f, c.ankle, 0.07f}, E(0.0f, -8.0f, 0.0f));
                    b.Foot(false, {0.13f, c.ankle, -0.06f}, E(0.0f, 18.0f, 0.0f));
                }},
               {0.75f,
                [&c](HumanPose& p) {
                    PoseBuilder b(c.s, p);
                    b.Hips({0.0f, -0.72f, -0.35f}, E(-60.0f, 15.0f, 8.0f));
                    b.Local(B::Head, E(-10.0f, 25.0f, 0.0f));
                    b.Local(B::LeftUpperArm, E(-10.0f, 0.0f, -70.0f));
                    b.Local(B::LeftLowerArm, E(-20.0f, 0.0f, 0.0f));
                    b.Local(B::RightUpperArm, E(-10.0f, 0.0f, 70.0f));
                    b.Local(B::RightLowerArm, E(-20.0f, 0.0f, 0.0f));
                    b.Foot(true, {-0.14f, c.ankle + 0.02f, 0.25f}, E(10.0f, -8.0f, 0.0f));
                    b.Foot(false, {0.16f, c.ankle + 0.12f, 0.35f}, E(20.0f, 10.0f, 0.0f));
                }},
               {1.0f, [&c](HumanPose& p) {
                    PoseBuilder b(c.s, p);
                    b.Hips({0.0f, -0.84f, -0.55f}, E(-88.0f, 10.0f, 5.0f));
                    b.Local(B::Neck, E(10.0f, 0.0f, 0.0f));
                    b.Local(B::Head, E(5.0f, 35.0f, 0.0f));
                    b.Local(B::LeftUpperArm, E(-20.0f, 0.0f, -75.0f));
                    b.Local(B::LeftLowerArm, E(-30.0f, 0.0f, 0.0f));
                    b.Local(B::RightUpperArm, E(-40.0f, 0.0f, 80.0f));
                    b.Local(B::RightLowerArm, E(-50.0f, 0.0f, 0.0f));
                    b.Local(B::RightHand, E(-90.0f, 0.0f, 0.0f));
                    // The legs are turned locally here rather than placed by Foot: they lie along
                    // the tipped hips and no longer stand on the ground.
                    b.Local(B::LeftUpperLeg, E(-15.0f, 0.0f, -8.0f));
                    b.Local(B::LeftLowerLeg, E(20.0f, 0.0f, 0.0f));
                    b.Local(B::LeftFoot, E(30.0f, 0.0f, 0.0f));
                    b.Local(B::RightUpperLeg, E(-5.0f, 0.0f, 10.0f));
                    b.Local(B::RightLowerLeg, E(5.0f, 0.0f, 0.0f));
                    b.Local(B::RightFoot, E(30.0f, 0.0f, 0.0f));
                }}});
}

// Eases between the two keys around t. An entry without keys leaves `out` unchanged, and a time at
// or before the first key gives that key's pose exactly.
void SoldierClipLibrary::SampleKeyed(const Keyed& keyed, float t, HumanPose& out) const {
    const std::size_t n = keyed.times.size();
    if (n == 0) return;
    if (n == 1 || t <= keyed.times[0]) {
        out = keyed.poses[0];
        return;
    }
    // Past the last key a two-key loop eases back to the first (keys at 0 and 0.5 breathe).
    std::size_t i = 0;
    while (i + 1 < n && t >= keyed.times[i + 1]) ++i;
    const HumanPose& a = keyed.poses[i];
    const HumanPose* bp = nullptr;
    float span = 0.0f;
    if (i + 1 < n) {
        bp = &keyed.poses[i + 1];
        span = keyed.times[i + 1] - keyed.times[i];
    } else if (keyed.times[n - 1] < 1.0f) {
        // The wrap span runs from the last key to 1. With keys at 0 and 0.5, t = 0.75 is halfway
        // through it and blends both poses equally. This applies to a clip with two or more keys
        // whose last key lies before 1.
        bp = &keyed.poses[0];
        span = 1.0f - keyed.times[n - 1];
    }
    // A last key at 1 has no successor, so one-shot clips hold their final pose.
    if (!bp || span <= 0.0f) {
        out = a;
        return;
    }
    // The easing restarts on each span, so the motion slows to a stop at every key. Reload at t =
    // 0.16 lies between 0.10 and 0.22: 0.06 / 0.12 = 0.5.
    const float f = Smooth((t - keyed.times[i]) / span);
    for (std::size_t b = 0; b < out.rotations.size(); ++b)
        out.rotations[b] = PoseMath::NLerp(a.rotations[b], bp->rotations[b], f);
    out.hipsOffset = Vector3::Lerp(a.hipsOffset, bp->hipsOffset, f);
}

// Builds a walking, running or crouched step directly from the velocity, so one clip covers
// different directions and speeds. The torso is posed first and the feet last, since the leg solve
// needs the final hips.
void SoldierClipLibrary::SampleGait(int clip, const ClipSampleInput& in, HumanPose& out) const {
    const Gait& g = clip == Run ? kRun : (clip == CrouchWalk ? kCrouch : kWalk);
    const Context c{nullptr, _skeleton, {}, _ankleHeight};
    // From here on y means forward: it holds the z part of the velocity.
    const Vector2 v{in.velocity.x, in.velocity.z};
    const float speed = v.Magnitude();
    const float phase = Frac(in.time);
    // Too slow for a meaningful direction, and the division below would blow up near 0, so the
    // figure stands and breathes instead.
    if (speed < 0.05f) {
        const float breath = std::sin(phase * kTwoPi);
        if (clip == CrouchWalk)
            CrouchIdlePose(c, breath, out);
        else
            IdlePose(c, breath, out);
        return;
    }
    const Vector2 dir = v / speed;
    // The ground covered while one foot is planted. At speed 1.5 with a length of 1 and a duty of
    // 0.6 it is 0.9; sliding back 0.9 in 0.6 of the cycle equals the body's speed, so the planted
    // foot does not skate.
    const float stride = speed * std::fmax(0.1f, in.length) * g.duty;

    const float stanceMid = g.duty * 0.5f;
    // Runs twice per cycle and peaks in the middle of each foot's stance. The phase is measured
    // from the left foot's touch-down.
    const float bounce = std::cos(2.0f * kTwoPi * (phase - stanceMid));
    // -1 in the middle of the left stance and 1 in the middle of the right, so the hips shift over
    // the supporting foot.
    const float sway = -std::cos(kTwoPi * (phase - stanceMid));
    // 1 when the left foot touches down and -1 when the right one does. It drives both the pelvis
    // yaw and the arm swing, which keeps them in step with the legs.
    const float turn = std::cos(kTwoPi * phase);
    const float forwardness = dir.y;

    PoseBuilder b(_skeleton, out);
    // A walk is highest at mid-stance, -0.085 + 0.025 = -0.06; a run is lowest there, -0.10 - 0.04
    // = -0.14.
    const float hipsY = -g.hipsDrop + (g.bounceUp ? -g.bob : g.bob) * bounce;
    const float yaw = g.pelvisYaw * turn * std::fabs(forwardness);
    const float leanPitch = g.spinePitch + g.lean * forwardness;
    const float leanRoll = -g.lean * dir.x;
    b.Hips({0.02f * sway * (1.0f - 0.5f * std::fabs(dir.x)), hipsY, g.hipsBack},
           E(leanPitch * 0.3f, yaw, leanRoll * 0.3f + 2.0f * sway));
    // The lean is split 0.3, 0.4 and 0.3 over hips, spine and chest, which adds up to the full
    // angle. Spine and chest also turn back 1.5 times the pelvis yaw, so the shoulders rotate
    // against the hips, and the spine cancels the hips' sway roll.
    b.Local(B::Spine, E(leanPitch * 0.4f, -yaw * 1.1f, leanRoll * 0.4f - 2.0f * sway));
    b.Local(B::Chest, E(leanPitch * 0.3f, -yaw * 0.4f, leanRoll * 0.3f));
    // Neck and head take back 0.4 and 0.5 of the lean, leaving the face tilted by about a tenth of
    // it.
    b.Local(B::Neck, E(-leanPitch * 0.4f, 0.0f, -leanRoll * 0.4f));
    b.Local(B::Head, E(-leanPitch * 0.5f, 0.0f, -leanRoll * 0.5f));
    // A pure sidestep keeps 40% of the arm swing.
    const float swing = g.armSwing * turn * (0.4f + 0.6f * std::fabs(forwardness));
    b.Local(B::LeftUpperArm, E(swing, 0.0f, -10.0f));
    // The elbow folds further while its arm is on the negative half of the swing. Running straight
    // ahead, that peaks at 25 + 55 + 20 = 100 degrees.
    b.Local(B::LeftLowerArm,
            E(-25.0f - (clip == Run ? 55.0f : 0.0f) - std::fmax(0.0f, -swing) * 0.5f, 0.0f, 0.0f));
    b.Local(B::RightUpperArm, E(-swing, 0.0f, 10.0f));
    b.Local(B::RightLowerArm,
            E(-25.0f - (clip == Run ? 55.0f : 0.0f) - std::fmax(0.0f, swing) * 0.5f, 0.0f, 0.0f));

    for (int leg = 0; leg < 2; ++leg) {
        const bool left = leg == 0;
        const float side = left ? -1.0f : 1.0f;
        // The right leg runs half a cycle apart from the left; u below duty means the foot is
        // planted.
        const float u = Frac(phase + (left ? 0.0f : 0.5f));
        Vector3 ankle;
        float pitch = 0.0f;
        if (u < g.duty) {
            StanceFoot(g, stride, dir, u / g.duty, _ankleHeight, side, ankle, pitch);
        } else {
            // Swing: from push-off to the next touch-down, lifted on an arc; a leg that
            // crosses the other when stepping sideways passes in front of it.
            const float s = (u - g.duty) / (1.0f - g.duty);
            Vector3 from, to;
            float pitchFrom = 0.0f, pitchTo = 0.0f;
            // Starting from the end of one stance and finishing at the beginning of the next makes
            // position and pitch continuous at both switches.
            StanceFoot(g, stride, dir, 1.0f, _ankleHeight, side, from, pitchFrom);
            StanceFoot(g, stride, dir, 0.0f, _ankleHeight, side, to, pitchTo);
            // e carries the foot forward, starting and stopping gently; arc is 0 at both ends and
            // 1 in the middle, so the extras scaled by it vanish at push-off and touch-down.
            const float e = 0.5f - 0.5f * std::cos(Mathf::PI * s);
            const float arc = std::sin(Mathf::PI * s);
            ankle = Vector3::LerpUnclamped(from, to, e);
            ankle.y += g.lift * arc;
            // True for the leg on the far side from the travel, such as the left one when moving
            // right.
            const bool crossing = dir.x * side < 0.0f;
            ankle.z += (crossing ? 0.12f : 0.03f) * std::fabs(dir.x) * arc;
            // Holds the running foot back early in the swing, as the heel trails behind the body;
            // the pull is 0.06 halfway and gone by touch-down.
            if (clip == Run) ankle -= Vector3{dir.x, 0.0f, dir.y} * (0.12f * arc * (1.0f - s));
            pitch = Mathf::LerpUnclamped(pitchFrom, pitchTo, e) - 10.0f * arc * forwardness;
        }
        // The feet turn outward by 6 degrees, to the left and to the right respectively.
        b.Foot(left, ankle, E(pitch, side * 6.0f, 0.0f));
    }
}

void SoldierClipLibrary::Sample(int clip, const ClipSampleInput& input, HumanPose& out) const {
    if (clip < 0 || clip >= ClipCount) return;
    // Used by the idle and keyed clips, which stop at the ends of the range. The gaits receive the
    // unclamped input and wrap the time themselves.
    const float t = Mathf::Clamp01(input.time);
    switch (clip) {
        case Walk:
        case Run:
        case CrouchWalk:
            SampleGait(clip, input, out);
            return;
        case Idle:
        case CrouchIdle: {
            const Context c{nullptr, _skeleton, {}, _ankleHeight};
            // One whole sine over the clip, so the breath is 0 at both ends and a repeat shows no
            // seam.
            const float breath = std::sin(t * kTwoPi);
            if (clip == Idle)
                IdlePose(c, breath, out);
            else
                CrouchIdlePose(c, breath, out);
            return;
        }
        default:
            SampleKeyed(_keyed[static_cast<std::size_t>(clip)], t, out);
            return;
    }
}

}  // namespace Engine
