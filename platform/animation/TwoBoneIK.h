#pragma once

#include "platform/animation/HumanBones.h"

namespace Engine {

/// Sets a bone's rotation in the rig root's space (its local rotation follows from its parent)
/// and refreshes the pose-space values below it.
void SetPoseSpaceRotation(const HumanSkeleton& skeleton, HumanPose& pose, HumanPoseSpace& space,
                          HumanBodyBones bone, Quaternion rotation);

/// Two-bone inverse kinematics on a limb: `upper` is an upper arm or upper leg; the next two
/// bones are its lower bone and its end (hand or foot). Turns the upper and lower bones so the
/// end joint reaches `target` (rig-root space), blended by `weight` in [0, 1]. The elbow or knee
/// keeps the side it is bent to; `pole` gives the side when the limb is straight. A target out
/// of reach stretches the limb toward it. The end bone keeps its local rotation.
void SolveTwoBone(const HumanSkeleton& skeleton, HumanPose& pose, HumanPoseSpace& space, HumanBodyBones upper,
                  Vector3 target, Vector3 pole, float weight, bool keepCurrentBend = true);

/// Turns a chain of bones toward a point (rig-root space) so that `tip`'s forward axis (+z)
/// points at it, each bone taking its share (`shares`, one per bone of `chain`, each 0..1) of
/// the remaining turn; at most `maxDegrees` in all.
void LookAtChain(const HumanSkeleton& skeleton, HumanPose& pose, HumanPoseSpace& space,
                 const HumanBodyBones* chain, const float* shares, int count, HumanBodyBones tip,
                 Vector3 target, float maxDegrees);

}  // namespace Engine
