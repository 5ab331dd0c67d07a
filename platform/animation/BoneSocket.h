#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Engine {

class AnimationRig;

/// Carries its node on a bone of the rig above it, so content can hang a gun in a hand or a
/// grenade in the other one although the rig builds its bones only when it wakes. The node
/// moves under the named bone or socket of the nearest AnimationRig among its ancestors and
/// keeps its local position and rotation, which from then on are relative to that bone.
///
/// It attaches when the rig has built its skeleton (the rig attaches every socket below it,
/// inactive ones too) or when this component wakes, whichever comes later; attaching twice
/// does nothing. A name the rig does not know, or no rig above, logs one error line and leaves
/// the node where it is.
class BoneSocket : public Component {
public:
    /// A bone ("RightHand", "LeftHand", any HumanBodyBones name) or a socket the rig offers
    /// ("WeaponSocket" on the soldier rig: the right hand's grip, +z along the barrel).
    std::string bone;

    /// Designer field: "bone".
    static void Reflect(TypeBuilder<BoneSocket>& t);

    /// Moves the node onto its bone now if the rig has its skeleton; false while it cannot.
    bool Attach();
    /// True once the node rides on its bone.
    bool Attached() const { return _attached; }

protected:
    void Awake() override;

private:
    AnimationRig* FindRig() const;

    bool _attached = false;
    bool _reported = false;
};

}  // namespace Engine
