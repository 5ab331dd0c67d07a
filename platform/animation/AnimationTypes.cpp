#include "platform/animation/AnimationTypes.h"

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/BoneSocket.h"
#include "platform/animation/SoldierRig.h"
#include "platform/animation/SoldierRigDescription.h"
#include "platform/core/Registry.h"

namespace Engine {

void RegisterAnimationTypes() {
    RegisterAnimatorControllerLoader();
    RegisterSoldierRigDescriptionLoader();
    Registry::Register<Animator>("Animator");
    Registry::Register<SoldierRig>("SoldierRig");
    Registry::Register<BoneSocket>("BoneSocket");
}

}  // namespace Engine
