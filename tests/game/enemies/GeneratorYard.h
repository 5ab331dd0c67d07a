#pragma once

// Helpers for the enemy generators' tests: light enemy templates (a bare tagged node, so the
// generators' own rules are what is tested) and counting what they made.
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Prefab.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace HarnvikTest {

/// A one-node enemy template tagged `tag`, optionally turned by `yaw` degrees.
inline std::shared_ptr<Engine::Prefab> DummyEnemy(const std::string& tag, float yaw = 0.0f) {
    return Engine::Prefab::FromString(R"({"root": {"name": "Dummy", "tag": ")" + tag +
                                          R"(", "rotation": [0, )" + std::to_string(yaw) + R"(, 0]}})",
                                      "dummy " + tag);
}

/// Live root nodes whose tag is `tag`, in the world's order.
inline std::vector<Engine::Node*> RootsTagged(const Engine::World& world, const std::string& tag) {
    std::vector<Engine::Node*> out;
    for (const auto& root : world.Roots())
        if (root->CompareTag(tag)) out.push_back(root.get());
    return out;
}

}  // namespace HarnvikTest
