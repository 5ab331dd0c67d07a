/*
 * Builds a walkable mesh from the scene's static colliders and answers nearest-point and path
 * queries on it. Bake collects world-space triangles, hashes them with the settings, and loads a
 * cached mesh under that key or runs Recast and stores the result. Both routes end in Load, which
 * hands the bytes to Detour and sets up the query object. Mesh and query live together in the
 * service's Impl, so a new bake replaces the old mesh for all users. Until a load succeeds,
 * SamplePosition and CalculatePath return false.
 */
#include "platform/navigation/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavigationInternal.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"
#include "platform/render/TerrainData.h"
#include "platform/store/DataFolder.h"
#include "platform/store/FileIO.h"

namespace Engine {

namespace {

constexpr std::uint32_t kCacheVersion = NavMeshCache::kVersion;

// Recast's messages go to our log; only errors are kept.
class BakeContext : public rcContext {
public:
    // Passing true turns logging on; with it off, rcContext never calls doLog.
    BakeContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR)
            Log::Error("NavigationService: Recast: " + std::string(msg, static_cast<std::size_t>(len)));
    }
};

// Triangle soup in the layout Recast reads: three floats per vertex and three vertex indices per
// triangle. Add returns the new vertex's index, so the first one gives 3 / 3 - 1 = 0.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;

    int Add(Vector3 v) {
        verts.push_back(v.x);
        verts.push_back(v.y);
        verts.push_back(v.z);
        return static_cast<int>(verts.size() / 3 - 1);
    }
    void Tri(int a, int b, int c) {
        tris.push_back(a);
        tris.push_back(b);
        tris.push_back(c);
    }
};

// A box in node space (centre, size) as 12 triangles whose cross products face outward.
void AddBox(Geometry& g, const Node& node, Vector3 centre, Vector3 size) {
    const Vector3 h = size * 0.5f;
    int v[8];
    // The bits of i choose the corner: 1 for +x, 2 for +y, 4 for +z. Corner 5 is therefore (+x,
    // -y, +z), and the face 2, 6, 7, 3 is the top.
    for (int i = 0; i < 8; ++i) {
        const Vector3 local{centre.x + ((i & 1) ? h.x : -h.x), centre.y + ((i & 2) ? h.y : -h.y),
                            centre.z + ((i & 4) ? h.z : -h.z)};
        v[i] = g.Add(node.TransformPoint(local));
    }
    // Faces as corner quads (a, b, c, d) wound so (b - a) x (c - a) points out of the box.
    const int faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {1, 3, 7, 5},
                             {0, 4, 6, 2}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    const Vector3 s = node.LossyScale();
    // An odd number of negative scale axes turns the winding inside out, so the last two corners
    // of each triangle are swapped back. Recast judges slope from the normal, and a floor facing
    // down would not count as walkable.
    const bool mirrored = s.x * s.y * s.z < 0.0f;
    for (const auto& f : faces) {
        if (mirrored) {
            g.Tri(v[f[0]], v[f[2]], v[f[1]]);
            g.Tri(v[f[0]], v[f[3]], v[f[2]]);
        } else {
            g.Tri(v[f[0]], v[f[1]], v[f[2]]);
            g.Tri(v[f[0]], v[f[2]], v[f[3]]);
        }
    }
}

// Folds more bytes into the running hash h, so the result depends on the order of the calls.
std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t size) {
    return NavMeshCache::Fnv1a(std::span(static_cast<const std::uint8_t*>(data), size), h);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

NavigationService::Impl::~Impl() { Drop(); }

// Frees the query before the mesh it points into. Agents are marked as not placed, because their
// place was on the mesh that is going away. Calling it with nothing loaded is harmless.
void NavigationService::Impl::Drop() {
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    for (auto& [seq, state] : states) state.placed = false;
}

// Replaces the current mesh. The old one is dropped first, so a failed load leaves no mesh at all,
// not the previous one.
bool NavigationService::Impl::Load(const unsigned char* data, int size) {
    Drop();
    // DT_TILE_FREE_DATA lets Detour free the tile data with dtFree, so it needs its own block from
    // dtAlloc; the caller keeps its buffer.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<std::size_t>(size), DT_ALLOC_PERM));
    if (!copy) return false;
    std::memcpy(copy, data, static_cast<std::size_t>(size));
    mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(copy, size, DT_TILE_FREE_DATA))) {
        if (mesh)
            dtFreeNavMesh(mesh);
        else
            dtFree(copy);
        mesh = nullptr;
        return false;
    }
    query = dtAllocNavMeshQuery();
    // 4096 caps the nodes one search may use. A search that runs out yields the best route so far,
    // which Plan reports as partial.
    if (!query || dtStatusFailed(query->init(mesh, 4096))) {
        Drop();
        return false;
    }
    return true;
}

// Searches a box around p whose half sizes are extents and returns 0 when it holds no polygon that
// passes the filter. onMesh is written only on success.
dtPolyRef NavigationService::Impl::Nearest(Vector3 p, Vector3 extents, Vector3& onMesh) const {
    if (!query) return 0;
    dtPolyRef ref = 0;
    float nearest[3] = {p.x, p.y, p.z};
    const float centre[3] = {p.x, p.y, p.z};
    const float ext[3] = {extents.x, extents.y, extents.z};
    // Detour reports success even when the box is empty, so the reference has to be tested too.
    if (dtStatusFailed(query->findNearestPoly(centre, ext, &filter, &ref, nearest)) || !ref) return 0;
    onMesh = {nearest[0], nearest[1], nearest[2]};
    return ref;
}

bool NavigationService::Impl::Plan(Vector3 from, Vector3 to, NavMeshPath& out) const {
    out.ClearCorners();
    if (!query) return false;
    Vector3 start, end;
    // Both ends may lie off the mesh by up to 2 units sideways and 4 up or down; the path then
    // starts at the snapped point, not at from.
    const dtPolyRef startRef = Nearest(from, {2.0f, 4.0f, 2.0f}, start);
    const dtPolyRef endRef = Nearest(to, {2.0f, 4.0f, 2.0f}, end);
    if (!startRef || !endRef) return false;
    std::vector<dtPolyRef> polys(kMaxPath);
    int count = 0;
    const float s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
    const dtStatus status = query->findPath(startRef, endRef, s, e, &filter, polys.data(), &count, kMaxPath);
    if (dtStatusFailed(status) || count == 0) return false;
    float target[3] = {e[0], e[1], e[2]};
    // If the goal cannot be reached, findPath still succeeds and ends at the polygon it got
    // closest with. A last polygon other than endRef is the sign of that.
    const bool partial = polys[static_cast<std::size_t>(count - 1)] != endRef;
    // The end of the straight path must lie in the polygon corridor, so the goal is moved to the
    // nearest point of the last polygon reached.
    if (partial) query->closestPointOnPoly(polys[static_cast<std::size_t>(count - 1)], e, target, nullptr);
    std::vector<float> corners(kMaxCorners * 3);
    int ncorners = 0;
    // Pulls the polygon corridor tight into corner points, the start included. At most kMaxCorners
    // come back, so a very winding path is cut short.
    query->findStraightPath(s, target, polys.data(), count, corners.data(), nullptr, nullptr, &ncorners,
                            kMaxCorners);
    for (std::size_t i = 0; i < static_cast<std::size_t>(ncorners); ++i)
        out.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    out.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

// ---------------------------------------------------------------------------------------------

float NavMeshPath::Length() const {
    // Adds up the straight legs: corners (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7. A path with
    // fewer than two corners has length 0.
    float sum = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) sum += Vector3::Distance(corners[i - 1], corners[i]);
    return sum;
}

void NavMeshBuildSettings::Reflect(TypeBuilder<NavMeshBuildSettings>& t) {
    // Ranges: a tiny cell on a large world is a bake that never ends.
    t.Field("agentRadius", &NavMeshBuildSettings::agentRadius)
        .Range(0.0, 10.0)
        .Field("agentHeight", &NavMeshBuildSettings::agentHeight)
        .Range(0.1, 20.0)
        .Field("agentClimb", &NavMeshBuildSettings::agentClimb)
        .Range(0.0, 10.0)
        .Field("agentSlope", &NavMeshBuildSettings::agentSlope)
        .Range(0.0, 89.0)
        .Field("cellSize", &NavMeshBuildSettings::cellSize)
        .Range(0.05, 10.0)
        .Field("cellHeight", &NavMeshBuildSettings::cellHeight)
        .Range(0.05, 10.0)
        .Field("minRegionArea", &NavMeshBuildSettings::minRegionArea)
        .Range(0.0, 100000.0)
        .Field("layerMask", &NavMeshBuildSettings::layerMask);
}

bool NavMesh::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
    (void)areaMask;
    hit = NavMeshHit{};
    NavigationService* nav = NavigationService::Get();
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // distances.
    if (!nav || !nav->IsBaked() || !(maxDistance > 0.0f)) return false;
    Vector3 onMesh;
    // An infinite distance cannot serve as a box size, so it becomes a box reaching 10000 units
    // each way.
    const float d = std::isfinite(maxDistance) ? maxDistance : 1e4f;
    if (!nav->Backend().Nearest(source, {d, d, d}, onMesh)) return false;
    const float distance = Vector3::Distance(source, onMesh);
    // The search box reaches further at its corners than maxDistance. With a limit of 1, a point
    // 0.9 away on both x and z is in the box but about 1.27 away, so it is refused.
    if (distance > maxDistance) return false;
    hit.position = onMesh;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
    (void)areaMask;
    // Cleared here too, because without a service Plan never runs and the caller would keep the
    // old corners.
    path.ClearCorners();
    NavigationService* nav = NavigationService::Get();
    return nav && nav->Backend().Plan(source, target, path);
}

// ---------------------------------------------------------------------------------------------
// The service

NavigationService::NavigationService() : _impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
NavigationService::~NavigationService() = default;

NavigationService* NavigationService::Get() {
    World* w = World::CurrentOrNull();
    return w ? w->GetService<NavigationService>() : nullptr;
}

NavigationService& NavigationService::Ensure(World& world) {
    return world.EnsureService<NavigationService>();
}

// Load keeps a mesh only if its query was set up as well, so a baked service can always be
// queried.
bool NavigationService::IsBaked() const { return _impl->mesh != nullptr; }
bool NavigationService::LastBakeFromCache() const { return _impl->fromCache; }
void NavigationService::Clear() { _impl->Drop(); }

void NavigationService::SetCacheFolder(std::string folder) {
    _impl->cacheFolder = std::move(folder);
    _impl->cacheFolderSet = true;
}

// The default folder is worked out on first use. The separate flag lets an empty folder set by the
// caller stay empty, which turns the cache off in Bake.
const std::string& NavigationService::CacheFolder() const {
    if (!_impl->cacheFolderSet) {
        _impl->cacheFolder = DataFolder::Path() + "/navmesh-cache";
        _impl->cacheFolderSet = true;
    }
    return _impl->cacheFolder;
}

int NavigationService::PolygonCount() const {
    if (!_impl->mesh) return 0;
    int count = 0;
    // The const pointer picks Detour's public getTile; the non-const overload is private. Unused
    // tile slots have no header and are skipped.
    const dtNavMesh* m = _impl->mesh;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* tile = m->getTile(i);
        if (tile && tile->header) count += tile->header->polyCount;
    }
    return count;
}

// Returns true once a mesh is loaded, from the cache or freshly built. Without a world the old
// mesh stays; the failures after that point drop it, so no stale mesh outlives a failed bake.
bool NavigationService::Bake(const NavMeshBuildSettings& s) {
    Impl& impl = *_impl;
    impl.fromCache = false;
    World* world = World::CurrentOrNull();
    if (!world) return false;

    // The scene's static, solid colliders in scene order.
    Geometry g;
    for (Collider* c : world->FindComponents<Collider>()) {
        if (!c->IsActiveAndEnabled() || c->isTrigger || dynamic_cast<CharacterController*>(c)) continue;
        // A collider with a rigidbody may move, and a baked mesh could not follow it.
        if (c->AttachedRigidbody()) continue;
        const Node& n = c->GetNode();
        // Things that walk (agents, movers and their subtrees) are not level geometry.
        bool walker = false;
        for (const Node* p = &n; p && !walker; p = p->Parent())
            walker = p->GetComponent<NavMeshAgent>() || p->GetComponent<CharacterController>();
        if (walker) continue;
        // Layer 3 tests bit 8 of the mask. The & 31 keeps the shift within the 32 bits, where a
        // larger one would be undefined.
        if ((static_cast<unsigned>(s.layerMask) & (1u << (static_cast<unsigned>(n.Layer()) & 31u))) == 0)
            continue;
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            AddBox(g, n, box->center, box->size);
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
            // A sphere is baked as the cube around it, so a radius of 0.5 blocks a 1 x 1 x 1 box,
            // corners included.
            AddBox(g, n, sphere->center, Vector3::One() * (sphere->radius * 2.0f));
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
            Vector3 size = Vector3::One() * (cap->radius * 2.0f);
            // A capsule is never shorter than its own diameter: radius 0.5 with height 0.2 gives a
            // box 1 long. Directions 0 and 2 lay it along x and z, others along y.
            const float h = std::max(cap->height, cap->radius * 2.0f);
            if (cap->direction == 0)
                size.x = h;
            else if (cap->direction == 2)
                size.z = h;
            else
                size.y = h;
            AddBox(g, n, cap->center, size);
        } else if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
            const auto& mesh = mc->sharedMesh;
            if (!mesh) continue;  // renderer meshes: the physics side reports them
            // Mesh indices count from the mesh's own first vertex, so base shifts them to where
            // its vertices begin in the shared list.
            const int base = static_cast<int>(g.verts.size() / 3);
            for (const Vector3& v : mesh->vertices) g.Add(n.TransformPoint(v));
            const Vector3 sc = n.LossyScale();
            const bool mirrored = sc.x * sc.y * sc.z < 0.0f;
            // The i + 2 test leaves out an incomplete triple at the end, and triangles with an
            // index past the vertices are skipped.
            for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
                const auto a = mesh->indices[i], b = mesh->indices[i + 1], cc = mesh->indices[i + 2];
                if (a >= mesh->vertices.size() || b >= mesh->vertices.size() || cc >= mesh->vertices.size())
                    continue;
                if (mirrored)
                    g.Tri(base + static_cast<int>(a), base + static_cast<int>(cc),
                          base + static_cast<int>(b));
                else
                    g.Tri(base + static_cast<int>(a), base + static_cast<int>(b),
                          base + static_cast<int>(cc));
            }
        } else if (auto* tc = dynamic_cast<TerrainCollider*>(c)) {
            const auto& td = tc->terrainData;
            // At least two samples per side are needed, as the spacing below divides by res - 1.
            if (!td || td->heightResolution < 2 ||
                td->heights.size() < static_cast<std::size_t>(td->heightResolution) * td->heightResolution)
                continue;
            const int res = td->heightResolution;
            // Only the node's position is used; its rotation and scale do not affect the terrain.
            const Vector3 origin = n.Position();
            const int base = static_cast<int>(g.verts.size() / 3);
            for (int z = 0; z < res; ++z)
                for (int x = 0; x < res; ++x)
                    g.Add(origin +
                          Vector3{td->size.x * static_cast<float>(x) / static_cast<float>(res - 1),
                                  td->heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(res) +
                                              static_cast<std::size_t>(x)] *
                                      td->size.y,
                                  td->size.z * static_cast<float>(z) / static_cast<float>(res - 1)});
            for (int z = 0; z + 1 < res; ++z)
                for (int x = 0; x + 1 < res; ++x) {
                    // The four corners of one grid cell, rows being res apart. With res 3 and base
                    // 0, the cell x = 1, z = 1 has corners 4, 5, 7 and 8.
                    const int i0 = base + z * res + x, i1 = i0 + 1, i2 = i0 + res, i3 = i2 + 1;
                    // (0,0) -> (0,1) -> (1,0) faces +y, as do the others.
                    g.Tri(i0, i2, i1);
                    g.Tri(i1, i2, i3);
                }
        }
    }
    // Checked before the cache, since there is nothing to hash or build.
    if (g.tris.empty()) {
        Log::Error("NavigationService: the scene has no static colliders to bake a navigation mesh from.");
        impl.Drop();
        return false;
    }

    // The cache key: the input geometry and the settings.
    std::uint64_t hash = 1469598103934665603ull;
    // layerMask is left out on purpose of the key: it acts only through the geometry collected,
    // which is hashed below. Seven floats also leave no padding bytes to upset the hash.
    const float settingsBlock[7] = {s.agentRadius,
                                    s.agentHeight,
                                    s.agentClimb,
                                    s.agentSlope,
                                    s.cellSize,
                                    s.cellHeight,
                                    static_cast<float>(s.minRegionArea)};
    hash = Fnv(hash, settingsBlock, sizeof(settingsBlock));
    // A new cache version changes the key, so files written under the old one are no longer looked
    // up.
    hash = Fnv(hash, &kCacheVersion, sizeof(kCacheVersion));
    hash = Fnv(hash, g.verts.data(), g.verts.size() * sizeof(float));
    hash = Fnv(hash, g.tris.data(), g.tris.size() * sizeof(int));
    char name[32];
    // 16 hex digits, 8 characters of ending and the terminator take 25 of the 32 bytes.
    std::snprintf(name, sizeof(name), "%016llx.navmesh", static_cast<unsigned long long>(hash));
    const std::string folder = CacheFolder();
    const std::string cachePath = folder.empty() ? std::string() : folder + "/" + name;
    if (!folder.empty() && !impl.cacheSwept) {
        impl.cacheSwept = true;
        File::RemoveStaleTemporaries(folder);
    }

    if (!cachePath.empty() && File::Exists(cachePath)) {
        // Read sets a damaged file aside with its one error line, so the next launch bakes too.
        const auto payload = NavMeshCache::Read(cachePath, hash);
        if (payload && impl.Load(payload->data(), static_cast<int>(payload->size()))) {
            impl.fromCache = true;
            return true;
        }
        // The file was readable but Detour refused it. Moving it away keeps it from failing again,
        // and the bake carries on below.
        if (payload) {
            Log::Error("NavigationService: cached navigation mesh '" + cachePath +
                       "' is refused by Detour; baking it again.");
            File::SetAside(cachePath);
        }
    }

    // ---- Recast ----
    BakeContext ctx;
    rcConfig cfg{};
    // Settings filled in from code bypass the reflected ranges, and the cell sizes are divisors
    // below, so they are kept above zero.
    cfg.cs = std::max(s.cellSize, 0.01f);
    cfg.ch = std::max(s.cellHeight, 0.01f);
    cfg.walkableSlopeAngle = Mathf::Clamp(s.agentSlope, 0.0f, 89.0f);
    // World units become whole cells, rounded to the cautious side: height and radius up, climb
    // down. With 0.3 high cells, a height of 2 becomes 7 cells and a climb of 0.4 becomes 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Edges are split at 12 world units, given in cells: 24 for a cell size of 0.5.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = std::max(s.minRegionArea, 0);
    cfg.mergeRegionArea = 20;
    // Six is the most vertices per polygon that Detour accepts.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const int nverts = static_cast<int>(g.verts.size() / 3);
    const int ntris = static_cast<int>(g.tris.size() / 3);
    rcCalcBounds(g.verts.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // Logs the stage, drops any earlier mesh and returns false, so each stage can end with return
    // fail(...).
    auto fail = [&](const char* stage) {
        Log::Error(std::string("NavigationService: navigation mesh bake failed at ") + stage + ".");
        impl.Drop();
        return false;
    };
    // The Recast objects are held with their own free functions, so an early return at any stage
    // releases them.
    std::unique_ptr<rcHeightfield, decltype(&rcFreeHeightField)> solid(rcAllocHeightfield(),
                                                                       rcFreeHeightField);
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("the height field");
    // Zero means not walkable, and the next call marks only triangles within the slope limit.
    // Steep ones are still rasterised, so they act as obstacles.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, g.tris.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nverts, g.tris.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb))
        return fail("rasterising");
    // The order matters: this pass makes low obstacles such as kerbs walkable, and the next two
    // then take away ledges and places without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    std::unique_ptr<rcCompactHeightfield, decltype(&rcFreeCompactHeightfield)> chf(
        rcAllocCompactHeightfield(), rcFreeCompactHeightfield);
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("the compact height field");
    // The compact field has what the later stages need, so the large voxel field is freed early.
    solid.reset();
    // Shrinks the walkable area by the agent's radius, so an agent's centre can go right up to a
    // polygon's edge without touching the wall.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding");
    // Region building reads the distance field, so it must come first.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("the distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
    std::unique_ptr<rcContourSet, decltype(&rcFreeContourSet)> cset(rcAllocContourSet(), rcFreeContourSet);
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("contours");
    std::unique_ptr<rcPolyMesh, decltype(&rcFreePolyMesh)> pmesh(rcAllocPolyMesh(), rcFreePolyMesh);
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
    std::unique_ptr<rcPolyMeshDetail, decltype(&rcFreePolyMeshDetail)> dmesh(rcAllocPolyMeshDetail(),
                                                                             rcFreePolyMeshDetail);
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("the detail mesh");
    // Tested here because Detour refuses an empty mesh, and the error would then wrongly point at
    // too many vertices.
    if (pmesh->npolys == 0) {
        Log::Error("NavigationService: nothing in the scene is walkable; no navigation mesh.");
        impl.Drop();
        return false;
    }
    // The query filter rejects polygons whose flags are 0, so without this step searches would
    // find nothing.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? Impl::kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour wants these three in world units, not in the rounded cell counts of cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navSize))
        return fail("the Detour data (too many vertices?)");
    // The bytes serve both Load and the cache file, so they are copied before Detour's buffer goes
    // back through dtFree.
    std::vector<unsigned char> bytes(navData, navData + navSize);
    dtFree(navData);
    if (!impl.Load(bytes.data(), navSize)) return fail("loading the Detour mesh");

    // A failed write costs only time: the mesh is in use already, and the next launch has to bake
    // again.
    if (!cachePath.empty() && !NavMeshCache::Write(cachePath, hash, bytes))
        Log::Info("NavigationService: could not write the navigation mesh cache '" + cachePath + "'.");
    return true;
}

// Looks only at this node's own components, not at its children.
void NavigationService::NodeRemoved(Node& node) {
    for (const auto& comp : node.Components())
        if (auto* agent = dynamic_cast<NavMeshAgent*>(comp.get())) _impl->RemoveAgent(*agent);
}

void NavMeshSurface::Reflect(TypeBuilder<NavMeshSurface>& t) {
    t.Field("settings", &NavMeshSurface::settings);
}

// Bake reports its own failures, so the result is not checked. If several surfaces start, the last
// bake decides, as the service holds one mesh.
void NavMeshSurface::Start() {
    if (World* w = GetNode().GetWorld()) NavigationService::Ensure(*w).Bake(settings);
}

// Later calls do nothing, so callers need not track whether the types are registered.
void RegisterNavigationTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry::Register<NavMeshAgent>("NavMeshAgent");
    Registry::Register<NavMeshSurface>("NavMeshSurface");
}

}  // namespace Engine
