/*
 * Advances the current world's animators once a frame from a cached list of references, which is
 * rebuilt only when the world or the shared generation counter has changed.
 */
#include "platform/animation/AnimationService.h"

#include <memory>

#include "platform/animation/Animator.h"
#include "platform/core/FrameProfiler.h"

namespace Engine {

std::uint64_t& AnimatorListGeneration();

void AnimationService::Animate(float deltaTime) {
    PhaseTimer timer(FramePhase::Animation);
    World& world = World::Current();
    // One counter serves all worlds, so a switch of world need not change it; the pointer
    // comparison covers that case.
    if (&world != _world || _generation != AnimatorListGeneration()) {
        _world = &world;
        _generation = AnimatorListGeneration();
        _animators.clear();
        for (Animator* a : world.FindComponents<Animator>()) _animators.emplace_back(a);
    }
    for (std::size_t i = 0; i < _animators.size(); ++i) {
        // An animator destroyed earlier in this pass stays listed until the next rescan, so the
        // reference is resolved right before use.
        Animator* animator = _animators[i].Get();
        if (animator && animator->IsActiveAndEnabled()) animator->Advance(deltaTime);
    }
}

AnimationService* AnimationService::Get() {
    World* world = World::CurrentOrNull();
    return world ? world->GetService<AnimationService>() : nullptr;
}

AnimationService& AnimationService::Ensure(World& world) { return world.EnsureService<AnimationService>(); }

}  // namespace Engine
