/*
 * Makes the animation components and their asset loaders known to the engine. Render types go
 * first because the rig builds on them, and each component is registered under the name given as a
 * string.
 */
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/BoneSocket.h"
#include "platform/animation/SoldierRig.h"
#include "platform/animation/SoldierRigDescription.h"
#include "platform/core/Registry.h"
#include "platform/render/RenderTypes.h"

namespace Engine {

void RegisterAnimationTypes() {
    // The rig builds mesh renderers and loads its texture atlas.
    RegisterRenderTypes();
    RegisterAnimatorControllerLoader();
    RegisterSoldierRigDescriptionLoader();
    Registry::Register<Animator>("Animator");
    Registry::Register<SoldierRig>("SoldierRig");
    Registry::Register<BoneSocket>("BoneSocket");
}

}  // namespace Engine
