#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/core/Registry.h"
#include "platform/core/Ray.h"
#include "platform/core/Vector.h"

namespace Engine {

class Collider;
class Node;
class Rigidbody;

/// Whether a query reports trigger colliders. UseGlobal follows Physics::QueriesHitTriggers()
/// (true by default: casts hit triggers unless told not to).
enum class QueryTriggers { UseGlobal, Ignore, Collide };

/// One hit of a ray, sphere or line cast.
struct RaycastHit {
    /// Where the cast touched the collider (for a sphere cast: the contact point, not the centre).
    Vector3 point;
    /// Surface normal at the hit, unit length, world space.
    Vector3 normal;
    /// From the cast's origin to the hit along the cast's direction (sphere casts: how far the
    /// sphere's centre travelled).
    float distance = 0.0f;
    /// The collider that was hit; nullptr when nothing was.
    Collider* collider = nullptr;

    /// The node of the collider that was hit, or nullptr.
    Node* GetNode() const;
    /// The rigid body the collider belongs to (on its node or an ancestor), or nullptr.
    Rigidbody* GetRigidbody() const;
};

/// The physics queries and global settings, answered by the current world's PhysicsWorld.
/// Queries run on the main thread at any point of the frame. Static and kinematic colliders are
/// brought to their nodes' placement at every physics tick and at the first query of each frame
/// and tick (call SyncTransforms after moving one mid-phase); simulated bodies are where the last
/// tick left them. With no PhysicsWorld they hit nothing. Layer masks are 32-bit: bit i stands
/// for layer i.
class Physics {
public:
    /// Layer index that DefaultRaycastLayers leaves out ("Ignore Raycast").
    static constexpr int IgnoreRaycastLayer = 2;
    /// Every layer but IgnoreRaycastLayer: the default mask of casts.
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    /// Every layer.
    static constexpr int AllLayers = ~0;

    /// Nearest hit of a ray from `origin` along `direction` (normalised here) within
    /// `maxDistance`. A collider that contains the origin is not hit. False on a miss.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// As above, when only "did it hit" matters.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// Every collider the ray crosses, one hit per collider, nearest first (ties in scene order).
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                              float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// Sweeps a sphere of `radius` from `origin` along `direction`; the nearest collider it would
    /// touch within `maxDistance`. Colliders already overlapping the start sphere are not hit.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggers triggers = QueryTriggers::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// A ray from `start` to `end`: true when something lies between them.
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask = DefaultRaycastLayers,
                         QueryTriggers triggers = QueryTriggers::UseGlobal);
    static bool Linecast(Vector3 start, Vector3 end, int layerMask = DefaultRaycastLayers,
                         QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// Every enabled collider that touches or lies inside the sphere, in scene order (the order in
    /// which the colliders were created), so the result is the same from run to run.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers,
                                                QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// True when any collider touches the sphere.
    static bool CheckSphere(Vector3 center, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// The gravity of every world, (0, -9.81, 0) unless set.
    static Vector3 Gravity();
    static void SetGravity(Vector3 gravity);
    /// Whether UseGlobal queries report triggers (true unless set).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    /// The layer collision matrix (from content/settings/layers.json at start-up): bodies on layers
    /// a and b pass through each other while ignored. Casts are filtered by mask only.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    /// Brings static and kinematic colliders to where their nodes stand now (queries do this once
    /// per frame and per physics tick by themselves; call it after moving colliders mid-phase).
    static void SyncTransforms();
};

/// The 32 named physics layers of the project (content/settings/layers.json).
class LayerMask {
public:
    int value = 0;

    LayerMask() = default;
    LayerMask(int mask) : value(mask) {}
    operator int() const { return value; }

    /// As a designer field a mask is one int in content (bit i = layer i).
    static void DescribeField(FieldInfo& f) { f.kind = FieldKind::Int; }

    /// Index of a named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    /// Name of layer i, or "" when it has none (or i is out of 0..31).
    static std::string LayerToName(int layer);
    /// Mask with the bits of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int GetMask(const std::vector<std::string>& names);

    /// Loads layer names and the collision matrix from a settings file (absolute path or relative
    /// to content/). Broken or missing files log one error line and keep the built-in layers.
    /// Returns false on error. Called once on first use with "settings/layers.json".
    static bool LoadSettings(const std::string& path);
};

}  // namespace Engine
