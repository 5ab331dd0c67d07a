/*
 * Connects poses to the rig's bone nodes: looks bones up, reports whether the skeleton is
 * complete, and writes rotations and the hips' position. Missing bones are skipped, so a partly
 * built rig can still be posed.
 */
#include "platform/animation/AnimationRig.h"

#include "platform/animation/BoneSocket.h"

namespace Engine {

Node* AnimationRig::PoseRoot() const {
    Node* hips = Bone(HumanBodyBones::Hips);
    return hips ? hips->Parent() : nullptr;
}

bool AnimationRig::HasSkeleton() const {
    for (const Ref<Node>& bone : _bones)
        if (!bone) return false;
    return true;
}

Node* AnimationRig::Socket(std::string_view name) const {
    HumanBodyBones bone{};
    return HumanBoneFromName(name, bone) ? Bone(bone) : nullptr;
}

void AnimationRig::AttachSockets() const {
    for (BoneSocket* socket : GetNode().GetComponentsInChildren<BoneSocket>(true)) socket->Attach();
}

void AnimationRig::WritePose(const HumanPose& pose, const HumanPose* written) const {
    for (std::size_t i = 0; i < _bones.size(); ++i) {
        const Quaternion& q = pose.rotations[i];
        if (written) {
            const Quaternion& o = written->rotations[i];
            // The comparison is exact, and it trusts that the nodes still hold the earlier pose; a
            // bone rotated by other code would not be corrected here.
            if (q.x == o.x && q.y == o.y && q.z == o.z && q.w == o.w) continue;
        }
        if (Node* bone = _bones[i].Get()) bone->SetLocalRotation(q);
    }
    // Written even when no rotation changed: a rest height of 1 with an offset of -0.25 puts the
    // hips at 0.75.
    if (Node* hips = _bones[0].Get()) hips->SetLocalPosition(_skeleton.restOffsets[0] + pose.hipsOffset);
}

}  // namespace Engine
