#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Engine {

class Animator;

/// The animation phase of the frame: after the frame ticks, timed calls and tasks and before
/// the late frame ticks, it advances every enabled animator on an active node, in the scene's
/// order, by the frame's scaled delta time (Animator::Advance). At time scale 0 poses hold,
/// yet the IK pass still runs.
class AnimationService : public EngineService {
public:
    /// Advances every enabled animator on an active node, in scene order.
    void Animate(float deltaTime) override;

    /// The current world's service, or nullptr.
    static AnimationService* Get();
    /// The service of `world`, added when it has none.
    static AnimationService& Ensure(World& world);

private:
    std::vector<Ref<Animator>> _animators;
    std::uint64_t _generation = ~std::uint64_t{0};
    World* _world = nullptr;
};

}  // namespace Engine
