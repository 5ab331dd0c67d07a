/*
 * Generates primitive meshes and edits mesh data on the CPU. The primitives push their vertices
 * through Builder, either as a grid sampled from a surface function or corner by corner, and
 * Builder::Triangle settles the winding from the vertex normals; so normals must be right before
 * triangles are made, while corner order hardly matters. Append merges one mesh into another under
 * a placement, and RecalculateNormals rebuilds normals from the indices. Both end by bumping the
 * version, which tells the renderer to upload again.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Mathf.h"

namespace Engine {
namespace {

/// Builds primitives. Every triangle is wound clockwise seen from the side its normal points to
/// (left-handed: cross(b - a, c - a) points out of the front face).
struct Builder {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

    // Pushes to all three arrays together, so the returned index is valid in each of them.
    std::uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        mesh->vertices.push_back(p);
        mesh->normals.push_back(n);
        mesh->uv.push_back(uv);
        return static_cast<std::uint32_t>(mesh->vertices.size() - 1);
    }
    /// One triangle, turned if needed so that it faces along the mean of its vertex normals.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& v = mesh->vertices;
        const auto& n = mesh->normals;
        const Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        // The test is on the squared cross product, so triangles below an area of about 5e-8 are
        // dropped.
        if (face.SqrMagnitude() < 1e-14f) return;  // degenerate (a pole of a sphere)
        // Swapping two corners reverses the winding. For a = (0,0,0), b = (1,0,0), c = (0,0,1) the
        // cross product is (0,-1,0); with three up normals the dot is -3, so b and c trade places
        // and the face points up.
        if (Vector3::Dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
    // Corners go round the perimeter; the two triangles share the a-c diagonal and are each turned
    // on their own.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    /// A grid of (columns + 1) x (rows + 1) vertices from a surface function of (u, v) in [0, 1].
    template <class Fn>
    void Grid(int columns, int rows, Fn&& surface) {
        // Indices are relative to this, so a grid can be added to a mesh that already holds
        // vertices.
        const auto first = static_cast<std::uint32_t>(mesh->vertices.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                // Both ends are sampled, so a surface closed around u gets its seam column twice:
                // the same positions, but with u = 0 on one and u = 1 on the other. Sharing them
                // would run the texture backwards over the last column.
                const float u = static_cast<float>(c) / static_cast<float>(columns);
                const float v = static_cast<float>(r) / static_cast<float>(rows);
                Vector3 p;
                Vector3 n;
                surface(u, v, p, n);
                Vertex(p, n, {u, v});
            }
        const auto stride = static_cast<std::uint32_t>(columns + 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // With 4 columns the stride is 5: the cell at row 1, column 2 starts at first + 7
                // and joins offsets 7, 8, 13 and 12.
                const std::uint32_t i =
                    first + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
                Quad(i, i + 1, i + stride + 1, i + stride);
            }
    }
};

}  // namespace

// Vertices already here keep their indices, and the part's are shifted past them. Colours and
// bones are optional arrays, so they are filled in for the older vertices only once a part needs
// them.
void Mesh::Append(const Mesh& part, const Matrix4x4& placement, Color color, int bone) {
    const Mesh* source = &part;
    Mesh withNormals;
    // A count that differs from the vertices' means there are no usable normals. They are built in
    // a local copy because the part is const.
    if (part.normals.size() != part.vertices.size()) {
        withNormals.vertices = part.vertices;
        withNormals.indices = part.indices;
        withNormals.RecalculateNormals();
        source = &withNormals;
    }
    // Normals turn by the inverse transpose: each column over its squared length (exact for a
    // rotation times a scale along the part's axes).
    Vector3 columns[3];
    for (int c = 0; c < 3; ++c) {
        const Vector3 v{placement.m[static_cast<std::size_t>(c * 4)],
                        placement.m[static_cast<std::size_t>(c * 4 + 1)],
                        placement.m[static_cast<std::size_t>(c * 4 + 2)]};
        // A scale of 2 along x gives the column (2, 0, 0) and so (0.5, 0, 0) here, which tilts
        // normals away from the stretched axis. The floor keeps a column scaled to zero from
        // dividing by zero.
        columns[c] = v / std::max(v.SqrMagnitude(), 1e-12f);
    }
    // Must be taken before the loop below grows the array.
    const auto first = static_cast<std::uint32_t>(vertices.size());
    const bool hadColors = !colors.empty() || color != Color::White() || !part.colors.empty();
    // White multiplies to no change, so older vertices look as before and colour i still belongs
    // to vertex i.
    if (hadColors && colors.size() < vertices.size()) colors.resize(vertices.size(), Color::White());
    // Vertices added earlier without a bone end up bound to bone 0, as the array needs an entry
    // for each.
    if (bone >= 0 && bones.size() < vertices.size()) bones.resize(vertices.size(), 0);
    for (std::size_t i = 0; i < part.vertices.size(); ++i) {
        vertices.push_back(placement.MultiplyPoint3x4(part.vertices[i]));
        const Vector3 n = source->normals[i];
        normals.push_back(columns[0] * n.x + columns[1] * n.y + columns[2] * n.z);
        // Missing uvs become zero, so that one entry is pushed for every vertex.
        uv.push_back(i < part.uv.size() ? part.uv[i] : Vector2{});
        if (hadColors) {
            const Color c = i < part.colors.size() ? part.colors[i] : Color::White();
            colors.push_back({c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a});
        }
        if (bone >= 0) bones.push_back(static_cast<std::uint16_t>(bone));
    }
    for (const std::uint32_t index : part.indices) indices.push_back(first + index);
    MarkChanged();
}

// Scans all vertices on each call, as nothing is cached. An empty mesh gives zero for both
// corners, just like a single point at the origin.
Vector3 Mesh::BoundsMin() const {
    if (vertices.empty()) return {};
    Vector3 out = vertices.front();
    for (const Vector3& v : vertices) out = Vector3::Min(out, v);
    return out;
}

Vector3 Mesh::BoundsMax() const {
    if (vertices.empty()) return {};
    Vector3 out = vertices.front();
    for (const Vector3& v : vertices) out = Vector3::Max(out, v);
    return out;
}

// Replaces any normals already there. Vertices shared by triangles come out smooth; a hard edge
// needs separate vertices for each side, as Cube makes them.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3{});
    // The bound ignores an incomplete triangle at the end: 7 indices give two triangles.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i];
        const std::uint32_t b = indices[i + 1];
        const std::uint32_t c = indices[i + 2];
        // A triangle with an index out of range is skipped whole, before any vertex is read.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Area-weighted: the cross product's length is twice the triangle's area.
        const Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    // A vertex that no triangle uses, or whose faces cancel out, has no direction to normalise and
    // gets up instead.
    for (Vector3& n : normals) n = n.SqrMagnitude() > 0.0f ? n.Normalized() : Vector3::Up();
    MarkChanged();
}

// Each face has four vertices of its own, 24 in all, which gives flat normals and a full 0 to 1 uv
// range per face.
std::shared_ptr<Mesh> Mesh::Cube(Vector3 size) {
    Builder b;
    const Vector3 h = size * 0.5f;
    // Each face: its normal and the directions of u and v as seen from outside.
    struct Face {
        Vector3 n, u, v;
    };
    const Face faces[] = {
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        auto corner = [&](float su, float sv) {
            // A corner of the cube from -1 to 1, scaled by the half size. For size (2, 4, 6) the
            // +z face's corner (1, 1) is (-1, 1, 1), placed at (-1, 2, 3) with uv (1, 1).
            const Vector3 p = f.n + f.u * su + f.v * sv;
            return b.Vertex(Vector3::Scale(p, h), f.n, {(su + 1.0f) * 0.5f, (sv + 1.0f) * 0.5f});
        };
        const auto a = corner(-1, -1);
        const auto c1 = corner(1, -1);
        const auto c2 = corner(1, 1);
        const auto d = corner(-1, 1);
        b.Quad(a, c1, c2, d);
    }
    return b.mesh;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    Builder b;
    // Fewer than 3 segments or 2 rings would enclose no volume, so smaller requests are raised.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    b.Grid(segments, rings, [&](float u, float v, Vector3& p, Vector3& n) {
        const float theta = u * 2.0f * Mathf::PI;  // around y
        // Runs from pi at v = 0 to 0 at v = 1, so v grows from the bottom pole upward.
        const float phi = (1.0f - v) * Mathf::PI;  // from the top
        n = {std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
        p = n * radius;
    });
    return b.mesh;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
    Builder b;
    segments = std::max(3, segments);
    // The height includes both caps: height 2 and radius 0.5 leave 0.5 on either side of the
    // centre. A height below the diameter gives a plain sphere.
    const float halfBody = std::max(0.0f, height * 0.5f - radius);
    const int capRings = std::max(2, segments / 4);
    // One grid from the bottom pole to the top pole: a lower cap, the body, an upper cap.
    const int rows = capRings * 2 + 1;
    b.Grid(segments, rows, [&](float u, float v, Vector3& p, Vector3& n) {
        const float theta = u * 2.0f * Mathf::PI;
        // The surface function only receives v, so the row is recovered from it; rounding matters
        // because the product may fall just short of a whole number.
        const int row = static_cast<int>(std::lround(v * static_cast<float>(rows)));
        float phi;  // from the top, 0..pi
        float centreY;
        // With 16 segments there are 4 cap rings and 9 rows of cells. Rows 0 to 4 take phi from pi
        // to pi/2 around the lower centre, rows 5 to 9 from pi/2 to 0 around the upper one. Rows 4
        // and 5 are both equators, and the strip between them is the body.
        if (row <= capRings) {
            phi = Mathf::PI - Mathf::PI * 0.5f * static_cast<float>(row) / static_cast<float>(capRings);
            centreY = -halfBody;
        } else {
            phi = Mathf::PI * 0.5f *
                  (1.0f - static_cast<float>(row - capRings - 1) / static_cast<float>(capRings));
            centreY = halfBody;
        }
        n = {std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
        p = n * radius + Vector3{0, centreY, 0};
    });
    return b.mesh;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    Builder b;
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    // The wall has horizontal normals; the caps below add their own rim vertices, so the edge
    // stays sharp.
    b.Grid(segments, 1, [&](float u, float v, Vector3& p, Vector3& n) {
        const float theta = u * 2.0f * Mathf::PI;
        n = {std::sin(theta), 0.0f, std::cos(theta)};
        p = n * radius + Vector3{0, v * height - h, 0};
    });
    for (const float side : {1.0f, -1.0f}) {
        const Vector3 n{0, side, 0};
        const auto centre = b.Vertex({0, side * h, 0}, n, {0.5f, 0.5f});
        const auto ringStart = static_cast<std::uint32_t>(b.mesh->vertices.size());
        // The first rim point is repeated at the end, so the last slice can use s + 1 without
        // wrapping.
        for (int s = 0; s <= segments; ++s) {
            const float theta = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * Mathf::PI;
            const float x = std::sin(theta);
            const float z = std::cos(theta);
            b.Vertex({x * radius, side * h, z * radius}, n, {0.5f + x * 0.5f, 0.5f + z * 0.5f});
        }
        // One corner order serves both caps, as Triangle turns each fan to its own normal.
        for (int s = 0; s < segments; ++s)
            b.Triangle(centre, ringStart + static_cast<std::uint32_t>(s),
                       ringStart + static_cast<std::uint32_t>(s) + 1);
    }
    return b.mesh;
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int cells) {
    Builder b;
    cells = std::max(1, cells);
    b.Grid(cells, cells, [&](float u, float v, Vector3& p, Vector3& n) {
        p = {(u - 0.5f) * width, 0.0f, (v - 0.5f) * depth};
        n = Vector3::Up();
    });
    return b.mesh;
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
    Builder b;
    // Faces -z: a camera at the origin looking along +z sees its front.
    b.Grid(1, 1, [&](float u, float v, Vector3& p, Vector3& n) {
        p = {(u - 0.5f) * width, (v - 0.5f) * height, 0.0f};
        // This normal decides which side is the front, since Triangle winds both halves to match
        // it.
        n = Vector3::Back();
    });
    return b.mesh;
}

}  // namespace Engine
