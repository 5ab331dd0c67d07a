#pragma once

namespace Engine {

/// Registers the animation components (Animator, SoldierRig) with the type registry and the
/// loaders of animation controllers and rig descriptions with Assets, and the render types the
/// rig builds on (RegisterRenderTypes). Safe to call more than once.
void RegisterAnimationTypes();

}  // namespace Engine
