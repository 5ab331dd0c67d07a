#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"

namespace Engine {
class Node;
class Prefab;
}  // namespace Engine

namespace Harnvik {

/// The one way the enemy generators bring an enemy into the world: a root node made from its
/// template, counted for the run's summary. The count belongs to the program, not to a scene.
class GeneratedEnemies {
public:
    /// A new root node from `enemyTemplate` at the world `position` and `rotation`, or nullptr
    /// (after the content's one error line) when the copy cannot be built. Counts only made ones.
    static Engine::Node* Create(const Engine::Prefab& enemyTemplate, Engine::Vector3 position,
                                Engine::Quaternion rotation);
    /// Enemies the generators made since the program started.
    static int Count() { return _count; }

private:
    static int _count;
};

}  // namespace Harnvik
