#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Matrix4x4.h"
#include "platform/core/Object.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"
#include "platform/core/World.h"
#include "platform/render/Mesh.h"

namespace Engine {

class Node;

/// Small solid pieces (shell casings, chips) thrown out, tumbling and falling under gravity onto
/// a ground height fixed when each is thrown, bouncing and coming to rest there: drawn and
/// nothing else. No physics bodies and no nodes, so neither the simulation nor the world's state
/// sees them, and their tumble comes from the caller, not from any random stream. One ring,
/// bounded by the quality (none at low): a piece beyond the bound takes the oldest one's place.
class MeshParticles : public EngineService {
public:
    struct Piece {
        std::shared_ptr<Mesh> mesh;
        Color color = Color::White();
        Vector3 scale = Vector3::One();  // of the mesh
        Vector3 position;
        Vector3 velocity;
        Quaternion rotation;
        Vector3 spinAxis = Vector3::Right();
        float spin = 0.0f;     // degrees per second about spinAxis
        float groundY = 0.0f;  // where it lands: its centre comes to rest `restHeight` above it
        float restHeight = 0.0f;
        float lifetime = 5.0f;  // seconds from the throw; then it is gone
        float age = 0.0f;
        bool resting = false;
        /// Set: the piece goes with this node (the shooter: a new level takes its casings away).
        Ref<Node> owner;
        bool owned = false;  // set by Throw
    };

    /// Pieces kept at each quality (RenderQuality order: low, medium, high).
    static constexpr int Capacity[3] = {0, 24, 64};
    /// Share of the downward speed a piece keeps when it bounces.
    static constexpr float Bounce = 0.3f;

    MeshParticles();
    /// The service of `world`, added when it has none.
    static MeshParticles& Ensure(World& world);

    /// Throws a piece (its age and resting state start afresh). Nothing without a mesh or when
    /// the bound is 0.
    void Throw(Piece piece);
    /// Moves every piece on by `deltaTime` (the scaled frame time: they hold while paused).
    void Animate(float deltaTime) override;

    void SetCapacity(int capacity);
    /// The bound of the quality (0 low, 1 medium, 2 high; clamped).
    void SetQuality(int quality);
    int GetCapacity() const { return _capacity; }
    const std::vector<Piece>& Pieces() const { return _pieces; }
    /// A piece's placement as drawn.
    static Matrix4x4 ModelOf(const Piece& piece);
    void Clear();

private:
    std::vector<Piece> _pieces;
    std::size_t _next = 0;  // the oldest, once full
    int _capacity = 0;
};

}  // namespace Engine
