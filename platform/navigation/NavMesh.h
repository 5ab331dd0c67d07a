#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace Engine {

class NavMeshAgent;

/// The result of a navigation-mesh lookup.
struct NavMeshHit {
    Vector3 position;
    float distance = 0.0f;
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

/// A planned path: the corners from start to end (the straight path through the polygons).
class NavMeshPath {
public:
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    /// Sum of the straight legs.
    float Length() const;
};

/// What the bake takes in and how fine it is. Defaults suit a human-sized walker.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    /// Highest ledge an agent steps onto.
    float agentClimb = 0.4f;
    /// Steepest walkable slope, degrees.
    float agentSlope = 45.0f;
    /// Horizontal and vertical voxel sizes, metres.
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    /// Islands smaller than this many cells are dropped.
    int minRegionArea = 8;
    /// Layers whose static colliders count as ground and obstacles.
    int layerMask = Physics::AllLayers;
    static void Reflect(TypeBuilder<NavMeshBuildSettings>& t);
};

/// Queries on the current world's navigation mesh. False/empty while no mesh is baked.
class NavMesh {
public:
    static constexpr int AllAreas = -1;
    /// The nearest point on the mesh within `maxDistance` of `source`.
    static bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask = AllAreas);
    /// Plans a path; true when a path (complete or partial) was found.
    static bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);
};

/// The navigation service of a World: a Detour mesh baked with Recast from the scene's static,
/// non-trigger colliders (on a NavMeshSurface's Start, or when Bake is called; colliders under a
/// rigid body, an agent or a capsule mover are not level geometry), and the agents
/// on it, stepped in the animation phase of each frame. A bake is cached on disk under the hash
/// of its input geometry and settings and read back on the next bake of the same scene content.
class NavigationService : public EngineService {
public:
    NavigationService();
    ~NavigationService() override;

    /// The current world's navigation service, or nullptr.
    static NavigationService* Get();
    /// The service of `world`, added when it has none.
    static NavigationService& Ensure(World& world);

    /// Builds the mesh from the world's static colliders now (or loads it from the cache).
    /// False (one error line) when nothing walkable was found; the old mesh is then dropped.
    bool Bake(const NavMeshBuildSettings& settings = {});
    bool IsBaked() const;
    /// Drops the mesh; agents lose their paths.
    void Clear();
    /// Whether the last Bake was read from the cache.
    bool LastBakeFromCache() const;
    /// Folder of cached bakes; by default "navmesh-cache" in the data folder. Empty disables caching.
    void SetCacheFolder(std::string folder);
    const std::string& CacheFolder() const;
    /// Number of polygons in the mesh (diagnostics and tests).
    int PolygonCount() const;

    void Animate(float deltaTime) override;
    void NodeRemoved(Node& node) override;

    struct Impl;
    Impl& Backend() { return *_impl; }

private:
    std::unique_ptr<Impl> _impl;
};

/// Bakes the scene's navigation mesh before the first frame (put one in a scene's root).
class NavMeshSurface : public Component {
public:
    NavMeshBuildSettings settings;
    static void Reflect(TypeBuilder<NavMeshSurface>& t);

protected:
    void Start() override;
};

/// Registers the navigation components with the type registry. Safe to call more than once.
void RegisterNavigationTypes();

}  // namespace Engine
