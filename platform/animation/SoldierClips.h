#pragma once

#include <string_view>
#include <vector>

#include "platform/animation/AnimationRig.h"
#include "platform/animation/HumanBones.h"

namespace Engine {

class SoldierRigDescription;

/// The soldier's clips, made for one skeleton. Gait clips ("Walk", "Run", "CrouchWalk") are
/// computed every sample: the feet are placed by two-bone IK on a stride that matches the
/// motion's root velocity and length, so a planted foot stays put while the root moves, in
/// any direction. The other clips are key poses (made once, partly by IK: a rifle grip, a
/// hand on a magazine) blended with eased timing.
///
/// Full body: Idle, Walk, Run, CrouchIdle, CrouchWalk, Jump, Fall, Land, Sit, Die.
/// Upper body (rifle in the right hand): Aim, LowReady, Reload, GrenadeTakeOut, GrenadeHold,
/// GrenadeThrow (the grenade is in the left hand).
class SoldierClipLibrary {
public:
    explicit SoldierClipLibrary(const SoldierRigDescription& description);
    ~SoldierClipLibrary();
    SoldierClipLibrary(const SoldierClipLibrary&) = delete;
    SoldierClipLibrary& operator=(const SoldierClipLibrary&) = delete;

    /// Index of a clip by name; -1 when there is none.
    static int Find(std::string_view name);
    /// Every clip name, in index order.
    static const std::vector<std::string_view>& Names();

    /// Writes the pose of a clip (the pose comes in at rest).
    void Sample(int clip, const ClipSampleInput& input, HumanPose& out) const;

    struct Keyed {
        std::vector<float> times;
        std::vector<HumanPose> poses;
    };

private:
    void SampleGait(int clip, const ClipSampleInput& input, HumanPose& out) const;
    void SampleKeyed(const Keyed& keyed, float t, HumanPose& out) const;

    HumanSkeleton _skeleton;
    float _ankleHeight = 0.08f;
    std::vector<Keyed> _keyed;  // by clip index; empty for computed clips
};

}  // namespace Engine
