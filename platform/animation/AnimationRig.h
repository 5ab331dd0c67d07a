#pragma once

#include <array>
#include <string_view>

#include "platform/animation/HumanBones.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/Object.h"

namespace Engine {

/// What a rig needs to sample one clip of a state: where in the clip, and the motion's own
/// length and root velocity (a gait clip strides so its feet keep pace with the root motion).
struct ClipSampleInput {
    float time = 0.0f;  ///< normalised, 0..1
    float length = 1.0f;
    Vector3 velocity;  ///< the motion's root velocity, character axes, metres per second
    float angularSpeed = 0.0f;
};

/// Base of the components that give an Animator a humanoid skeleton of nodes and the clips
/// that pose it. The animator on the same node (or an ancestor) finds its rig once, samples
/// the rig's clips by name, blends them and writes the result through WritePose.
class AnimationRig : public Component {
public:
    /// Index of the clip with that name; -1 when this rig has none.
    virtual int FindClip(std::string_view name) const = 0;
    /// Writes the pose of `clip` into `out`, which comes in at rest.
    virtual void SampleClip(int clip, const ClipSampleInput& input, HumanPose& out) const = 0;

    /// Rest placement of the bones (joint offsets from their parents).
    const HumanSkeleton& Skeleton() const { return _skeleton; }
    /// The node of a bone, or nullptr when the rig has not built it (or it was removed).
    Node* Bone(HumanBodyBones bone) const {
        const auto i = static_cast<std::size_t>(bone);
        return i < _bones.size() ? _bones[i].Get() : nullptr;
    }
    /// The parent of the hips: pose space is this node's local space.
    Node* PoseRoot() const;
    /// True when every bone node exists.
    bool HasSkeleton() const;
    /// A bone by its HumanBodyBones name ("LeftHand"), or a named socket the rig adds; nullptr
    /// when it has neither (or has not built it yet). What BoneSocket hangs its node on.
    virtual Node* Socket(std::string_view name) const;
    /// Writes a pose onto the bone nodes: local rotations, and the hips' local position. With
    /// `written` (the pose written last), only the bones that differ from it are touched.
    void WritePose(const HumanPose& pose, const HumanPose* written = nullptr) const;

protected:
    /// Attaches every BoneSocket below the rig's node, inactive ones too; a rig calls it once
    /// its bones exist.
    void AttachSockets() const;
    void SetSkeleton(const HumanSkeleton& skeleton) { _skeleton = skeleton; }
    void SetBone(HumanBodyBones bone, Node* node) {
        _bones[static_cast<std::size_t>(bone)] = Ref<Node>(node);
    }

private:
    HumanSkeleton _skeleton;
    std::array<Ref<Node>, kHumanBoneCount> _bones{};
};

}  // namespace Engine
