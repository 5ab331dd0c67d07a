/*
 * Bends limbs to reach a point and turns a chain of bones to face one. The pose holds each bone's
 * rotation relative to its parent, and the space holds positions and rotations relative to the rig
 * root. The solvers measure in the space, write the pose and then refresh the space, so the two
 * must agree on entry and agree again on return. Calls can therefore follow one another on the
 * same pair.
 */
#include "platform/animation/TwoBoneIK.h"

#include <cmath>

#include "platform/animation/PoseMath.h"

namespace Engine {
namespace {

constexpr std::size_t Idx(HumanBodyBones bone) { return static_cast<std::size_t>(bone); }

// A bone without a parent is already in rig-root space, hence the identity.
Quaternion ParentRotation(const HumanPoseSpace& space, HumanBodyBones bone) {
    const int parent = kHumanBoneParent[Idx(bone)];
    return parent < 0 ? Quaternion::Identity() : space.rotations[static_cast<std::size_t>(parent)];
}

}  // namespace

void SetPoseSpaceRotation(const HumanSkeleton& skeleton, HumanPose& pose, HumanPoseSpace& space,
                          HumanBodyBones bone, Quaternion rotation) {
    // Takes the parent's turn out of the wanted one: with the parent at 30 degrees and 50 wanted
    // about the same axis, the local rotation is 20. The parent's entry in the space must be
    // current.
    pose.rotations[Idx(bone)] = (ParentRotation(space, bone).Inverse() * rotation).Normalized();
    UpdatePoseSpaceFrom(skeleton, pose, bone, space);
}

void SolveTwoBone(const HumanSkeleton& skeleton, HumanPose& pose, HumanPoseSpace& space, HumanBodyBones upper,
                  Vector3 target, Vector3 pole, float weight, bool keepCurrentBend) {
    weight = Mathf::Clamp01(weight);
    if (weight <= 0.0f) return;
    const auto iu = Idx(upper);
    // Relies on the enum placing a limb's lower bone and end right after its upper bone.
    const auto il = iu + 1;
    const auto ie = iu + 2;
    const Vector3 a = space.positions[iu];
    const Vector3 b = space.positions[il];
    const Vector3 c = space.positions[ie];
    const float l1 = skeleton.restOffsets[il].Magnitude();
    const float l2 = skeleton.restOffsets[ie].Magnitude();
    if (l1 < 1e-5f || l2 < 1e-5f) return;

    // The weight moves the goal, not the rotations: at 0.5 the end joint aims for the point
    // halfway between where it is and the target.
    const Vector3 goal = Vector3::LerpUnclamped(c, target, weight);
    Vector3 toGoal = goal - a;
    float distance = toGoal.Magnitude();
    // A goal on the root joint gives no direction, so the limb's present one is kept.
    const Vector3 dir = distance > 1e-6f ? toGoal / distance : (c - a).Normalized();
    // Keeps the triangle solvable. Lengths of 0.30 and 0.25 allow distances from 0.0501 to just
    // under 0.55. The lower margin also keeps the division by distance below away from zero when
    // both lengths are equal.
    distance = Mathf::Clamp(distance, std::fabs(l1 - l2) + 1e-4f, (l1 + l2) * 0.9999f);

    // The bend plane: the side the mid joint is bent to now, else the pole.
    Vector3 bend{};
    if (keepCurrentBend) {
        const Vector3 ab = b - a;
        // Removes the part along the limb's new direction, leaving how far the mid joint stands
        // out sideways. Under 2% of the upper length the limb counts as straight and the pole
        // decides.
        bend = ab - dir * Vector3::Dot(ab, dir);
        if (bend.SqrMagnitude() < (l1 * 0.02f) * (l1 * 0.02f)) bend = {};
    }
    if (bend.SqrMagnitude() == 0.0f) bend = pole - dir * Vector3::Dot(pole, dir);
    // The pole was parallel to the limb and gives no side either. Any perpendicular will do, and
    // Forward takes over when the limb lies along Right.
    if (bend.SqrMagnitude() < 1e-10f) {
        bend = Vector3::Cross(dir, Vector3::Right());
        if (bend.SqrMagnitude() < 1e-10f) bend = Vector3::Cross(dir, Vector3::Forward());
    }
    bend = bend.Normalized();

    // Law of cosines for the angle at the root joint. With both lengths and the distance at 0.3
    // the cosine is 0.5, so the upper bone leans 60 degrees off the line to the goal.
    const float cosA =
        Mathf::Clamp((l1 * l1 + distance * distance - l2 * l2) / (2.0f * l1 * distance), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::fmax(0.0f, 1.0f - cosA * cosA));
    const Vector3 mid = a + (dir * cosA + bend * sinA) * l1;
    const Vector3 end = a + dir * distance;

    const Quaternion turnUpper = Quaternion::FromToRotation(b - a, mid - a);
    const Quaternion upperRot = (turnUpper * space.rotations[iu]).Normalized();
    // The upper turn carries the end joint along, so the lower turn is measured from where that
    // leaves it, not from its old position.
    const Vector3 endAfterUpper = a + turnUpper * (c - a);
    const Quaternion turnLower = Quaternion::FromToRotation(endAfterUpper - mid, end - mid);
    const Quaternion lowerRot = (turnLower * turnUpper * space.rotations[il]).Normalized();

    pose.rotations[iu] = (ParentRotation(space, upper).Inverse() * upperRot).Normalized();
    // Uses the new upper rotation directly, because the space still holds the old one until the
    // refresh below.
    pose.rotations[il] = (upperRot.Inverse() * lowerRot).Normalized();
    UpdatePoseSpaceFrom(skeleton, pose, upper, space);
}

namespace {

// Recomputes the pose-space values along the line of bones from `from` down to `tip` only.
void UpdateLine(const HumanSkeleton& skeleton, const HumanPose& pose, HumanPoseSpace& space,
                HumanBodyBones from, HumanBodyBones tip) {
    std::array<std::size_t, kHumanBoneCount> path{};
    std::size_t n = 0;
    // Collects bones from the tip upward; the loop after it runs backwards, so each parent is
    // current before its child reads it.
    for (int b = static_cast<int>(tip); b >= 0; b = kHumanBoneParent[static_cast<std::size_t>(b)]) {
        path[n++] = static_cast<std::size_t>(b);
        if (b == static_cast<int>(from)) break;
    }
    while (n-- > 0) {
        const std::size_t i = path[n];
        const int parent = kHumanBoneParent[i];
        if (parent < 0) {
            space.positions[i] = skeleton.restOffsets[i] + pose.hipsOffset;
            space.rotations[i] = pose.rotations[i];
        } else {
            const auto p = static_cast<std::size_t>(parent);
            space.positions[i] =
                space.positions[p] + PoseMath::Rotate(space.rotations[p], skeleton.restOffsets[i]);
            space.rotations[i] = space.rotations[p] * pose.rotations[i];
        }
    }
}

}  // namespace

void LookAtChain(const HumanSkeleton& skeleton, HumanPose& pose, HumanPoseSpace& space,
                 const HumanBodyBones* chain, const float* shares, int count, HumanBodyBones tip,
                 Vector3 target, float maxDegrees) {
    float budget = maxDegrees;
    int first = -1;
    const auto it = Idx(tip);
    // Direction and angle are measured afresh for each bone after the earlier turns. With 90
    // degrees to go, shares of 0.5 and 0.5 and a limit of 60, the first bone turns 45, and the
    // second, wanting about 22.5, gets the 15 left.
    for (int i = 0; i < count && budget > 0.0f; ++i) {
        const float share = Mathf::Clamp01(shares[i]);
        if (share <= 0.0f) continue;
        const Vector3 forward = space.rotations[it] * Vector3::Forward();
        const Vector3 toTarget = target - space.positions[it];
        if (toTarget.SqrMagnitude() < 1e-8f) break;
        const Quaternion full = Quaternion::FromToRotation(forward, toTarget);
        const float fullAngle = Quaternion::Angle(Quaternion::Identity(), full);
        // Already facing the target. Leaving here also protects the division by fullAngle.
        if (fullAngle < 1e-3f) break;
        const float angle = std::fmin(fullAngle * share, budget);
        budget -= angle;
        const Quaternion part = Quaternion::Slerp(Quaternion::Identity(), full, angle / fullAngle);
        const auto ib = Idx(chain[i]);
        const Quaternion turned = (part * space.rotations[ib]).Normalized();
        pose.rotations[ib] = (ParentRotation(space, chain[i]).Inverse() * turned).Normalized();
        // The next step measures only at the tip, so side branches wait for the single full
        // refresh at the end. That refresh starts at the first turned bone, so the chain must run
        // from ancestor to descendant.
        UpdateLine(skeleton, pose, space, chain[i], tip);
        if (first < 0) first = i;
    }
    // Everything below the first turned bone (arms too) follows.
    if (first >= 0) UpdatePoseSpaceFrom(skeleton, pose, chain[first], space);
}

}  // namespace Engine
