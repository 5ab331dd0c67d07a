/*
 * Maps humanoid bones to names and back, and resolves local bone rotations into positions and
 * rotations in the rig root's space. ComputePoseSpace fills a whole HumanPoseSpace;
 * UpdatePoseSpaceFrom then refreshes one branch of it after a local change. Both walk the bones by
 * index and rely on kHumanBoneParent placing parents before children.
 */
#include "platform/animation/HumanBones.h"

#include "platform/animation/PoseMath.h"

namespace Engine {

std::string_view HumanBoneName(HumanBodyBones bone) {
    static constexpr std::array<std::string_view, kHumanBoneCount> names = {
        "Hips",         "Spine",    "Chest",         "Neck",          "Head",      "LeftUpperArm",
        "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
        "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};
    const int i = static_cast<int>(bone);
    return (i >= 0 && i < kHumanBoneCount) ? names[static_cast<std::size_t>(i)] : std::string_view{};
}

// Leaves `out` untouched when no name matches.
bool HumanBoneFromName(std::string_view name, HumanBodyBones& out) {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        if (HumanBoneName(static_cast<HumanBodyBones>(i)) == name) {
            out = static_cast<HumanBodyBones>(i);
            return true;
        }
    }
    return false;
}

void ComputePoseSpace(const HumanSkeleton& skeleton, const HumanPose& pose, HumanPoseSpace& out) {
    out.positions[0] = skeleton.restOffsets[0] + pose.hipsOffset;
    out.rotations[0] = pose.rotations[0];
    for (std::size_t i = 1; i < static_cast<std::size_t>(kHumanBoneCount); ++i) {
        const auto p = static_cast<std::size_t>(kHumanBoneParent[i]);
        // The joint hangs from its parent, so the parent's rotation moves it; the bone's own
        // rotation affects only what lies below.
        out.positions[i] = out.positions[p] + PoseMath::Rotate(out.rotations[p], skeleton.restOffsets[i]);
        out.rotations[i] = out.rotations[p] * pose.rotations[i];
    }
}

void UpdatePoseSpaceFrom(const HumanSkeleton& skeleton, const HumanPose& pose, HumanBodyBones bone,
                         HumanPoseSpace& space) {
    std::array<bool, kHumanBoneCount> dirty{};
    const auto first = static_cast<std::size_t>(bone);
    // One pass is enough because descendants have higher indices. From LeftUpperArm (5) it marks
    // 5, 6 and 7, then skips 8, whose parent 2 is not marked. The values of the start bone's
    // parent must already be current.
    for (std::size_t i = first; i < static_cast<std::size_t>(kHumanBoneCount); ++i) {
        const int parent = kHumanBoneParent[i];
        if (i != first && (parent < 0 || !dirty[static_cast<std::size_t>(parent)])) continue;
        dirty[i] = true;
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

}  // namespace Engine
