#pragma once

namespace Engine {

/// Registers the animation components (Animator, SoldierRig) with the type registry and the
/// loaders of animation controllers and rig descriptions with Assets. Safe to call more than once.
void RegisterAnimationTypes();

}  // namespace Engine
