#pragma once

// Private to platform/physics: the Bullet side of the physics service. Never include this from a
// header that gameplay sees.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace Engine {

class CharacterController;
class Mesh;
class TerrainData;

namespace PhysicsDetail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion{q.x(), q.y(), q.z(), q.w()}; }
inline btTransform MakeTransform(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

/// Global settings shared by every world (layers, matrix, gravity).
struct Settings {
    std::array<std::string, 32> names;
    std::array<std::uint32_t, 32> ignore{};  // bit j of ignore[i]: layers i and j pass through
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    std::uint64_t version = 1;  // bumped when the matrix changes
};
Settings& GlobalSettings();
bool LayersCollide(int a, int b);

/// What a Bullet object stands for; its user pointer points at one of these.
enum ObjectFlags : std::uint32_t {
    Static = 1,
    Kinematic = 2,
    Dynamic = 4,
    Trigger = 8,
    Controller = 16,
    NoCollisions = 32,  // a mover with detectCollisions off
    Empty = 64,         // a body without any solid collider
};

struct BodyRecord;

/// Bullet's tree broadphase, whose ray walks can be told to leave out what lies farther along
/// the ray than `rayReach` metres. The cast keeps its two end points, so everything it does meet
/// is met exactly as by the whole walk (see Physics::Raycast).
class ReachBroadphase : public btDbvtBroadphase {
public:
    float rayReach = 0.0f;  // 0: the whole ray
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override {
        if (rayReach > 0.0f && callback.m_lambda_max > rayReach) callback.m_lambda_max = rayReach;
        btDbvtBroadphase::rayTest(from, to, callback, aabbMin, aabbMax);
    }
};

/// The shape values a collider was last built from; a difference means rebuild.
struct ShapeKey {
    int kind = -1;
    std::array<float, 12> values{};
    const void* asset = nullptr;
    std::uint64_t assetVersion = 0;
    bool operator==(const ShapeKey&) const = default;
};

struct ObjectInfo {
    std::uint32_t flags = 0;
    int layer = 0;
    struct ColliderRecord* collider = nullptr;  // standalone objects
    BodyRecord* body = nullptr;                 // rigid bodies (compound)
};

/// A capsule mover's last still move (it started and ended where it stood): what it read and
/// what it did. While it is asked the same again and every solid object around it (in the same
/// order) is the same object with the same shape and placement, every sweep and contact test of
/// that move would return what they did, so the move's result is reused.
struct MoverMemo {
    struct Seen {
        const btCollisionObject* object;
        std::uint64_t attached;  // its record's attach serial: a new object at the same address differs
        btTransform pose;
    };
    bool valid = false;
    std::array<float, 19> inputs{};  // node position and rotation, motion, the mover's values
    int layer = 0;
    bool detectCollisions = true;
    const btCollisionObject* object = nullptr;
    std::uint64_t matrixVersion = 0;
    std::vector<Seen> seen;
    Vector3 endNode;
    std::uint8_t flags = 0;
};

struct ColliderRecord {
    Collider* collider = nullptr;
    CharacterController* controller = nullptr;
    std::uint64_t sequence = 0;
    PhysicsWorld::Impl* impl = nullptr;

    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> innerShape;  // e.g. the mesh behind a scaled shape
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::vector<float> heights;
    Vector3 shapeOffset;       // local offset of the shape's origin (centre, terrain middle)
    Quaternion shapeRotation;  // local turn of the shape (capsule axis)

    /// The body it belongs to as last found, while the node's hierarchy stamp and the world's
    /// body epoch read as they did then (and no body joined or left the node or above it).
    BodyRecord* desired = nullptr;
    std::uint64_t desiredStamp = 0;
    std::uint64_t desiredEpoch = 0;
    bool desiredValid = false;
    /// The collider's class as a shape kind (-1: none of the known ones), found once.
    int colliderClass = -2;
    /// The node's lossy scale when its placement stamp read `scaleStamp`.
    Vector3 scale;
    std::uint32_t scaleStamp = 0;
    bool scaleValid = false;
    /// `placed` is the pose the node had when its placement stamp read `poseStamp`.
    std::uint32_t poseStamp = 0;
    bool poseStampValid = false;
    std::unique_ptr<MoverMemo> memo;  // capsule movers only
    std::uint64_t attachSerial = 0;   // new for every standalone object made for it

    BodyRecord* owner = nullptr;  // solid collider inside a body's compound
    int childIndex = -1;
    std::unique_ptr<btCollisionObject> object;  // standalone: static, trigger, mover
    ObjectInfo info;
    bool inWorld = false;
    Node* parentSeen = nullptr;
    btTransform placed = btTransform::getIdentity();
    bool placedValid = false;
    bool invalid = false;  // could not build (bad values): stays out of the world
};

struct WheelRecord;

/// A ray-cast car whose wheels are stepped `substeps` times per physics step: suspension, tyre
/// friction and wheel spin run at step / substeps each time, against the chassis velocity that
/// the previous sub-step left (the chassis itself is integrated once, by the world).
class SubsteppedVehicle : public btRaycastVehicle {
public:
    using btRaycastVehicle::btRaycastVehicle;
    int substeps = 1;
    void updateAction(btCollisionWorld* /*world*/, btScalar step) override {
        const int n = substeps > 1 ? substeps : 1;
        for (int i = 0; i < n; ++i) updateVehicle(step / static_cast<btScalar>(n));
    }
};

struct VehicleRecord {
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<SubsteppedVehicle> vehicle;
    std::vector<WheelRecord*> wheels;
};

struct BodyRecord {
    Rigidbody* rigidbody = nullptr;
    PhysicsWorld::Impl* impl = nullptr;
    std::uint64_t sequence = 0;
    int depth = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> emptyShape;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> children;
    std::vector<btTransform> childPoses;
    ObjectInfo info;
    bool inWorld = false;
    /// A tick that moves the body farther than `sweepThreshold` is swept with a sphere of
    /// `sweepRadius` from `stepStart` (0: never); see SweepFastBodies.
    float sweepThreshold = 0.0f;
    float sweepRadius = 0.0f;
    btVector3 stepStart{0, 0, 0};
    bool dirty = true;  // compound or flags must be rebuilt
    bool kinematic = false;
    float mass = 1.0f;
    std::uint32_t layerMaskUnion = 0;
    Vector3 writtenPosition;
    Quaternion writtenRotation;
    bool written = false;
    /// A kinematic body's pose made from its node when the node's placement stamp read `poseStamp`.
    btTransform pose = btTransform::getIdentity();
    std::uint32_t poseStamp = 0;
    bool poseValid = false;
    std::unique_ptr<VehicleRecord> vehicle;
    bool vehicleDirty = false;
    float substepThreshold = 5.0f;
    int substepsBelow = 1;
    int substepsAbove = 1;
    /// Wheel sub-steps of the last physics step.
    int substepsTaken = 0;
};

struct WheelRecord {
    WheelCollider* wheel = nullptr;
    std::uint64_t sequence = 0;
    BodyRecord* owner = nullptr;
    int index = -1;
    PhysicsWorld::Impl* impl = nullptr;
};

struct TriggerPair {
    std::uint64_t a = 0, b = 0;  // sequences, a < b
    Ref<Collider> first, second;
    auto operator<=>(const TriggerPair& o) const { return std::pair(a, b) <=> std::pair(o.a, o.b); }
    bool operator==(const TriggerPair& o) const { return a == o.a && b == o.b; }
};

}  // namespace PhysicsDetail

/// The Bullet world and the records of every collider, body and wheel in it.
struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    PhysicsDetail::ReachBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::unique_ptr<btOverlapFilterCallback> filter;

    // Records in creation order (kept sorted by sequence), so every pass is deterministic.
    std::vector<std::unique_ptr<PhysicsDetail::ColliderRecord>> colliders;
    std::vector<std::unique_ptr<PhysicsDetail::BodyRecord>> bodies;
    std::vector<std::unique_ptr<PhysicsDetail::WheelRecord>> wheels;

    bool structureDirty = true;
    std::int64_t syncedFrame = -1;
    std::uint64_t syncedTick = ~0ull;
    std::uint64_t tick = 0;
    Vector3 appliedGravity{0.0f, 0.0f, 0.0f};
    /// Nodes holding a registered Rigidbody, with how many: the walk up to a collider's body
    /// only looks at the components of these.
    std::unordered_map<const Node*, int> bodyNodes;
    /// Whether every simulated body lies inside its broadphase box (Bullet places the boxes
    /// before it moves the bodies), known while `boxesChecked`; anything that moves a body
    /// clears that.
    bool boxesChecked = false;
    bool bodiesInBoxes = false;
    /// Moves on when a body leaves in a way that cannot name the colliders below it.
    std::uint64_t bodyEpoch = 1;
    std::set<PhysicsDetail::TriggerPair> touching;
    std::vector<PhysicsDetail::TriggerPair> pendingExits;  // dispatched in AfterPhysicsStep
    std::vector<PhysicsDetail::TriggerPair> pendingEnters;

    // ---- registration (from component hooks) ----
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool nodeGoing);
    void AddBody(Rigidbody& rb);
    /// `nodeIntact`: false from the body's destructor, when its node may be half torn down.
    void RemoveBody(Rigidbody& rb, bool nodeIntact = true);
    /// Colliders on the node and below it look for their body again.
    void ForgetBodiesBelow(const Node& node);
    void AddWheel(WheelCollider& w);
    void RemoveWheel(WheelCollider& w);

    // ---- sync ----
    /// Before a query: brings the world up to date once per frame and tick.
    void SyncForQuery();
    void SyncStructure(bool full);
    void SyncPoses();
    void PreStep(float dt);
    void PostStep();
    /// Stops bodies that passed through something within the last tick where they met it.
    void SweepFastBodies();
    void CollectTriggers();
    void DispatchTriggers();

    // ---- helpers ----
    void BuildShape(PhysicsDetail::ColliderRecord& r, const PhysicsDetail::ShapeKey& key);
    PhysicsDetail::ShapeKey ComputeKey(PhysicsDetail::ColliderRecord& r) const;
    btTransform ColliderWorldPose(const PhysicsDetail::ColliderRecord& r) const;
    void Detach(PhysicsDetail::ColliderRecord& r);
    void AttachStandalone(PhysicsDetail::ColliderRecord& r);
    void RebuildBody(PhysicsDetail::BodyRecord& b);
    void RemoveBodyFromWorld(PhysicsDetail::BodyRecord& b);
    void RebuildVehicle(PhysicsDetail::BodyRecord& b);
    void UpdateVehicleBeforeStep(PhysicsDetail::BodyRecord& b, float dt);
    void UpdateWheelsAfterStep(PhysicsDetail::BodyRecord& b, float dt);
    PhysicsDetail::BodyRecord* FindBody(const Rigidbody* rb) const;
    /// The record of the nearest enabled Rigidbody on the node or above it, or nullptr.
    PhysicsDetail::BodyRecord* ActiveBodyOf(const Node* node) const;
    PhysicsDetail::ColliderRecord* FindCollider(const Collider* c) const;
    /// The collider a Bullet hit stands for (child index for compounds), or nullptr.
    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
    std::uint32_t ObjectLayerUnion(const btCollisionObject* object) const;
    void MoveStandalone(PhysicsDetail::ColliderRecord& r, const btTransform& pose);
    btVector3 WorldExtentFrom(const btVector3& origin) const;
};

namespace PhysicsDetail {
/// The backend of the current world, synced for a query; nullptr without a physics service.
PhysicsWorld::Impl* QueryBackend();
/// Whether a collider passes a query's mask and trigger rule.
bool PassesQuery(const Collider& c, int layerMask, QueryTriggers triggers);
}  // namespace PhysicsDetail

}  // namespace Engine
