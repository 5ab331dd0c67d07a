#pragma once

#include <memory>

#include "platform/core/Vector.h"

namespace Engine {
class Mesh;
class Node;
struct RaycastHit;
}  // namespace Engine

namespace Harnvik {

/// What a shot or a blast leaves on what it hit: which surface it reads as, the mark that surface
/// shows, and where a mark fits. Marks go to the world's decal pool (drawn only, never part of the
/// game's state); their turn about the normal comes from the hit point, not from the game's
/// random numbers.
class ImpactMarks {
public:
    /// How a hit surface looks and sounds when shot. Flesh and Ground take no hole.
    enum class Surface { None, Concrete, Wood, Metal, Ground, Flesh };

    /// The surface of `node`: soldiers' damage zones and the player are flesh; otherwise its
    /// drawn texture decides (wood and bark, metal, sandbags read as ground, leaves as nothing),
    /// then its tag ("Metal", "Concrete", "Ground").
    static Surface SurfaceOf(const Engine::Node& node);

    /// The diameter a round mark of `diameter` metres can have at `hit` and still lie on the face
    /// of the box it hit: as asked away from the face's edges, shrunk to the room left near them,
    /// 0 (leave none) when less than half of it would fit. On other colliders: as asked.
    static float FitOnFace(const Engine::RaycastHit& hit, float diameter);

    /// A bullet hole of `diameter` metres (before fitting) at `hit` by the look of `surface`,
    /// riding the node hit; `lifetime` <= 0: until the pool needs its place. Surfaces without a
    /// hole look leave nothing.
    static void LeaveBulletHole(const Engine::RaycastHit& hit, Surface surface, float diameter,
                                float lifetime);
    /// A scorch mark `diameter` metres across on `surface` (nullptr: fixed in the world).
    static void LeaveScorch(Engine::Node* surface, Engine::Vector3 point, Engine::Vector3 normal,
                            float diameter, float lifetime);

    /// The flat mark of each look (1 m across, facing +y, in its vertex colours); nullptr for
    /// surfaces without a hole. Made once.
    static std::shared_ptr<Engine::Mesh> HoleMesh(Surface surface);
    static std::shared_ptr<Engine::Mesh> ScorchMesh();
};

}  // namespace Harnvik
