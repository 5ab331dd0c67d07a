#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/physics/Bounds.h"

namespace Engine {

class Mesh;
class Rigidbody;
class TerrainData;
class PhysicsWorld;

/// Base of every shape that takes part in physics. A collider follows its node: with no rigid
/// body on the node or an ancestor it is static (moved only by moving the node); on a rigid body
/// it is part of that body. Disabling the collider or deactivating its node takes it out of the
/// physics world; enabling puts it back. Shape values (centre, size, radius, scale of the node)
/// may change at any time; the change shows from the next physics tick.
class Collider : public Component {
public:
    /// A trigger reports enter/exit to both nodes instead of blocking; casts still hit it unless
    /// told not to.
    bool isTrigger = false;
    /// Coulomb friction and restitution of the surface (combined by multiplication with the other).
    float friction = 0.6f;
    float bounciness = 0.0f;

    /// The rigid body this collider belongs to (on its node or the nearest ancestor), or nullptr.
    Rigidbody* AttachedRigidbody() const;
    /// The world-space box around the collider as the physics world last placed it (empty box
    /// at the node when it is not in the world).
    Bounds GetBounds() const;
    /// Number that orders colliders by creation; overlap results are sorted by it.
    std::uint64_t Sequence() const { return _sequence; }

    template <class T>
    static void ReflectCollider(TypeBuilder<T>& t) {
        t.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
            .Field("friction", static_cast<float T::*>(&Collider::friction))
            .Field("bounciness", static_cast<float T::*>(&Collider::bounciness));
    }

    ~Collider() override;

protected:
    Collider();
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// The physics world's bookkeeping (for the physics sources).
    void* PhysicsRecord() const { return _record; }

private:
    friend class PhysicsWorld;
    std::uint64_t _sequence = 0;
    void* _record = nullptr;  // the physics world's bookkeeping for this collider
};

/// A box of `size` around `center` (node-local, scaled by the node's scale).
class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size = Vector3::One();
    static void Reflect(TypeBuilder<BoxCollider>& t);
};

/// A sphere of `radius` around `center` (radius scaled by the largest axis of the node's scale).
class SphereCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    static void Reflect(TypeBuilder<SphereCollider>& t);
};

/// A capsule of total `height` (end cap to end cap) and `radius` along the node-local axis
/// `direction` (0 = x, 1 = y, 2 = z) around `center`.
class CapsuleCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

/// A triangle mesh: `sharedMesh`, or when that is empty, the mesh that a mesh renderer on the same
/// node shows. Static or kinematic only (a simulated body ignores it with one error line), unless
/// `convex`, which uses the hull of the vertices.
class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
    bool convex = false;
    static void Reflect(TypeBuilder<MeshCollider>& t);
};

/// A height field from `terrainData`, covering size.x by size.z metres from the node's position.
class TerrainCollider : public Collider {
public:
    std::shared_ptr<TerrainData> terrainData;
    static void Reflect(TypeBuilder<TerrainCollider>& t);
};

}  // namespace Engine
