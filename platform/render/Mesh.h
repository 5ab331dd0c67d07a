#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Vector.h"

namespace Engine {

/// Triangle mesh data in the engine's coordinates (left-handed, y up, z forward; triangles wound
/// clockwise seen from the front). Rendering and triangle-mesh colliders share it.
class Mesh : public Asset {
public:
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;  // optional, one per vertex
    /// Optional, one per vertex: the bone (an index into the drawing renderer's `bones`) whose
    /// placement the vertex follows; the vertex is then given in that bone's space.
    std::vector<std::uint16_t> bones;
    std::vector<std::uint32_t> indices;
    /// A coarser mesh of the same shape (and bones), drawn into the shadow map, where a texel is
    /// a hand's width and the detail cannot show; MeshRenderer::lodMesh wins over it. The round
    /// primitives content names ("primitive:sphere", capsule, cylinder) have one.
    std::shared_ptr<Mesh> coarse;

    /// Bumped after the arrays change; the renderer re-uploads when it differs.
    std::uint64_t version = 1;
    void MarkChanged() { ++version; }
    Vector3 BoundsMin() const;
    Vector3 BoundsMax() const;
    /// Fills `normals` from the triangles.
    void RecalculateNormals();
    /// Adds `part`'s triangles placed by `placement` (a rotation, scale and offset; normals turn
    /// with it, unnormalised like a scaled renderer's), each vertex's colour times `color`; with `bone` >= 0
    /// its vertices are bound to that bone. Parts without normals get them from their triangles first.
    void Append(const Mesh& part, const Matrix4x4& placement, Color color = Color::White(), int bone = -1);

    // Generated primitives, centred on the origin.
    static std::shared_ptr<Mesh> Cube(Vector3 size = Vector3::One());
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16, int rings = 12);
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 16);
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 16);
    static std::shared_ptr<Mesh> Plane(float width = 10.0f, float depth = 10.0f, int cells = 1);
    static std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f);
};

}  // namespace Engine
