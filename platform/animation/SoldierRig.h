#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/AnimationRig.h"
#include "platform/animation/SoldierRigDescription.h"
#include "platform/core/Registry.h"

namespace Engine {

/// The procedural soldier: when it wakes it builds a humanoid skeleton of nodes under its own
/// node (hips, spine, chest, neck, head, arms, hands, legs, feet) with generated mesh parts
/// (uniform, vest, helmet, boots and gear coloured from a palette), optionally a rifle in the
/// right hand and ragdoll bodies on the bones, and offers the soldier clips to the Animator on
/// the same node. The node's origin is between the feet; the soldier faces +z.
///
/// Ragdoll: with `ragdoll` on, the bones listed in the description carry colliders and kinematic
/// rigid bodies, so they follow the animation; switching them to simulated
/// (Rigidbody::SetKinematicInChildren, after disabling the Animator) hands the body to physics.
/// The physics service has no joints yet, so by default one body on the hips carries every
/// bone's collider (the body falls as one piece); `ragdollPerBone` gives each listed bone its
/// own body, which needs joints to hold the limbs together.
class SoldierRig : public AnimationRig {
public:
    /// The skeleton, look and ragdoll (content path); "animation/soldier_rig.json" when unset.
    std::shared_ptr<SoldierRigDescription> description;
    /// Colour set of the description ("player", "enemy", "enemy_urban", ...). One the description
    /// lacks is reported once (per description and name) and drawn as "player" (or its first).
    std::string palette = "player";
    /// A rifle in the right hand (a visible prop; the game's own gun goes on WeaponSocket).
    bool rifle = false;
    /// Rigid bodies and colliders on the bones (kinematic until switched).
    bool ragdoll = false;
    /// One rigid body per listed bone instead of one for the whole body.
    bool ragdollPerBone = false;
    /// Layer of the ragdoll colliders; -1 takes the rig node's layer.
    int ragdollLayer = -1;
    bool castShadows = true;

    static void Reflect(TypeBuilder<SoldierRig>& t);

    int FindClip(std::string_view name) const override;
    void SampleClip(int clip, const ClipSampleInput& input, HumanPose& out) const override;

    /// A bone by name, or "WeaponSocket" (the right hand's grip).
    Node* Socket(std::string_view name) const override;
    /// Where a gun goes: a node in the right hand at the grip, its +z along the barrel.
    Node* WeaponSocket() const { return _socket.Get(); }
    /// The prop rifle (nullptr without `rifle`).
    Node* Rifle() const { return _rifle.Get(); }
    /// Where the left hand holds the prop rifle: IK goal position and rotation for the left hand.
    Node* SupportGrip() const { return _support.Get(); }
    /// Builds the skeleton now if it has not been built (it builds itself when it wakes).
    void Build();
    bool Built() const { return _built; }

protected:
    void Awake() override;

private:
    void BuildVisuals(const SoldierRigDescription& d);
    void BuildRagdoll(const SoldierRigDescription& d);
    /// `palette` when the description has it, else the fallback (after one error line).
    const std::string& LookOf(const SoldierRigDescription& d) const;

    std::shared_ptr<SoldierRigDescription> _description;
    Ref<Node> _socket;
    Ref<Node> _rifle;
    Ref<Node> _support;
    bool _built = false;
};

}  // namespace Engine
