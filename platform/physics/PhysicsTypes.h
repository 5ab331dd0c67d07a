#pragma once

namespace Engine {

/// Registers the physics components (colliders, rigid body, capsule mover, wheel) with the type
/// registry and loads the layer settings. Safe to call more than once.
void RegisterPhysicsTypes();

}  // namespace Engine
