#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"

namespace Engine {

/// The bones of a humanoid rig, parents before children. Every rig bone's rest orientation is
/// the identity in the rig root's space: +z forward, +y up, +x to the character's right.
enum class HumanBodyBones : int {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    LastBone
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

/// Parent bone index of each bone; -1 for the hips (whose parent is the rig root).
inline constexpr std::array<int, kHumanBoneCount> kHumanBoneParent = {-1, 0, 1, 2,  3,  2, 5,  6, 2,
                                                                      8,  9, 0, 11, 12, 0, 14, 15};

/// The four limb ends that inverse kinematics can place.
enum class AvatarIKGoal : int { LeftFoot, RightFoot, LeftHand, RightHand };

inline constexpr int kIKGoalCount = 4;

/// "Hips", "LeftUpperArm", ...; "" for LastBone.
std::string_view HumanBoneName(HumanBodyBones bone);
/// The bone of a name; false when the name is none of the bones.
bool HumanBoneFromName(std::string_view name, HumanBodyBones& out);

constexpr int BoneIndex(HumanBodyBones bone) { return static_cast<int>(bone); }

/// A set of bones (bit i = bone i) that a layer animates.
using BoneMask = std::uint32_t;
inline constexpr BoneMask kFullBodyMask = (1u << kHumanBoneCount) - 1u;
/// Chest, neck, head, arms and hands: what an upper-body layer (aiming, reloading) owns.
inline constexpr BoneMask kUpperBodyMask = (1u << 2) | (1u << 3) | (1u << 4) | (0x3Fu << 5);
/// Hips, spine and legs.
inline constexpr BoneMask kLowerBodyMask = kFullBodyMask & ~kUpperBodyMask;

/// One sampled pose: each bone's local rotation (relative to its rest orientation, which is
/// the identity) and the hips' offset from their rest position, in the rig root's space.
struct HumanPose {
    std::array<Quaternion, kHumanBoneCount> rotations{};
    Vector3 hipsOffset{};

    Quaternion& operator[](HumanBodyBones bone) { return rotations[static_cast<std::size_t>(bone)]; }
    const Quaternion& operator[](HumanBodyBones bone) const {
        return rotations[static_cast<std::size_t>(bone)];
    }
    /// Every bone at rest.
    static HumanPose Rest() { return {}; }
};

/// A rig's skeleton: where each bone's joint sits in its parent bone's space at rest (the
/// hips: in the rig root's space).
struct HumanSkeleton {
    std::array<Vector3, kHumanBoneCount> restOffsets{};
};

/// A pose resolved to the rig root's space: joint positions and bone rotations.
struct HumanPoseSpace {
    std::array<Vector3, kHumanBoneCount> positions{};
    std::array<Quaternion, kHumanBoneCount> rotations{};
};

/// Forward kinematics: joint positions and rotations of every bone in the rig root's space.
void ComputePoseSpace(const HumanSkeleton& skeleton, const HumanPose& pose, HumanPoseSpace& out);
/// Recomputes the pose-space values of `bone` and everything below it after local changes.
void UpdatePoseSpaceFrom(const HumanSkeleton& skeleton, const HumanPose& pose, HumanBodyBones bone,
                         HumanPoseSpace& space);

}  // namespace Engine
