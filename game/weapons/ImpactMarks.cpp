/*
 * Builds the meshes for bullet holes and scorch marks in code and hands them to the world's decal
 * pool. A caller has SurfaceOf classify the hit node and passes the result to LeaveBulletHole,
 * which picks the mesh and shrinks it to the face that was hit; LeaveScorch goes straight to the
 * pool. Shapes are modelled one unit across, so the diameter given to the pool is the real size.
 * Hashes stand in for random numbers, which makes outlines and rotations repeatable.
 */
#include "game/weapons/ImpactMarks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/common/Tags.h"
#include "platform/core/Mathf.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/DecalPool.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace Harnvik {

using Engine::Color;
using Engine::Vector3;

namespace {

/// A fan of rings around the centre: ring k at radius radii[k] (times the jag of its spoke on
/// the outer ring), in colour colours[k]. Faces +y.
class FanBuilder {
public:
    explicit FanBuilder(int spokes) : _spokes(spokes), _mesh(std::make_shared<Engine::Mesh>()) {}

    std::uint32_t Vertex(float x, float z, Color c) {
        _mesh->vertices.push_back({x, 0.0f, z});
        _mesh->normals.push_back(Vector3::Up());
        // Shifts the model range of -0.5 to 0.5 onto texture coordinates 0 to 1, which holds as
        // long as no vertex lies further than 0.5 from the centre.
        _mesh->uv.push_back({x + 0.5f, z + 0.5f});
        _mesh->colors.push_back(c);
        return static_cast<std::uint32_t>(_mesh->vertices.size() - 1);
    }
    /// One triangle, wound to face +y.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& v = _mesh->vertices;
        // A negative y means the triangle faces down. With a at the origin, b = (1,0,0) and c =
        // (0,0,1), y is -1, so b and c change places. Callers can therefore pass corners in either
        // order.
        if (Vector3::Cross(v[b] - v[a], v[c] - v[a]).y < 0.0f) std::swap(b, c);
        _mesh->indices.insert(_mesh->indices.end(), {a, b, c});
    }
    /// Rings from the centre out; `jag(s)` scales the outermost ring's radius on spoke s.
    template <class Jag>
    void Rings(const std::vector<float>& radii, const std::vector<Color>& colours, Jag&& jag) {
        // The centre is a single vertex in the first colour, so radii[0] is only a placeholder.
        // Both lists must be non-empty, and `colours` needs an entry for each radius.
        const std::uint32_t centre = Vertex(0.0f, 0.0f, colours.front());
        std::vector<std::uint32_t> previous;
        for (std::size_t k = 1; k < radii.size(); ++k) {
            std::vector<std::uint32_t> ring;
            for (int s = 0; s < _spokes; ++s) {
                const float angle =
                    2.0f * Engine::Mathf::PI * static_cast<float>(s) / static_cast<float>(_spokes);
                // Only the last ring is made ragged; the inner ones stay regular polygons.
                const float r = radii[k] * (k + 1 == radii.size() ? jag(s) : 1.0f);
                ring.push_back(Vertex(r * std::cos(angle), r * std::sin(angle), colours[k]));
            }
            for (int s = 0; s < _spokes; ++s) {
                // The modulo joins the last spoke to the first and closes the ring.
                const auto n = static_cast<std::size_t>((s + 1) % _spokes);
                const auto i = static_cast<std::size_t>(s);
                // The innermost ring forms a fan around the centre, and each later ring a band of
                // two triangles per spoke. With 14 spokes and four rings that makes 14 + 3 * 28 =
                // 98 triangles.
                if (previous.empty()) {
                    Triangle(centre, ring[i], ring[n]);
                } else {
                    Triangle(previous[i], ring[i], ring[n]);
                    Triangle(previous[i], ring[n], previous[n]);
                }
            }
            previous = std::move(ring);
        }
    }
    std::shared_ptr<Engine::Mesh> Done() { return _mesh; }

private:
    int _spokes;
    std::shared_ptr<Engine::Mesh> _mesh;
};

/// A fixed, uneven outline: 1 - depth .. 1 by spoke.
float Jag(int spoke, float depth, unsigned salt) {
    // An integer hash of spoke and salt; unsigned overflow wraps by definition, so the result is
    // the same on each run. The salt gives each shape its own outline.
    unsigned h = static_cast<unsigned>(spoke) * 2654435761u ^ salt * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low ten bits give 0 to 1023, scaled to 0 to 1. With depth 0.35 the factor therefore lies
    // between 0.65 and 1.
    return 1.0f - depth * static_cast<float>(h & 1023u) / 1023.0f;
}

std::shared_ptr<Engine::Mesh> MakeConcreteHole() {
    // A dark hole whose wall catches a little light, in a ring of freshly chipped, lighter stone.
    FanBuilder b(14);
    // The jag can pull the outer ring in to 0.5 * 0.65 = 0.325, which still lies outside the 0.25
    // ring before it.
    b.Rings({0.0f, 0.12f, 0.2f, 0.25f, 0.5f},
            {Color{0.03f, 0.028f, 0.026f, 1}, Color{0.07f, 0.065f, 0.06f, 1}, Color{0.22f, 0.21f, 0.2f, 1},
             Color{0.78f, 0.76f, 0.72f, 1}, Color{0.62f, 0.6f, 0.57f, 1}},
            [](int s) { return Jag(s, 0.35f, 7u); });
    return b.Done();
}

std::shared_ptr<Engine::Mesh> MakeMetalDent() {
    // A small dark puncture in a bright ring of bare, dented steel.
    FanBuilder b(16);
    b.Rings({0.0f, 0.1f, 0.16f, 0.42f, 0.5f},
            {Color{0.12f, 0.12f, 0.13f, 1}, Color{0.16f, 0.16f, 0.17f, 1}, Color{0.95f, 0.95f, 0.92f, 1},
             Color{0.78f, 0.78f, 0.76f, 1}, Color{0.55f, 0.55f, 0.55f, 1}},
            [](int s) { return Jag(s, 0.08f, 3u); });
    return b.Done();
}

std::shared_ptr<Engine::Mesh> MakeWoodSplinters() {
    // A dark hole with pale splinters torn out around it, longer along the grain.
    FanBuilder b(10);
    b.Rings({0.0f, 0.12f, 0.17f},
            {Color{0.05f, 0.035f, 0.02f, 1}, Color{0.1f, 0.07f, 0.04f, 1}, Color{0.55f, 0.43f, 0.28f, 1}},
            [](int) { return 1.0f; });
    constexpr int Splinters = 7;
    for (int s = 0; s < Splinters; ++s) {
        // Each splinter sits in its own seventh of the circle, about 0.9 rad, moved on by up to
        // half of that. Neighbours are thus at least 0.45 rad apart, more than the 0.32 rad a base
        // is wide, so they do not overlap.
        const float angle = 2.0f * Engine::Mathf::PI * (static_cast<float>(s) + 0.5f * Jag(s, 1.0f, 11u)) /
                            static_cast<float>(Splinters);
        const float grain = 0.6f + 0.4f * std::fabs(std::cos(angle));  // along x: longer
        // The shortest splinter reaches 0.5 * 0.6 * 0.7 = 0.21, still beyond the base at 0.18, and
        // the longest stops at 0.5, the rim of the mark.
        const float length = 0.5f * grain * Jag(s, 0.3f, 5u);
        const float half = 0.16f;
        const Color pale{0.86f, 0.74f, 0.54f, 1};
        const Color tip{0.74f, 0.6f, 0.4f, 1};
        // The base lies just outside the ring so no two triangles of the mark overlap.
        const float base = 0.18f;
        const auto a = b.Vertex(base * std::cos(angle - half), base * std::sin(angle - half), pale);
        const auto c = b.Vertex(base * std::cos(angle + half), base * std::sin(angle + half), pale);
        const auto t = b.Vertex(length * std::cos(angle), length * std::sin(angle), tip);
        b.Triangle(a, t, c);
    }
    return b.Done();
}

std::shared_ptr<Engine::Mesh> MakeScorch() {
    // Soot black at the heart, burnt brown at a ragged edge.
    FanBuilder b(28);
    b.Rings({0.0f, 0.22f, 0.38f, 0.5f},
            {Color{0.02f, 0.02f, 0.02f, 1}, Color{0.035f, 0.032f, 0.03f, 1}, Color{0.07f, 0.06f, 0.05f, 1},
             Color{0.17f, 0.14f, 0.11f, 1}},
            [](int s) { return Jag(s, 0.3f, 17u); });
    return b.Done();
}

// The search is case-sensitive and matches anywhere in the path, folder names included.
bool Has(const std::string& path, const char* word) { return path.find(word) != std::string::npos; }

/// Turn about the normal from the hit point: the same shot gives the same mark.
float SpinOf(Vector3 p) {
    const float h = std::sin(p.x * 12.9898f + p.y * 78.233f + p.z * 37.719f) * 43758.5453f;
    // Taking the floor away leaves a fraction from 0 up to 1 for negative values too: -0.25
    // becomes 0.75, which is 270 degrees.
    return (h - std::floor(h)) * 360.0f;
}

}  // namespace

ImpactMarks::Surface ImpactMarks::SurfaceOf(const Engine::Node& node) {
    const std::string& tag = node.Tag();
    // Tested before any texture, so what a body or the player wears cannot turn it into wood or
    // metal.
    if (tag == Tags::EnemyDamagable || tag == Tags::Player) return Surface::Flesh;
    const Engine::MeshRenderer* renderer = node.GetComponent<Engine::MeshRenderer>();
    if (!renderer) renderer = node.GetComponentInChildren<Engine::MeshRenderer>();
    // The main texture outranks the tag: an object tagged as concrete but textured with wood
    // counts as wood. The order of the words matters too, as a path with both "wood" and "metal"
    // gives wood. A path with none of them falls through to the tags.
    if (renderer && renderer->MainTexture()) {
        const std::string& path = renderer->MainTexture()->Path();
        if (Has(path, "wood") || Has(path, "bark")) return Surface::Wood;
        if (Has(path, "metal")) return Surface::Metal;
        if (Has(path, "sandbag")) return Surface::Ground;
        if (Has(path, "leaves")) return Surface::None;
    }
    if (tag == Tags::Metal) return Surface::Metal;
    if (tag == Tags::Concrete) return Surface::Concrete;
    if (tag == Tags::Ground) return Surface::Ground;
    return Surface::None;
}

float ImpactMarks::FitOnFace(const Engine::RaycastHit& hit, float diameter) {
    // Only boxes have edges that can be worked out here; any other collider, or none, keeps the
    // full diameter.
    const auto* box = dynamic_cast<const Engine::BoxCollider*>(hit.collider);
    if (!box || !box->NodePtr()) return diameter;
    const Engine::Node& node = box->GetNode();
    const Vector3 local = node.InverseTransformPoint(hit.point) - box->center;
    const Vector3 normal = node.InverseTransformDirection(hit.normal);
    const Vector3 scale = node.LossyScale();
    const std::array<float, 3> at{local.x, local.y, local.z};
    const std::array<float, 3> n{std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)};
    const std::array<float, 3> half{box->size.x * 0.5f, box->size.y * 0.5f, box->size.z * 0.5f};
    const std::array<float, 3> stretch{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    // The axis on which the local normal is largest is the one the hit face looks along. The other
    // two axes span the face, so only they limit the mark.
    const auto face = static_cast<std::size_t>(std::max_element(n.begin(), n.end()) - n.begin());
    float room = std::numeric_limits<float>::max();
    for (std::size_t a = 0; a < 3; ++a)
        if (a != face) room = std::min(room, (half[a] - std::fabs(at[a])) * stretch[a]);
    // For a diameter of 0.1, room of 0.02 is under the limit of 0.025 and gives 0, meaning no
    // mark. Room of 0.03 shrinks the mark to 0.06, and from 0.05 on it keeps its full size.
    if (room < diameter * 0.25f) return 0.0f;
    return std::min(diameter, 2.0f * room);
}

void ImpactMarks::LeaveBulletHole(const Engine::RaycastHit& hit, Surface surface, float diameter,
                                  float lifetime) {
    const std::shared_ptr<Engine::Mesh> mesh = HoleMesh(surface);
    Engine::World* world = Engine::World::CurrentOrNull();
    // Surfaces without a hole mesh end here, before the face is measured or the pool is created.
    if (!mesh || !world || diameter <= 0.0f) return;
    const float fitted = FitOnFace(hit, diameter);
    if (fitted <= 0.0f) return;
    Engine::DecalPool::Ensure(*world).Add(Engine::DecalPool::Size::Small, mesh, Color::White(), hit.GetNode(),
                                          hit.point, hit.normal, SpinOf(hit.point), fitted, lifetime);
}

void ImpactMarks::LeaveScorch(Engine::Node* surface, Vector3 point, Vector3 normal, float diameter,
                              float lifetime) {
    Engine::World* world = Engine::World::CurrentOrNull();
    if (!world || diameter <= 0.0f) return;
    // Unlike a bullet hole, the scorch is not fitted to the face, so it keeps its diameter even
    // near an edge.
    Engine::DecalPool::Ensure(*world).Add(Engine::DecalPool::Size::Large, ScorchMesh(), Color::White(),
                                          surface, point, normal, SpinOf(point), diameter, lifetime);
}

std::shared_ptr<Engine::Mesh> ImpactMarks::HoleMesh(Surface surface) {
    // All three meshes are built on the first call, whichever surface it asks for, and then shared
    // by every mark. Changing a returned mesh would change them all.
    static const std::shared_ptr<Engine::Mesh> concrete = MakeConcreteHole();
    static const std::shared_ptr<Engine::Mesh> metal = MakeMetalDent();
    static const std::shared_ptr<Engine::Mesh> wood = MakeWoodSplinters();
    switch (surface) {
        case Surface::Concrete:
            return concrete;
        case Surface::Metal:
            return metal;
        case Surface::Wood:
            return wood;
        // Covers Flesh, Ground and None; LeaveBulletHole takes the null as "leave no mark".
        default:
            return nullptr;
    }
}

std::shared_ptr<Engine::Mesh> ImpactMarks::ScorchMesh() {
    static const std::shared_ptr<Engine::Mesh> scorch = MakeScorch();
    return scorch;
}

}  // namespace Harnvik
