#pragma once

// The marks (bullet holes, scorch) a test world shows now, all or those on one node.
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/DecalPool.h"

namespace TestSupport {

inline std::vector<Engine::DecalPool::Placed> ShownDecals(Engine::World& world,
                                                          const Engine::Node* on = nullptr) {
    std::vector<Engine::DecalPool::Placed> placed;
    if (auto* pool = world.GetService<Engine::DecalPool>()) pool->Collect(Engine::Time::SinceStart(), placed);
    if (on)
        std::erase_if(placed,
                      [on](const Engine::DecalPool::Placed& p) { return p.decal->surface.Get() != on; });
    return placed;
}

}  // namespace TestSupport
