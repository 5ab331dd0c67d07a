/*
 * Keeps a Bullet dynamics world in step with the scene's nodes and components. Component hooks add
 * or drop records and set structureDirty; SyncStructure turns the records into shapes, standalone
 * objects, compound bodies and vehicles, and SyncPoses copies node placements into Bullet. A
 * physics step runs PreStep, one Bullet step and PostStep, which writes simulated poses and
 * velocities back and gathers trigger pairs; AfterPhysicsStep then dispatches those and advances
 * the tick. Bullet objects point back at their records through user pointers, so a record has to
 * leave the world before it is freed.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/TerrainData.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {

// Stored in ShapeKey::kind and in ColliderRecord::colliderClass, where -1 stands for no known
// kind. The class lookup yields KindMesh for every mesh collider; ComputeKey turns that into
// KindConvex in the key when the convex flag is set.
enum ShapeKind { KindBox = 0, KindSphere, KindCapsule, KindMesh, KindConvex, KindTerrain, KindController };

// Bit-for-bit equality: a placement counts as unchanged only when every float is the same.
bool SameFloat(float a, float b) {
    // Unlike ==, this tells 0 from -0 and finds a NaN equal to itself when the bits match, so a
    // NaN placement does not read as moved on every pass.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool SameBits(Vector3 a, Vector3 b) {
    return SameFloat(a.x, b.x) && SameFloat(a.y, b.y) && SameFloat(a.z, b.z);
}
bool SameBits(Quaternion a, Quaternion b) {
    return SameFloat(a.x, b.x) && SameFloat(a.y, b.y) && SameFloat(a.z, b.z) && SameFloat(a.w, b.w);
}
bool SameBits(const btVector3& a, const btVector3& b) {
    return SameFloat(a.x(), b.x()) && SameFloat(a.y(), b.y()) && SameFloat(a.z(), b.z());
}
bool SameTransform(const btTransform& a, const btTransform& b) {
    const btMatrix3x3 &ma = a.getBasis(), &mb = b.getBasis();
    return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(ma[0], mb[0]) && SameBits(ma[1], mb[1]) &&
           SameBits(ma[2], mb[2]);
}

// The cast holds because AttachStandalone and RebuildBody set the user pointer to the record's
// ObjectInfo before the object enters the world.
ObjectInfo* InfoOf(const btCollisionObject* o) {
    return o ? static_cast<ObjectInfo*>(o->getUserPointer()) : nullptr;
}

// Broadphase pairs: the layer matrix, then who needs to meet whom. Solids meet when one of them
// is simulated; a trigger meets anything that can move (or is carried by a body).
bool PairWanted(const ObjectInfo* a, const ObjectInfo* b) {
    // An object without an ObjectInfo is not filtered by these rules.
    if (!a || !b) return true;
    const std::uint32_t fa = a->flags, fb = b->flags;
    if ((fa | fb) & (NoCollisions | Empty)) return false;
    if (!LayersCollide(a->layer, b->layer)) return false;
    // The trigger's own motion flag counts too: a trigger carried by a kinematic body (8 | 2)
    // meets a static collider (1), while a static trigger (8 | 1) against a static collider gives
    // 9, which holds no moving bit.
    if ((fa | fb) & Trigger) return ((fa | fb) & (Dynamic | Kinematic | Controller)) != 0;
    // Kinematic against static, or a mover against either, makes no solid pair here: Controller |
    // Static is 17, which lacks the Dynamic bit 4.
    return ((fa | fb) & Dynamic) != 0;
}

// A filter callback replaces the pair cache's default rule, so the two-way group and mask test is
// repeated here before the layer and flag rules. It is asked when boxes begin to overlap;
// NearCallback asks the same rules again for pairs already in the cache.
struct LayerFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        return PairWanted(InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject)),
                          InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject)));
    }
};

// Narrowphase check as well, so layer changes and matrix edits apply to pairs that already exist.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = InfoOf(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    const auto* b = InfoOf(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    // The pair stays in the cache and only misses this step's narrowphase, so it comes back to
    // life by itself once its layers or flags allow it again.
    if (!PairWanted(a, b)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's damping scales velocity by (1 - d)^dt; ours by 1 / (1 + drag * dt) per step.
float DampingFor(float drag, float dt) {
    // Zero or negative drag means no damping, and a zero dt would divide by zero below.
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    // Solves (1 - d)^dt = 1 / (1 + drag * dt) for d. With drag 1 and dt 0.02: 1.02^-50 is about
    // 0.3715, so d is about 0.6285, and Bullet's 0.3715^0.02 gives 0.9804, which is 1 / 1.02.
    const double d = 1.0 - std::pow(1.0 + static_cast<double>(dt) * drag, -1.0 / dt);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

// Counts the node itself: null gives 0, a root gives 1, its child 2. PostStep orders its writes by
// this number.
int DepthOf(const Node* n) {
    int d = 0;
    for (; n; n = n->Parent()) ++d;
    return d;
}

// The mesh a renderer on the same node shows: any registered component's designer field that
// holds a Mesh asset ("mesh" or "sharedMesh" first). Keeps render headers out of physics.
std::shared_ptr<Mesh> RendererMesh(const Node& node) {
    const std::string meshType = typeid(Mesh).name();
    std::shared_ptr<Mesh> fallback;
    for (const auto& comp : node.Components()) {
        const TypeInfo& type = comp->Type();
        for (const FieldInfo& f : type.Fields()) {
            // The type name test is what makes the cast below valid: only a field declared as a
            // Mesh asset may be read as a shared_ptr<Mesh>.
            if (f.kind != FieldKind::AssetRef || f.refTypeName != meshType || !f.address) continue;
            auto* member = static_cast<std::shared_ptr<Mesh>*>(f.address(comp.get()));
            if (!member || !*member) continue;
            // A filled field with a preferred name ends the search at once; otherwise the first
            // other filled Mesh field wins, in component and field order.
            if (f.name == "mesh" || f.name == "sharedMesh") return *member;
            if (!fallback) fallback = *member;
        }
    }
    return fallback;
}

// Casts the wheel rays of Bullet's vehicle under this world's own layer and flag rules. It holds
// plain pointers to the backend and the chassis, so both must stay valid for as long as the
// vehicle steps.
struct VehicleRaycaster : btVehicleRaycaster {
    PhysicsWorld::Impl* impl;
    btRigidBody* chassis;
    VehicleRaycaster(PhysicsWorld::Impl* i, btRigidBody* c) : impl(i), chassis(c) {}

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* self;
        int layer;
        Callback(const btVector3& f, const btVector3& t, const btCollisionObject* s, int l)
            : ClosestRayResultCallback(f, t), self(s), layer(l) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // The ray starts at a suspension mount on the car, so without this test it could hit
            // the chassis first.
            if (o == self) return false;
            const ObjectInfo* info = InfoOf(o);
            if (!info) return false;
            // Static, kinematic and simulated objects can carry a wheel, and so can a mover with
            // collisions on; triggers and bodies without a solid collider cannot.
            if (info->flags & (Trigger | NoCollisions | Empty)) return false;
            return LayersCollide(layer, info->layer);
        }
    };

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        // The layer is read anew for each cast; SyncPoses refreshes it from the node before the
        // step. Layer 0 is the fallback when the chassis has no info.
        const ObjectInfo* own = InfoOf(chassis);
        Callback cb(from, to, chassis, own ? own->layer : 0);
        impl->world.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        // A fraction of the whole ray: 0.25 on a 2 m ray is a hit 0.5 m from its start. Bullet's
        // vehicle works out the suspension length from it.
        result.m_distFraction = cb.m_closestHitFraction;
        // Bullet's vehicle only tests this pointer for null, so any collision object will do as
        // ground, not just a rigid body.
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl

PhysicsWorld::Impl::Impl() {
    filter = std::make_unique<LayerFilter>();
    // The pair cache keeps only a plain pointer, so the filter has to stay alive in its member.
    world.getPairCache()->setOverlapFilterCallback(filter.get());
    dispatcher.setNearCallback(NearCallback);
    // Bullet now refreshes the boxes of active objects only. Whoever moves a static or sleeping
    // object by hand must call updateSingleAabb, as MoveStandalone and SyncPoses do, or the
    // broadphase keeps the old box.
    world.setForceUpdateAllAabbs(false);
    appliedGravity = GlobalSettings().gravity;
    world.setGravity(ToBt(appliedGravity));
}

PhysicsWorld::Impl::~Impl() {
    // Components may already be gone (world teardown): only Bullet objects are touched here.
    for (auto& b : bodies) {
        // The vehicle refers to its chassis, so it leaves the world before the body does.
        if (b->vehicle && b->vehicle->vehicle) world.removeVehicle(b->vehicle->vehicle.get());
        if (b->inWorld) world.removeRigidBody(b->body.get());
    }
    for (auto& c : colliders)
        if (c->inWorld && c->object) world.removeCollisionObject(c->object.get());
    // Bodies and objects may be freed only now that the world no longer lists them.
    bodies.clear();
    colliders.clear();
    wheels.clear();
}

// The component carries its record as an untyped pointer, set by AddBody and cleared by
// RemoveBody, so the lookup needs no search. Null means the component is not registered.
BodyRecord* PhysicsWorld::Impl::FindBody(const Rigidbody* rb) const {
    return rb ? static_cast<BodyRecord*>(rb->_record) : nullptr;
}
BodyRecord* PhysicsWorld::Impl::ActiveBodyOf(const Node* n) const {
    // An enabled Rigidbody above a registered collider is registered too (both wake and sleep
    // with their nodes), so nodes without a registered one are passed without a component scan.
    for (; n; n = n->Parent()) {
        if (!bodyNodes.contains(n)) continue;
        // A disabled Rigidbody does not end the walk: colliders under it belong to the next
        // enabled body farther up, if there is one.
        if (auto* rb = n->GetComponent<Rigidbody>(); rb && rb->Enabled()) return FindBody(rb);
    }
    return nullptr;
}

ColliderRecord* PhysicsWorld::Impl::FindCollider(const Collider* c) const {
    return c ? static_cast<ColliderRecord*>(c->_record) : nullptr;
}

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    if (c._record) return;
    auto r = std::make_unique<ColliderRecord>();
    r->collider = &c;
    // This pointer also serves as the mark of a capsule mover: SyncStructure never gives such a
    // collider to a body, and ColliderWorldPose keeps it upright.
    r->controller = dynamic_cast<CharacterController*>(&c);
    r->sequence = c.Sequence();
    r->impl = this;
    // The pointer stays good when the vector grows or shifts, because the record lives on the heap
    // behind its unique_ptr.
    c._record = r.get();
    // Keeps the vector sorted when a collider with a low sequence registers late, for example
    // after being enabled again: 5 goes between 3 and 8.
    auto at = std::upper_bound(colliders.begin(), colliders.end(), r->sequence,
                               [](std::uint64_t s, const auto& e) { return s < e->sequence; });
    colliders.insert(at, std::move(r));
    structureDirty = true;
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c, bool nodeGoing) {
    auto* r = FindCollider(&c);
    if (!r) return;
    // The world or a body's compound still points into the record, which is freed at the end of
    // this method.
    Detach(*r);
    // Pairs it was in: an exit for a collider that merely stops (disabled), nothing for one whose
    // node is going away (nothing may call into it).
    for (auto it = touching.begin(); it != touching.end();) {
        if (it->a == r->sequence || it->b == r->sequence) {
            if (!nodeGoing) pendingExits.push_back(*it);
            // Taken out of the set here, so that CollectTriggers does not find the pair missing
            // and queue a second exit.
            it = touching.erase(it);
        } else {
            ++it;
        }
    }
    c._record = nullptr;
    std::erase_if(colliders, [&](const auto& e) { return e.get() == r; });
    structureDirty = true;
}

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    if (rb._record) return;
    auto b = std::make_unique<BodyRecord>();
    b->rigidbody = &rb;
    b->impl = this;
    // A running number shared by all worlds. New bodies go to the end of the vector, so it stays
    // sorted by it.
    static std::uint64_t counter = 0;
    b->sequence = ++counter;
    b->info.body = b.get();
    b->dirty = true;
    rb._record = b.get();
    bodies.push_back(std::move(b));
    // A count and not a flag, because one node may hold several registered bodies, and the entry
    // must last until the final one is removed.
    ++bodyNodes[&rb.GetNode()];
    // Colliders on this node or below may have cached a body farther up, or none at all; the new
    // one may now be the nearest.
    ForgetBodiesBelow(rb.GetNode());
    structureDirty = true;
}

// Takes the car and the body out of Bullet but keeps the btRigidBody itself, so RemoveBody can
// still read its velocity afterwards. The VehicleRecord stays as well with an empty vehicle
// pointer, which is why callers test both pointers.
void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyRecord& b) {
    if (b.vehicle && b.vehicle->vehicle) {
        world.removeVehicle(b.vehicle->vehicle.get());
        b.vehicle->vehicle.reset();
    }
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Only marks the cached body as stale. The new lookup happens in SyncStructure, so the caller must
// also set structureDirty, as AddBody and RemoveBody do. Colliders without a record are passed
// over.
void PhysicsWorld::Impl::ForgetBodiesBelow(const Node& node) {
    for (const auto& comp : node.Components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()))
            if (ColliderRecord* r = FindCollider(c)) r->desiredValid = false;
    for (int i = 0; i < node.ChildCount(); ++i) ForgetBodiesBelow(*node.GetChild(i));
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb, bool nodeIntact) {
    auto* b = FindBody(&rb);
    if (!b) return;
    // No collider may go on using a cached pointer to this record, which is freed below. The walk
    // clears the caches underneath the node; the epoch makes every collider's cache stale without
    // touching the tree.
    if (nodeIntact)
        ForgetBodiesBelow(rb.GetNode());
    else
        ++bodyEpoch;
    // The colliders keep their records and shapes; the next SyncStructure gives them to another
    // body or attaches them standalone.
    for (auto& c : colliders)
        if (c->owner == b) Detach(*c);
    for (auto& w : wheels)
        if (w->owner == b) w->owner = nullptr, w->index = -1;
    RemoveBodyFromWorld(*b);
    // The component keeps the last linear velocity, since the Bullet body goes away with the
    // record.
    rb._velocity = FromBt(b->body ? b->body->getLinearVelocity() : btVector3(0, 0, 0));
    rb._record = nullptr;
    std::erase_if(bodies, [&](const auto& e) { return e.get() == b; });
    // The node serves only as a map key here; nothing is read from it.
    if (auto it = bodyNodes.find(&rb.GetNode()); it != bodyNodes.end() && --it->second <= 0)
        bodyNodes.erase(it);
    structureDirty = true;
}

void PhysicsWorld::Impl::AddWheel(WheelCollider& w) {
    if (w._record) return;
    auto r = std::make_unique<WheelRecord>();
    r->wheel = &w;
    static std::uint64_t counter = 0;
    r->sequence = ++counter;
    r->impl = this;
    w._record = r.get();
    // The wheel has no car yet: SyncStructure finds the owner and RebuildVehicle assigns the
    // index.
    wheels.push_back(std::move(r));
    structureDirty = true;
}

void PhysicsWorld::Impl::RemoveWheel(WheelCollider& w) {
    auto* r = static_cast<WheelRecord*>(w._record);
    if (!r) return;
    // The car's wheel list still points at this record. Marking the car and setting structureDirty
    // makes RebuildVehicle replace the list in the next sync, before a step reads it.
    if (r->owner) r->owner->vehicleDirty = true;
    w._record = nullptr;
    // Clears grounded, spin and hit, so a removed wheel reports no old contact.
    w._state = {};
    std::erase_if(wheels, [&](const auto& e) { return e.get() == r; });
    structureDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Shapes

ShapeKey PhysicsWorld::Impl::ComputeKey(ColliderRecord& r) const {
    // Gathers the values a shape depends on without building it, so SyncStructure can tell by a
    // plain comparison whether a rebuild is due.
    ShapeKey k;
    Collider& c = *r.collider;
    // A component's class never changes: find it once.
    if (r.colliderClass == -2) {
        r.colliderClass = r.controller                         ? KindController
                          : dynamic_cast<BoxCollider*>(&c)     ? KindBox
                          : dynamic_cast<SphereCollider*>(&c)  ? KindSphere
                          : dynamic_cast<CapsuleCollider*>(&c) ? KindCapsule
                          : dynamic_cast<MeshCollider*>(&c)    ? KindMesh
                          : dynamic_cast<TerrainCollider*>(&c) ? KindTerrain
                                                               : -1;
    }
    auto put = [&k](int i, float v) { k.values[static_cast<std::size_t>(i)] = v; };
    switch (r.colliderClass) {
        case KindController: {
            const CharacterController* cc = r.controller;
            k.kind = KindController;
            put(0, cc->radius), put(1, cc->height), put(2, cc->center.x), put(3, cc->center.y),
                put(4, cc->center.z);
            break;
        }
        case KindBox: {
            const auto* box = static_cast<const BoxCollider*>(&c);
            k.kind = KindBox;
            put(0, box->center.x), put(1, box->center.y), put(2, box->center.z);
            put(3, box->size.x), put(4, box->size.y), put(5, box->size.z);
            break;
        }
        case KindSphere: {
            const auto* sphere = static_cast<const SphereCollider*>(&c);
            k.kind = KindSphere;
            put(0, sphere->center.x), put(1, sphere->center.y), put(2, sphere->center.z),
                put(3, sphere->radius);
            break;
        }
        case KindCapsule: {
            const auto* cap = static_cast<const CapsuleCollider*>(&c);
            k.kind = KindCapsule;
            put(0, cap->center.x), put(1, cap->center.y), put(2, cap->center.z);
            put(3, cap->radius), put(4, cap->height), put(5, static_cast<float>(cap->direction));
            break;
        }
        case KindMesh: {
            const auto* mesh = static_cast<const MeshCollider*>(&c);
            // The mesh is chosen exactly as in BuildShape. Its address and version go into the
            // key, so another mesh or a raised version leads to a rebuild, while vertices edited
            // under the same version go unnoticed.
            std::shared_ptr<Mesh> m = mesh->sharedMesh ? mesh->sharedMesh : RendererMesh(c.GetNode());
            k.kind = mesh->convex ? KindConvex : KindMesh;
            k.asset = m.get();
            k.assetVersion = m ? m->version : 0;
            break;
        }
        case KindTerrain: {
            const auto* terrain = static_cast<const TerrainCollider*>(&c);
            k.kind = KindTerrain;
            k.asset = terrain->terrainData.get();
            k.assetVersion = terrain->terrainData ? terrain->terrainData->version : 0;
            break;
        }
        default:
            break;
    }
    // Movers ignore node scale and terrain takes its size from its data, so a scale change must
    // not rebuild them. For the other kinds the scale fills slots 9 to 11, clear of the shape's
    // own values, which end at slot 5.
    if (k.kind != KindController && k.kind != KindTerrain) {
        // The scale walks every ancestor: kept while the node's placement stays as it was.
        const Node& node = c.GetNode();
        const std::uint32_t stamp = node.PlacementStamp();
        if (!r.scaleValid || stamp != r.scaleStamp) {
            r.scale = node.LossyScale();
            r.scaleStamp = stamp;
            r.scaleValid = true;
        }
        put(9, r.scale.x), put(10, r.scale.y), put(11, r.scale.z);
    }
    return k;
}

void PhysicsWorld::Impl::BuildShape(ColliderRecord& r, const ShapeKey& key) {
    // Stored before anything can fail: while the key stays equal and the record is marked invalid,
    // SyncStructure does not try again, so the error is logged once per change and not on every
    // step.
    r.key = key;
    // The triangle shape reads through meshInterface into vertices and indices, and the height
    // field reads heights, so the shape goes first and the buffers after it. The record must
    // already be detached, or Bullet would still hold the shape.
    r.shape.reset();
    r.innerShape.reset();
    r.meshInterface.reset();
    r.vertices.clear();
    r.indices.clear();
    r.heights.clear();
    r.shapeOffset = Vector3::Zero();
    r.shapeRotation = Quaternion::Identity();
    r.invalid = false;
    Collider& c = *r.collider;
    const Vector3 scale = c.GetNode().LossyScale();
    // Sizes use the absolute scale, while centres and mesh vertices keep the sign: a mirrored node
    // mirrors where a shape sits without giving it a negative extent.
    const Vector3 absScale{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    const std::string& who = c.GetNode().Name();

    auto fail = [&](const std::string& what) {
        Log::Error(c.TypeName() + ": " + what + " on node '" + who +
                   "'; the collider is left out of physics.");
        r.invalid = true;
    };

    switch (key.kind) {
        case KindController: {
            auto* cc = r.controller;
            const float radius = std::max(cc->radius, 0.001f);
            // Bullet's capsule height is the cylinder alone, without the round ends: height 1.8
            // and radius 0.3 give 1.2. A height of less than twice the radius leaves a sphere.
            const float cylinder = std::max(cc->height - 2.0f * radius, 0.0f);
            r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            r.shapeOffset = cc->center;
            break;
        }
        case KindBox: {
            auto* box = static_cast<BoxCollider*>(&c);
            Vector3 half = Vector3::Scale(box->size, absScale) * 0.5f;
            half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
            // A box with a flat side still gets a half extent of 0.5 mm there, so no axis is zero.
            half = Vector3::Max(half, Vector3{0.0005f, 0.0005f, 0.0005f});
            auto shape = std::make_unique<btBoxShape>(ToBt(half));
            const float smallest = std::min({half.x, half.y, half.z});
            // Bullet's usual margin of 0.04 would be thicker than a thin box: a smallest half
            // extent of 0.01 gets a margin of 0.005.
            shape->setMargin(std::min(0.04f, smallest * 0.5f));
            r.shape = std::move(shape);
            r.shapeOffset = Vector3::Scale(box->center, scale);
            break;
        }
        case KindSphere: {
            auto* sphere = static_cast<SphereCollider*>(&c);
            // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 under
            // scale (1, 2, 1) becomes 1.
            const float radius = std::fabs(sphere->radius) * std::max({absScale.x, absScale.y, absScale.z});
            r.shape = std::make_unique<btSphereShape>(std::max(radius, 0.0005f));
            r.shapeOffset = Vector3::Scale(sphere->center, scale);
            break;
        }
        case KindCapsule: {
            auto* cap = static_cast<CapsuleCollider*>(&c);
            int axis = cap->direction;
            if (axis < 0 || axis > 2) {
                Log::Error("CapsuleCollider: direction " + std::to_string(axis) + " on node '" + who +
                           "' is not 0, 1 or 2; using 1 (y).");
                axis = 1;
            }
            const float axisScale = axis == 0 ? absScale.x : (axis == 1 ? absScale.y : absScale.z);
            // The length follows the scale along the axis, the radius the larger of the two scales
            // across it. A y capsule with radius 0.5 and height 2 under scale (1, 3, 2) gets
            // radius 1 and a cylinder of 6 - 2 = 4.
            const float sideScale =
                axis == 0 ? std::max(absScale.y, absScale.z)
                          : (axis == 1 ? std::max(absScale.x, absScale.z) : std::max(absScale.x, absScale.y));
            const float radius = std::max(std::fabs(cap->radius) * sideScale, 0.0005f);
            const float cylinder = std::max(std::fabs(cap->height) * axisScale - 2.0f * radius, 0.0f);
            if (axis == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            else if (axis == 1)
                r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            else
                r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            r.shapeOffset = Vector3::Scale(cap->center, scale);
            break;
        }
        case KindMesh:
        case KindConvex: {
            auto* mc = static_cast<MeshCollider*>(&c);
            std::shared_ptr<Mesh> mesh = mc->sharedMesh ? mc->sharedMesh : RendererMesh(c.GetNode());
            if (!mesh || mesh->vertices.empty()) {
                fail("no mesh (neither sharedMesh nor a mesh renderer's mesh)");
                return;
            }
            r.vertices.reserve(mesh->vertices.size());
            // The scale is baked into this copy, so the shape itself needs no local scaling.
            for (const Vector3& v : mesh->vertices) r.vertices.push_back(ToBt(Vector3::Scale(v, scale)));
            if (key.kind == KindConvex) {
                auto hull = std::make_unique<btConvexHullShape>();
                // Passing false puts off the bounding box until all points are in; recalcLocalAabb
                // then computes it once.
                for (const auto& v : r.vertices) hull->addPoint(v, false);
                hull->recalcLocalAabb();
                hull->optimizeConvexHull();
                r.shape = std::move(hull);
                break;
            }
            // Only the triangle path needs indices; the hull above is made from the vertices
            // alone.
            if (mesh->indices.size() < 3 || mesh->indices.size() % 3 != 0) {
                fail("mesh has " + std::to_string(mesh->indices.size()) + " indices (not whole triangles)");
                return;
            }
            for (std::uint32_t i : mesh->indices) {
                // Bullet does not check indices itself, so one past the end would read outside the
                // vertex buffer.
                if (i >= mesh->vertices.size()) {
                    fail("mesh index " + std::to_string(i) + " is past its " +
                         std::to_string(mesh->vertices.size()) + " vertices");
                    return;
                }
                r.indices.push_back(static_cast<int>(i));
            }
            // Bullet gets plain pointers into r.indices and r.vertices, so neither vector may
            // change while the shape lives. The vertex stride is a whole btVector3, since each one
            // carries a fourth float.
            r.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(r.indices.size() / 3), r.indices.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(r.vertices.size()), const_cast<btScalar*>(r.vertices[0].m_floats),
                static_cast<int>(sizeof(btVector3)));
            // The flags ask for compressed (quantized) boxes and for the tree to be built right
            // away.
            r.shape = std::make_unique<btBvhTriangleMeshShape>(r.meshInterface.get(), true, true);
            break;
        }
        case KindTerrain: {
            auto* tc = static_cast<TerrainCollider*>(&c);
            const auto& td = tc->terrainData;
            // A resolution of 1 would divide by zero at res - 1 below, and the product is taken as
            // size_t so that a large resolution cannot overflow an int.
            if (!td || td->heightResolution < 2 ||
                td->heights.size() < static_cast<std::size_t>(td->heightResolution) * td->heightResolution) {
                fail("terrain data missing or its heights do not fill the grid");
                return;
            }
            const int res = td->heightResolution;
            r.heights.resize(static_cast<std::size_t>(res) * res);
            float lo = Mathf::Infinity, hi = -Mathf::Infinity;
            for (std::size_t i = 0; i < r.heights.size(); ++i) {
                // Scaling the samples here lets the shape's own y scaling stay at 1, and gives lo
                // and hi in world units.
                r.heights[i] = td->heights[i] * td->size.y;
                lo = std::min(lo, r.heights[i]);
                hi = std::max(hi, r.heights[i]);
            }
            // Flat terrain would have a height range of zero; this keeps the shape's box from
            // having no thickness.
            if (hi - lo < 1e-4f) hi = lo + 1e-4f;
            auto hf = std::make_unique<btHeightfieldTerrainShape>(res, res, r.heights.data(), 1.0f, lo, hi, 1,
                                                                  PHY_FLOAT, false);
            // A row of res samples spans res - 1 cells: 513 samples over 1024 m make cells of 2 m.
            hf->setLocalScaling(btVector3(td->size.x / static_cast<float>(res - 1), 1.0f,
                                          td->size.z / static_cast<float>(res - 1)));
            hf->buildAccelerator();
            r.shape = std::move(hf);
            // Bullet centres a height field on the middle of its grid and of its height range,
            // while the node marks a corner. The offset makes up for both: a terrain 1024 m wide
            // is shifted by 512 m.
            r.shapeOffset = {td->size.x * 0.5f, (lo + hi) * 0.5f, td->size.z * 0.5f};
            break;
        }
        default:
            fail("unknown collider kind");
            return;
    }
    // Lets ColliderOf get from a compound's child shape back to the collider.
    if (r.shape) r.shape->setUserPointer(&r);
}

btTransform PhysicsWorld::Impl::ColliderWorldPose(const ColliderRecord& r) const {
    const Node& n = r.collider->GetNode();
    const Vector3 p = n.Position();
    const Quaternion q = n.Rotation();
    // A mover stays upright however its node is turned, though the turn still carries its centre
    // around. Terrain ignores the node's rotation altogether. The offset already holds the scale,
    // so none is applied here.
    if (r.controller) return MakeTransform(p + q * r.shapeOffset, Quaternion::Identity());
    if (r.key.kind == KindTerrain) return MakeTransform(p + r.shapeOffset, Quaternion::Identity());
    return MakeTransform(p + q * r.shapeOffset, q);
}

// Undoes either kind of placement, as a child of a body's compound or as an object of its own, and
// does nothing harmful to a record attached nowhere. The shape is kept, so the collider can be
// attached again without a rebuild.
void PhysicsWorld::Impl::Detach(ColliderRecord& r) {
    // A follower has an owner too, but its childIndex stays -1, so this branch is for compound
    // children only.
    if (r.owner && r.childIndex >= 0 && r.owner->compound && r.shape) {
        r.owner->compound->removeChildShape(r.shape.get());
        std::erase(r.owner->children, &r);
        // Bullet fills the gap with the last child, so the siblings' stored indices no longer fit
        // the compound until RebuildBody lays it out again.
        r.owner->dirty = true;
    }
    if (r.inWorld && r.object) world.removeCollisionObject(r.object.get());
    r.inWorld = false;
    r.object.reset();
    r.owner = nullptr;
    r.childIndex = -1;
    r.placedValid = false;
}

void PhysicsWorld::Impl::AttachStandalone(ColliderRecord& r) {
    Collider& c = *r.collider;
    // Shape and owner must be set by now: the shape is handed to Bullet as a plain pointer, and
    // the owner decides the motion flags.
    r.object = std::make_unique<btCollisionObject>();
    r.object->setCollisionShape(r.shape.get());
    std::uint32_t flags = 0;
    int cf = btCollisionObject::CF_STATIC_OBJECT;
    if (r.controller) {
        flags |= Controller;
        cf = btCollisionObject::CF_KINEMATIC_OBJECT;
        if (!r.controller->detectCollisions) flags |= NoCollisions;
    } else if (r.owner) {
        // A follower is placed by hand even when its body is simulated, so Bullet sees it as
        // kinematic, while our own flag keeps the body's real motion kind for PairWanted.
        flags |= r.owner->kinematic ? Kinematic : Dynamic;
        cf = btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        flags |= Static;
    }
    if (c.isTrigger) {
        flags |= Trigger;
        // Bullet still finds the contacts, which CollectTriggers reads, but they push nothing.
        cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    r.object->setCollisionFlags(cf);
    // Bullet skips a pair when neither object is active, so a hand-moved object that fell asleep
    // could miss contacts.
    if (cf & btCollisionObject::CF_KINEMATIC_OBJECT) r.object->setActivationState(DISABLE_DEACTIVATION);
    r.object->setFriction(c.friction);
    r.object->setRestitution(c.bounciness);
    r.info.flags = flags;
    r.info.layer = c.GetNode().Layer();
    r.info.collider = &r;
    r.info.body = nullptr;
    static std::uint64_t attachSerial = 0;
    r.attachSerial = ++attachSerial;
    r.object->setUserPointer(&r.info);
    r.placed = ColliderWorldPose(r);
    r.placedValid = true;
    // The placement stamp is not recorded here, so the next SyncPoses compares the pose once and
    // then stores the stamp.
    r.poseStampValid = false;
    r.object->setWorldTransform(r.placed);
    r.object->setInterpolationWorldTransform(r.placed);
    // Bullet's own groups let everything through; the real choice is made by LayerFilter.
    world.addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    r.inWorld = true;
}

// Places a standalone object and refreshes its box. Without an object only the pose is remembered.
// It clears poseStampValid, so a caller that knows the node's stamp has to store it afterwards, as
// SyncPoses does.
void PhysicsWorld::Impl::MoveStandalone(ColliderRecord& r, const btTransform& pose) {
    r.placed = pose;
    r.placedValid = true;
    r.poseStampValid = false;
    if (!r.object) return;
    r.object->setWorldTransform(pose);
    r.object->setInterpolationWorldTransform(pose);
    if (r.inWorld) world.updateSingleAabb(r.object.get());
}

// ---------------------------------------------------------------------------------------------
// Bodies

void PhysicsWorld::Impl::RebuildBody(BodyRecord& b) {
    // The body gets a new shape and place, so the cached finding about the broadphase boxes no
    // longer holds.
    boxesChecked = false;
    Rigidbody& rb = *b.rigidbody;
    Node& node = rb.GetNode();
    const bool wasIn = b.inWorld;
    btVector3 keepVelocity(0, 0, 0), keepAngular(0, 0, 0);
    // b.kinematic still tells the former kind here. Only a body that was simulated carries its
    // velocity over; one that turns from kinematic to simulated starts at rest.
    if (b.body && !b.kinematic) {
        keepVelocity = b.body->getLinearVelocity();
        keepAngular = b.body->getAngularVelocity();
    }
    if (b.vehicle && b.vehicle->vehicle) {
        world.removeVehicle(b.vehicle->vehicle.get());
        b.vehicle->vehicle.reset();
        // RebuildVehicle makes a new one at the end of SyncStructure.
        b.vehicleDirty = true;
    }
    // Leaving the world drops the body's pairs and contacts, which refer to the old shape and its
    // child indices.
    if (wasIn) world.removeRigidBody(b.body.get());
    b.inWorld = false;

    const btTransform pose = MakeTransform(node.Position(), node.Rotation());
    const btTransform inverse = pose.inverse();
    // A fixed order makes the child indices repeatable and settles which collider's friction and
    // bounciness the body takes.
    std::sort(b.children.begin(), b.children.end(),
              [](const ColliderRecord* x, const ColliderRecord* y) { return x->sequence < y->sequence; });
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    b.childPoses.clear();
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        ColliderRecord& child = *b.children[i];
        btTransform local;
        // On the body's own node the local pose is simply the offset, free of the rounding that a
        // trip through the world pose would add.
        if (&child.collider->GetNode() == &node)
            local = MakeTransform(child.shapeOffset, child.shapeRotation);
        else
            local = inverse * ColliderWorldPose(child);
        b.compound->addChildShape(local, child.shape.get());
        // Replaces the 0 that SyncStructure put there only to mark the collider as a compound
        // child.
        child.childIndex = static_cast<int>(i);
        b.childPoses.push_back(local);
    }
    const bool empty = b.children.empty();
    // Bullet wants a shape in every body. The small sphere gives a usable inertia, and the Empty
    // flag keeps it out of all pairs.
    if (empty && !b.emptyShape) b.emptyShape = std::make_unique<btSphereShape>(0.05f);
    btCollisionShape* shape = empty ? b.emptyShape.get() : static_cast<btCollisionShape*>(b.compound.get());

    float mass = rb.mass;
    // Written as a negated test so that NaN fails it as well as zero and negative values; isfinite
    // catches infinity.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Error("Rigidbody: mass " + std::to_string(rb.mass) + " on node '" + node.Name() +
                   "' is not above 0; using 1.");
        mass = 1.0f;
        rb.mass = 1.0f;
    }
    b.mass = mass;
    b.kinematic = rb.isKinematic;
    btVector3 inertia(0, 0, 0);
    // A kinematic body gets mass 0 and no inertia, which makes forces and contacts unable to move
    // it.
    if (!b.kinematic) shape->calculateLocalInertia(mass, inertia);

    if (!b.motion) b.motion = std::make_unique<btDefaultMotionState>(pose);
    b.motion->setWorldTransform(pose);
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0.0f : mass, b.motion.get(), shape,
                                                      inertia);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(b.kinematic ? 0.0f : mass, inertia);
    }
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->setUserPointer(&b.info);
    // Without this flag addRigidBody and setGravity on the world would overwrite the body's
    // gravity, which PreStep sets from useGravity.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Bullet marks a body with mass 0 as static on its own, so that bit is cleared along with the
    // two decided just below.
    int cf = b.body->getCollisionFlags() &
             ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
               btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.kinematic) cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (empty) cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body->setCollisionFlags(cf);
    b.info.flags = (b.kinematic ? Kinematic : Dynamic) | (empty ? Empty : 0u);
    b.info.layer = node.Layer();
    b.info.body = &b;
    b.info.collider = nullptr;
    if (!b.children.empty()) {
        // Bullet knows one friction and one bounciness per body, so the oldest collider's values
        // stand for the whole compound.
        b.body->setFriction(b.children.front()->collider->friction);
        b.body->setRestitution(b.children.front()->collider->bounciness);
    }
    // A body that moves more than half its own thickness in a tick could pass through a thin
    // surface (a height field has none): beyond that its motion is swept and stops at the hit.
    // (Bullet's own swept motion skips compound shapes, and every body here is one.)
    if (!empty && !b.kinematic) {
        btVector3 lo;
        btVector3 hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        // A 1 x 0.2 x 2 box has half extents 0.5, 0.1 and 1, so a tick that moves it more than 0.1
        // m is swept with a sphere of radius 0.08.
        const float thin = std::max(0.005f, static_cast<float>(std::min({half.x(), half.y(), half.z()})));
        b.sweepThreshold = thin;
        b.sweepRadius = 0.8f * thin;
    } else {
        b.sweepThreshold = b.sweepRadius = 0.0f;
    }
    if (b.kinematic) {
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // A rebuild in flight, say after a collider was added, must not stop the body.
        b.body->setLinearVelocity(keepVelocity);
        b.body->setAngularVelocity(keepAngular);
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->setDeactivationTime(0.0f);
    }
    world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    b.depth = DepthOf(&node);
    b.dirty = false;
    // Makes the next SyncPoses place the body from its node, whatever was recorded before.
    b.written = false;
    // Followers (triggers, concave meshes) take the body's motion kind.
    for (auto& c : colliders)
        if (c->owner == &b && c->object)
            c->info.flags = (c->info.flags & ~(Kinematic | Dynamic)) | (b.kinematic ? Kinematic : Dynamic);
    // Each simulated body asks for a vehicle pass; for one without wheels, RebuildVehicle ends
    // early.
    if (!b.kinematic || b.vehicleDirty) b.vehicleDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Sync

void PhysicsWorld::Impl::SyncStructure(bool full) {
    // PreStep passes true and has every record compared, because an edited field such as a radius
    // need not have set the flag. Queries pass false and pay only after something was registered
    // or removed.
    if (!full && !structureDirty) return;
    structureDirty = false;

    // Bodies first: their kinematic flag decides how their colliders attach.
    for (auto& b : bodies) {
        if (b->rigidbody->isKinematic != b->kinematic || !b->body) b->dirty = true;
        const int depth = DepthOf(&b->rigidbody->GetNode());
        // The depth decides the order in which PostStep writes nodes; RebuildBody stores the new
        // one.
        if (depth != b->depth) b->dirty = true;
    }

    for (auto& rp : colliders) {
        ColliderRecord& r = *rp;
        Collider& c = *r.collider;
        BodyRecord* desired = nullptr;
        if (!r.controller) {
            const std::uint64_t stamp = c.GetNode().HierarchyStamp();
            if (!r.desiredValid || r.desiredStamp != stamp || r.desiredEpoch != bodyEpoch) {
                r.desired = ActiveBodyOf(&c.GetNode());
                r.desiredStamp = stamp;
                r.desiredEpoch = bodyEpoch;
                r.desiredValid = true;
            }
            desired = r.desired;
        }
        const ShapeKey key = ComputeKey(r);
        // The second part catches a record that has no shape yet and has not failed to build one.
        const bool shapeChanged = !(key == r.key) || (!r.shape && !r.invalid);
        const bool wasTrigger = (r.info.flags & Trigger) != 0;
        const bool parentMoved = r.parentSeen != c.GetNode().Parent();
        const bool placedRight =
            r.owner == desired && (r.inWorld || r.childIndex >= 0 || r.invalid) && wasTrigger == c.isTrigger;
        bool controllerFlagsChanged = false;
        // The flag and the setting are opposites, so finding them equal means the flag is out of
        // date.
        if (r.controller && r.inWorld)
            controllerFlagsChanged = ((r.info.flags & NoCollisions) != 0) == r.controller->detectCollisions;
        // A new parent matters only to a compound child, whose pose inside the body was fixed at
        // the last rebuild. A standalone object gets its new pose from SyncPoses.
        if (!shapeChanged && placedRight && !controllerFlagsChanged && !(parentMoved && r.childIndex >= 0)) {
            r.parentSeen = c.GetNode().Parent();
            continue;
        }
        // Comes before BuildShape, which frees the shape that the world or a compound still points
        // at.
        Detach(r);
        r.parentSeen = c.GetNode().Parent();
        if (shapeChanged) BuildShape(r, key);
        if (r.invalid || !r.shape) {
            // Trigger bit and owner are noted even for a collider left out, so placedRight holds
            // next time and it is skipped until something about it changes.
            r.info.flags = c.isTrigger ? Trigger : 0u;
            r.owner = desired;
            continue;
        }
        // Detach cleared the owner; it must be back before AttachStandalone, which reads the
        // motion kind from it.
        r.owner = desired;
        const bool concave = r.key.kind == KindMesh || r.key.kind == KindTerrain;
        // Only solid convex shapes join the compound. A trigger needs an object of its own because
        // Bullet switches contact response off per object, and Bullet does not support triangle
        // meshes or height fields as simulated bodies.
        if (desired && !c.isTrigger && !concave) {
            desired->children.push_back(&r);
            desired->dirty = true;
            r.info.flags = 0;
            r.childIndex = 0;  // placed on rebuild
        } else {
            if (desired && concave && !desired->rigidbody->isKinematic)
                Log::Error(c.TypeName() + ": a non-convex shape on node '" + c.GetNode().Name() +
                           "' cannot push as part of a simulated body; it only follows the body.");
            AttachStandalone(r);
        }
    }

    // After the collider loop, which fills the child lists, so many changes to one body cost a
    // single rebuild.
    for (auto& b : bodies)
        if (b->dirty) RebuildBody(*b);

    // Wheels find their car.
    for (auto& w : wheels) {
        BodyRecord* owner = w->wheel->NodePtr() ? ActiveBodyOf(&w->wheel->GetNode()) : nullptr;
        if (owner != w->owner) {
            // Both the car that loses the wheel and the one that gains it need a new wheel list.
            if (w->owner) w->owner->vehicleDirty = true;
            if (owner) owner->vehicleDirty = true;
            w->owner = owner;
        }
    }
    // Last, because a vehicle needs the btRigidBody that RebuildBody makes and the owners found
    // just above.
    for (auto& b : bodies)
        if (b->vehicleDirty) RebuildVehicle(*b);
}

void PhysicsWorld::Impl::SyncPoses() {
    boxesChecked = false;
    for (auto& rp : colliders) {
        ColliderRecord& r = *rp;
        if (!r.object || !r.inWorld) continue;
        // Read before the skips below, since a change of layer need not change the node's
        // placement.
        r.info.layer = r.collider->GetNode().Layer();
        if (r.owner && !r.owner->kinematic) continue;  // followers of simulated bodies move after the step
        // Nothing else places a standalone object, so a node that did not move leaves it as it is.
        const std::uint32_t stamp = r.collider->GetNode().PlacementStamp();
        if (r.placedValid && r.poseStampValid && r.poseStamp == stamp) continue;
        const btTransform pose = ColliderWorldPose(r);
        // A new stamp does not prove a new pose; equal bits save the box update.
        if (!r.placedValid || !SameTransform(pose, r.placed)) MoveStandalone(r, pose);
        // Stored after MoveStandalone, which clears poseStampValid.
        r.poseStamp = stamp;
        r.poseStampValid = true;
    }
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (!b.body || !b.inWorld) continue;
        Rigidbody& rb = *b.rigidbody;
        Node& node = rb.GetNode();
        b.info.layer = node.Layer();
        // Collects one bit per layer of the body and its colliders: a body on layer 0 with a child
        // on layer 3 gives 1 | 8 = 9. The & 31 keeps the shift inside 32 bits.
        std::uint32_t layers = 1u << (static_cast<unsigned>(b.info.layer) & 31u);
        for (const ColliderRecord* child : b.children)
            layers |= 1u << (static_cast<unsigned>(child->collider->GetNode().Layer()) & 31u);
        b.layerMaskUnion = layers;
        if (b.kinematic) {
            // Bullet rewrites the body's own transform from its motion state each step (which may
            // turn a -0 into 0), so the comparison stays; only the pose is kept while the node stays.
            const std::uint32_t stamp = node.PlacementStamp();
            if (!b.poseValid || b.poseStamp != stamp) {
                b.pose = MakeTransform(node.Position(), node.Rotation());
                b.poseStamp = stamp;
                b.poseValid = true;
            }
            const btTransform& pose = b.pose;
            if (!SameTransform(pose, b.body->getWorldTransform())) {
                // The interpolation transform is not set here, unlike for simulated bodies: Bullet
                // works out a kinematic body's velocity from the gap between it and the new pose,
                // which is how a moving platform carries what stands on it.
                b.motion->setWorldTransform(pose);
                b.body->setWorldTransform(pose);
                world.updateSingleAabb(b.body.get());
            }
        } else {
            const Vector3 p = node.Position();
            const Quaternion q = node.Rotation();
            // Equal bits mean the node still shows what PostStep wrote. Placing the body from it
            // anyway would wake it and replace its transform by a rounded copy.
            if (!b.written || !SameBits(p, b.writtenPosition) || !SameBits(q, b.writtenRotation)) {
                // Moved by hand since the last step (or new): the body is placed there.
                const btTransform pose = MakeTransform(p, q);
                b.body->setWorldTransform(pose);
                b.body->setInterpolationWorldTransform(pose);
                b.motion->setWorldTransform(pose);
                b.body->activate(true);
                world.updateSingleAabb(b.body.get());
                b.writtenPosition = p;
                b.writtenRotation = q;
                b.written = true;
            }
        }
    }
}

// Structure is checked at every query, as colliders may come and go within a frame, but poses are
// copied only once per frame and tick. A node moved after that shows up in the same tick only
// through SyncTransforms.
void PhysicsWorld::Impl::SyncForQuery() {
    SyncStructure(false);
    const std::int64_t frame = Time::FrameCount();
    if (frame == syncedFrame && tick == syncedTick) return;
    SyncPoses();
    syncedFrame = frame;
    syncedTick = tick;
}

void PhysicsWorld::Impl::PreStep(float dt) {
    const Vector3 g = GlobalSettings().gravity;
    const bool gravityChanged = !SameBits(g, appliedGravity);
    if (gravityChanged) {
        appliedGravity = g;
        world.setGravity(ToBt(g));
    }
    // Runs before pending moves and forces are applied, so a body added since the last step has
    // its btRigidBody by then.
    SyncStructure(true);

    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        Rigidbody& rb = *b.rigidbody;
        if (!b.body) continue;
        Rigidbody::Pending& pend = rb._pending;
        if (pend.hasMove || pend.hasTurn) {
            Node& node = rb.GetNode();
            // The request goes to the node first, and SyncPoses below carries it to Bullet: for a
            // kinematic body as a motion with a velocity, for a simulated one as a jump.
            if (pend.hasMove) node.SetPosition(pend.movePosition);
            if (pend.hasTurn) node.SetRotation(pend.moveRotation);
            if (!b.kinematic) b.written = false;  // teleport below
            pend.hasMove = pend.hasTurn = false;
        }
        if (b.kinematic) {
            // Kinematic bodies take no forces; none may wait for the moment they turn simulated.
            pend.force = pend.torque = pend.impulse = pend.angularImpulse = Vector3::Zero();
            pend.wake = pend.sleep = false;
            continue;
        }
        if (!(rb.mass > 0.0f)) {
            Log::Error("Rigidbody: mass " + std::to_string(rb.mass) + " on node '" + rb.GetNode().Name() +
                       "' is not above 0; using 1.");
            rb.mass = 1.0f;
        }
        // A new mass needs no rebuild. setMassProps sets only the local inertia, so
        // updateInertiaTensor has to bring the world-space one up to date.
        if (rb.mass != b.mass) {
            btVector3 inertia(0, 0, 0);
            b.body->getCollisionShape()->calculateLocalInertia(rb.mass, inertia);
            b.body->setMassProps(rb.mass, inertia);
            b.body->updateInertiaTensor();
            b.mass = rb.mass;
        }
        b.body->setGravity(rb.useGravity ? ToBt(g) : btVector3(0, 0, 0));
        b.body->setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
        // A factor of 0 cancels every turning effect, those from contacts included.
        b.body->setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
        const bool anyForce = pend.force != Vector3::Zero() || pend.torque != Vector3::Zero() ||
                              pend.impulse != Vector3::Zero() || pend.angularImpulse != Vector3::Zero();
        if (anyForce || pend.wake) b.body->activate(true);
        // A force in the same step beats a request to sleep, while sleep beats a bare request to
        // wake. A car's chassis stops but stays active, since setActivationState does not override
        // DISABLE_DEACTIVATION.
        if (pend.sleep && !anyForce) {
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            b.body->setActivationState(ISLAND_SLEEPING);
        }
        // Forces given per step: Bullet integrates F / m * dt and clears them after the step.
        b.body->applyCentralForce(ToBt(pend.force));
        b.body->applyTorque(ToBt(pend.torque));
        // Impulses change the velocity at once, whatever the step length: 10 N s on 2 kg adds 5
        // m/s.
        b.body->applyCentralImpulse(ToBt(pend.impulse));
        b.body->applyTorqueImpulse(ToBt(pend.angularImpulse));
        pend.force = pend.torque = pend.impulse = pend.angularImpulse = Vector3::Zero();
        pend.wake = pend.sleep = false;
    }
    // After the pending moves, which change nodes, and before the code below, which reads the
    // bodies' transforms.
    SyncPoses();
    for (auto& b : bodies) {
        // Taken after SyncPoses, so that a body placed by hand is swept from its new place and not
        // across the jump.
        if (b->body && b->sweepRadius > 0.0f) b->stepStart = b->body->getWorldTransform().getOrigin();
        if (b->vehicle && b->vehicle->vehicle) UpdateVehicleBeforeStep(*b, dt);
    }
}

namespace {
/// The first thing a body's swept sphere meets: not itself, only what its layers and the pair
/// rules let it touch, no triggers, and nothing it is moving away from.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(btRigidBody* me, const btVector3& from, const btVector3& to, btOverlappingPairCache* pairs,
                  btDispatcher* dispatcher)
        : ClosestConvexResultCallback(from, to), _me(me), _pairs(pairs), _dispatcher(dispatcher) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other == _me || !ClosestConvexResultCallback::needsCollision(proxy)) return false;
        // Asks the same filter as the broadphase, LayerFilter, so the sweep stops only at things
        // the body could collide with.
        if (!_pairs->needsBroadphaseCollision(_me->getBroadphaseHandle(), proxy)) return false;
        return _dispatcher->needsCollision(_me, other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // Returning without calling the base class leaves the closest hit as it was, so the object
        // is passed through.
        if (!result.m_hitCollisionObject->hasContactResponse()) return 1.0f;
        const btVector3 motion = m_convexToWorld - m_convexFromWorld;
        // Bullet may hand the normal over in the hit object's own space; it must be turned to
        // world space to be compared with the motion.
        const btVector3 normal =
            normalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A body leaving the floor has normal (0, 1, 0) and, say, motion (0, 0.5, 0). The product
        // 0.5 is not negative, so the floor does not hold it back.
        if (normal.dot(motion) >= 0.0f) return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    btRigidBody* _me;
    btOverlappingPairCache* _pairs;
    btDispatcher* _dispatcher;
};
}  // namespace

void PhysicsWorld::Impl::SweepFastBodies() {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (!b.body || !b.inWorld || b.kinematic || !(b.sweepRadius > 0.0f)) continue;
        btTransform end = b.body->getWorldTransform();
        const btVector3 from = b.stepStart;
        const btVector3 to = end.getOrigin();
        // Squared lengths save a root: with a threshold of 0.1, a move of 0.3 gives 0.09 against
        // 0.01 and is swept.
        if ((to - from).length2() <= b.sweepThreshold * b.sweepThreshold) continue;
        btSphereShape probe(b.sweepRadius);
        SweepCallback hit(b.body.get(), from, to, world.getPairCache(), &dispatcher);
        hit.m_collisionFilterGroup = b.body->getBroadphaseHandle()->m_collisionFilterGroup;
        hit.m_collisionFilterMask = b.body->getBroadphaseHandle()->m_collisionFilterMask;
        // Only the origin differs between the two ends, since turning a sphere changes nothing.
        btTransform start = end;
        start.setOrigin(from);
        world.convexSweepTest(&probe, start, end, hit);
        // A hit right at the start means the body was already touching something; putting it back
        // there on every tick would pin it in place.
        if (!hit.hasHit() || hit.m_closestHitFraction <= 1e-4f) continue;
        // Where it met the surface; the next tick's contact takes its speed into the surface.
        end.setOrigin(from.lerp(to, hit.m_closestHitFraction));
        b.body->setWorldTransform(end);
        b.body->setInterpolationWorldTransform(end);
        if (b.motion) b.motion->setWorldTransform(end);
    }
}

void PhysicsWorld::Impl::PostStep() {
    boxesChecked = false;
    // Comes before the write-back, so that nodes receive the corrected place.
    SweepFastBodies();
    // Parents before children, so a child's world placement is set against its parent's new one.
    std::vector<BodyRecord*> order;
    for (auto& b : bodies)
        if (b->body && b->inWorld && !b->kinematic) order.push_back(b.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
    for (BodyRecord* b : order) {
        Rigidbody& rb = *b->rigidbody;
        Node& node = rb.GetNode();
        const btTransform& t = b->body->getWorldTransform();
        // The node of a sleeping body is left alone once it has been written, so its placement
        // does not change for nothing.
        if (b->body->isActive() || !b->written) {
            node.SetPosition(FromBt(t.getOrigin()));
            node.SetRotation(FromBt(t.getRotation()));
        }
        // Read back from the node and not from Bullet: under a turned or scaled parent the node
        // may return slightly other bits than were set, and SyncPoses would take the difference
        // for a move by hand.
        b->writtenPosition = node.Position();
        b->writtenRotation = node.Rotation();
        b->written = true;
        rb._velocity = FromBt(b->body->getLinearVelocity());
        rb._angularVelocity = FromBt(b->body->getAngularVelocity());
    }
    for (auto& b : bodies) {
        if (!b->body || !b->kinematic) continue;
        // Bullet derived these from the change of pose during the step.
        b->rigidbody->_velocity = FromBt(b->body->getLinearVelocity());
        b->rigidbody->_angularVelocity = FromBt(b->body->getAngularVelocity());
    }
    for (auto& rp : colliders) {
        ColliderRecord& r = *rp;
        // Followers can be placed only now that their nodes have the new pose. The contacts
        // collected below still come from where they stood during the step.
        if (r.object && r.inWorld && r.owner && !r.owner->kinematic) MoveStandalone(r, ColliderWorldPose(r));
    }
    for (auto& b : bodies)
        if (b->vehicle && b->vehicle->vehicle) UpdateWheelsAfterStep(*b, Time::FixedDeltaTime());
    CollectTriggers();
    // Nodes and Bullet agree at this point, so a query in the same frame and tick can skip the
    // pose pass.
    syncedFrame = Time::FrameCount();
    syncedTick = tick;
}

// A standalone object names its collider directly. For a compound the child index leads to the
// shape and its user pointer to the record.
Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    const ObjectInfo* info = InfoOf(object);
    if (!info) return nullptr;
    if (info->collider) return info->collider->collider;
    if (info->body && info->body->compound && childIndex >= 0 &&
        childIndex < info->body->compound->getNumChildShapes()) {
        auto* rec =
            static_cast<ColliderRecord*>(info->body->compound->getChildShape(childIndex)->getUserPointer());
        return rec ? rec->collider : nullptr;
    }
    // Without a usable child index, a body with one collider still has a clear answer; with
    // several, the result is null.
    if (info->body && info->body->children.size() == 1) return info->body->children.front()->collider;
    return nullptr;
}

// Gives the layer bits of anything the object may stand for, and 0 for an unknown object, which
// matches no mask. For a body the union is as fresh as the last SyncPoses.
std::uint32_t PhysicsWorld::Impl::ObjectLayerUnion(const btCollisionObject* object) const {
    const ObjectInfo* info = InfoOf(object);
    if (!info) return 0;
    if (info->body) return info->body->layerMaskUnion | (1u << (static_cast<unsigned>(info->layer) & 31u));
    return 1u << (static_cast<unsigned>(info->layer) & 31u);
}

// Returns, in x alone, a length that reaches from the origin past the farthest corner of the whole
// broadphase box, with 1 m to spare. For a box from (0, 0, 0) to (10, 0, 0) and origin 0 this is
// 11.
btVector3 PhysicsWorld::Impl::WorldExtentFrom(const btVector3& origin) const {
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    btScalar far = 0;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose low or high on each axis: i = 5 takes hi.x, lo.y and hi.z.
        const btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(),
                               (i & 4) ? hi.z() : lo.z());
        far = std::max(far, (corner - origin).length());
    }
    return btVector3(far + 1.0f, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Triggers

void PhysicsWorld::Impl::CollectTriggers() {
    // Builds the set of touching pairs afresh from the step's contact manifolds; enters and exits
    // are its differences from the set of the step before.
    std::set<TriggerPair> now;
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const ObjectInfo* a = InfoOf(m->getBody0());
        const ObjectInfo* b = InfoOf(m->getBody1());
        if (!a || !b || !((a->flags | b->flags) & Trigger)) continue;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // Bullet also keeps contact points that are still a small gap apart; only a distance
            // of 0 or less counts as touching.
            if (pt.getDistance() > 0.0f) continue;
            // The point's index names the compound child, so it is used for bodies only. For a
            // standalone object ColliderOf needs no index.
            Collider* ca = ColliderOf(m->getBody0(), a->body ? pt.m_index0 : -1);
            Collider* cb = ColliderOf(m->getBody1(), b->body ? pt.m_index1 : -1);
            if (!ca || !cb || ca == cb) continue;
            if (!ca->isTrigger && !cb->isTrigger) continue;
            TriggerPair pair;
            // The lower sequence always goes first, so (7, 3) and (3, 7) become the same entry,
            // and several contact points of one pair count once.
            const bool order = ca->Sequence() < cb->Sequence();
            pair.a = order ? ca->Sequence() : cb->Sequence();
            pair.b = order ? cb->Sequence() : ca->Sequence();
            pair.first = order ? ca : cb;
            pair.second = order ? cb : ca;
            now.insert(pair);
        }
    }
    for (const TriggerPair& old : touching)
        if (!now.count(old)) pendingExits.push_back(old);
    std::vector<TriggerPair> entered;
    for (const TriggerPair& p : now)
        if (!touching.count(p)) entered.push_back(p);
    // Replaced only after both comparisons have read the old set.
    touching = std::move(now);
    pendingEnters.insert(pendingEnters.end(), entered.begin(), entered.end());
}

namespace {
void CallOnNode(World& world, Collider& receiverSide, Collider& other, bool enter) {
    // A handler may destroy components or change the node's list, so the receivers are listed up
    // front and each one, like the other collider, is looked up again right before its call.
    Ref<Collider> receiverRef(&receiverSide), otherRef(&other);
    Node& node = receiverSide.GetNode();
    std::vector<Ref<Component>> targets;
    for (const auto& comp : node.Components()) targets.emplace_back(comp.get());
    for (auto& t : targets) {
        Component* comp = t.Get();
        Collider* o = otherRef.Get();
        if (!comp || !o) continue;
        if (enter)
            world.CallTriggerEnter(*comp, *o);
        else
            world.CallTriggerExit(*comp, *o);
    }
}
}  // namespace

void PhysicsWorld::Impl::DispatchTriggers() {
    if (pendingExits.empty() && pendingEnters.empty()) return;
    World* w = World::CurrentOrNull();
    // Moved out before any handler runs: a pair that a handler causes, say by disabling a
    // collider, goes into the emptied lists and waits for the next dispatch.
    std::vector<TriggerPair> exits = std::move(pendingExits);
    std::vector<TriggerPair> enters = std::move(pendingEnters);
    pendingExits.clear();
    pendingEnters.clear();
    if (!w) return;
    // Exits come from both RemoveCollider and CollectTriggers, in mixed order; enters were read
    // from a sorted set.
    std::sort(exits.begin(), exits.end());
    for (const TriggerPair& p : exits) {
        Collider* a = p.first.Get();
        Collider* b = p.second.Get();
        if (!a || !b) continue;
        CallOnNode(*w, *a, *b, false);
        // The first side's handlers may have destroyed either collider, so both are fetched again
        // before the second side is told.
        if ((a = p.first.Get()) && (b = p.second.Get())) CallOnNode(*w, *b, *a, false);
    }
    for (const TriggerPair& p : enters) {
        Collider* a = p.first.Get();
        Collider* b = p.second.Get();
        if (!a || !b) continue;
        CallOnNode(*w, *a, *b, true);
        if ((a = p.first.Get()) && (b = p.second.Get())) CallOnNode(*w, *b, *a, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Vehicles

void PhysicsWorld::Impl::RebuildVehicle(BodyRecord& b) {
    b.vehicleDirty = false;
    if (b.vehicle && b.vehicle->vehicle) world.removeVehicle(b.vehicle->vehicle.get());
    b.vehicle.reset();
    std::vector<WheelRecord*> mine;
    for (auto& w : wheels)
        if (w->owner == &b) mine.push_back(w.get());
    // A wheel that has lost its car must not keep an index into a vehicle that no longer lists it.
    for (auto& w : wheels)
        if (w->owner != &b && w->index >= 0 && !w->owner) w->index = -1;
    // Without wheels the body simply stays a body; its old vehicle is already gone.
    if (mine.empty() || !b.body) return;
    // Hierarchy order (the order gameplay lists wheels in), ties by creation.
    std::vector<WheelCollider*> ordered = b.rigidbody->GetNode().GetComponentsInChildren<WheelCollider>(true);
    std::stable_sort(mine.begin(), mine.end(), [&](const WheelRecord* x, const WheelRecord* y) {
        auto ix = std::find(ordered.begin(), ordered.end(), x->wheel) - ordered.begin();
        auto iy = std::find(ordered.begin(), ordered.end(), y->wheel) - ordered.begin();
        return ix < iy;
    });
    auto v = std::make_unique<VehicleRecord>();
    v->raycaster = std::make_unique<VehicleRaycaster>(this, b.body.get());
    btRaycastVehicle::btVehicleTuning tuning;
    v->vehicle = std::make_unique<SubsteppedVehicle>(tuning, b.body.get(), v->raycaster.get());
    // Axis numbers for right, up and forward: x, y and z.
    v->vehicle->setCoordinateSystem(0, 1, 2);
    const btTransform inverse = b.body->getWorldTransform().inverse();
    for (std::size_t i = 0; i < mine.size(); ++i) {
        WheelCollider& wc = *mine[i]->wheel;
        const Node& n = wc.GetNode();
        // The suspension mount in the chassis's own space, which is where Bullet keeps it.
        const btVector3 connection = inverse * ToBt(n.Position() + n.Rotation() * wc.center);
        // Only a starting length, as UpdateVehicleBeforeStep sets it again with the preload:
        // travel 0.3 and target 0.5 give 0.15.
        const float rest = std::max(wc.suspensionDistance, 0.0f) *
                           (1.0f - Mathf::Clamp01(wc.suspensionSpring.targetPosition));
        v->vehicle->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0), rest,
                             std::max(wc.radius, 0.01f), tuning, false);
        // Must follow the order of the addWheel calls, because getWheelInfo is asked by this
        // number.
        mine[i]->index = static_cast<int>(i);
    }
    v->wheels = mine;
    // A chassis that fell asleep would no longer answer to engine or steering.
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    world.addVehicle(v->vehicle.get());
    b.vehicle = std::move(v);
}

void PhysicsWorld::Impl::UpdateVehicleBeforeStep(BodyRecord& b, float dt) {
    SubsteppedVehicle& v = *b.vehicle->vehicle;
    // The sub-step rule by the car's speed at the start of the step.
    const float speed = b.body->getLinearVelocity().length();
    // With a threshold of 5 and 12 sub-steps below it, a car at 3 m/s turns its wheels 12 times
    // per step; from 5 m/s on substepsAbove applies. Never fewer than 1, as the brake below
    // divides by it.
    v.substeps = std::max(speed < b.substepThreshold ? b.substepsBelow : b.substepsAbove, 1);
    b.substepsTaken = v.substeps;
    const float chassisMass = std::max(b.mass, 0.001f);
    const btTransform inverse = b.body->getWorldTransform().inverse();
    for (WheelRecord* wr : b.vehicle->wheels) {
        WheelCollider& wc = *wr->wheel;
        btWheelInfo& info = v.getWheelInfo(wr->index);
        const float radius = std::max(wc.radius, 0.01f);
        const float travel = std::max(wc.suspensionDistance, 0.0f);
        const float target = Mathf::Clamp01(wc.suspensionSpring.targetPosition);
        // The spring carries the wheel's share of the car's weight at its target position, as a
        // loaded suspension does: its unloaded length lies that far beyond the target.
        const float sprungMass = chassisMass / static_cast<float>(b.vehicle->wheels.size());
        // A 1200 kg car on 4 wheels puts 300 kg on each: 300 * 9.81 / 35000 is about 0.084 m of
        // preload. The body's own gravity is used, so a car with useGravity off gets none, and a
        // spring of 0 would divide by zero.
        const float preload = wc.suspensionSpring.spring > 0.0f
                                  ? sprungMass * b.body->getGravity().length() / wc.suspensionSpring.spring
                                  : 0.0f;
        const float rest = travel * (1.0f - target) + preload;
        const Node& n = wc.GetNode();
        // Bullet's spring and damper act per unit of chassis mass.
        info.m_suspensionStiffness = std::max(wc.suspensionSpring.spring, 0.0f) / chassisMass;
        info.m_wheelsDampingCompression = std::max(wc.suspensionSpring.damper, 0.0f) / chassisMass;
        info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
        info.m_suspensionRestLength1 = rest;
        // Bullet wants centimetres here. Taking at least the rest length puts Bullet's lower
        // limit, rest minus travel, at zero or below, so the spring can be pressed in fully.
        info.m_maxSuspensionTravelCm = std::max(rest, travel) * 100.0f;
        info.m_maxSuspensionForce = 1e9f;
        info.m_wheelsRadius = radius;
        // Computed again before each step, so a wheel node moved against the chassis takes its
        // mount along.
        info.m_chassisConnectionPointCS = inverse * ToBt(n.Position() + n.Rotation() * wc.center);
        info.m_frictionSlip =
            std::max(wc.sidewaysFriction.extremumValue * wc.sidewaysFriction.stiffness, 0.0f);
        // Forces applied higher up roll the car less.
        const float comHeight = std::max(-info.m_chassisConnectionPointCS.y() + rest + radius, 0.05f);
        // With the mount 0.2 below the centre, rest 0.234 and radius 0.35, comHeight is 0.784; a
        // force point 0.3 up then gives 1 - 0.3 / 0.784, about 0.62.
        info.m_rollInfluence = Mathf::Clamp(1.0f - wc.forceAppPointDistance / comHeight, 0.05f, 1.0f);
        v.setSteeringValue(wc.steerAngle * Mathf::Deg2Rad, wr->index);
        // Torque over radius is the force at the tread: 400 N m on a 0.4 m wheel gives 1000 N.
        v.applyEngineForce(wc.motorTorque / radius, wr->index);
        // Bullet's brake is the largest stopping impulse of one wheel sub-step.
        v.setBrake(std::max(wc.brakeTorque, 0.0f) / radius * dt / static_cast<float>(v.substeps), wr->index);
    }
    // Bullet's vehicle brakes after the chassis has integrated, so a braked car would creep down a
    // slope by gravity's share of each step. Braked wheels on the ground also hold before the
    // step, within their brake's impulse.
    std::vector<WheelRecord*> holding;
    for (WheelRecord* wr : b.vehicle->wheels) {
        const btWheelInfo& info = v.getWheelInfo(wr->index);
        // The contact is the one from the previous step, since this step's wheel rays are cast
        // inside stepSimulation. A driven wheel is left out, so this hold does not fight the
        // engine.
        if (info.m_raycastInfo.m_isInContact && wr->wheel->brakeTorque > 0.0f &&
            wr->wheel->motorTorque == 0.0f)
            holding.push_back(wr);
    }
    if (holding.empty() || b.kinematic) return;
    const btVector3 com = b.body->getCenterOfMassPosition();
    const btVector3 gravityStep = b.body->getGravity() * dt;
    for (WheelRecord* wr : holding) {
        const btWheelInfo& info = v.getWheelInfo(wr->index);
        btVector3 axle = info.m_raycastInfo.m_wheelAxleWS;
        const btVector3& normal = info.m_raycastInfo.m_contactNormalWS;
        // Takes out the part along the normal, so the axle lies in the ground plane. If almost
        // nothing is left, there is no rolling direction and the wheel is skipped.
        axle -= normal * axle.dot(normal);
        if (axle.length2() < 1e-8f) continue;
        // Normal (0, 1, 0) and axle (-1, 0, 0) give (0, 0, 1), the car's forward axis.
        const btVector3 forward = normal.cross(axle.normalized());
        // The speed of the contact point, plus what gravity is about to add in this step, so that
        // the hold cancels the creep before it happens.
        const btVector3 rel =
            b.body->getVelocityInLocalPoint(info.m_raycastInfo.m_contactPointWS - com) + gravityStep;
        const float budget =
            std::max(wr->wheel->brakeTorque, 0.0f) / std::max(info.m_wheelsRadius, 0.01f) * dt;
        // The holding wheels share the stopping impulse evenly: 1000 kg rolling at 0.1 m/s on 2
        // wheels needs 50 N s from each. A brake torque of 1500 on a 0.3 m wheel over 0.02 s
        // allows 100, so the car is held.
        const float impulse =
            Mathf::Clamp(-rel.dot(forward) * b.mass / static_cast<float>(holding.size()), -budget, budget);
        // Applied at the centre of mass, so holding does not pitch or turn the car.
        b.body->applyCentralImpulse(forward * impulse);
    }
}

void PhysicsWorld::Impl::UpdateWheelsAfterStep(BodyRecord& b, float dt) {
    btRaycastVehicle& v = *b.vehicle->vehicle;
    // The wheels' last turn was one sub-step's.
    dt /= static_cast<float>(std::max(b.vehicle->vehicle->substeps, 1));
    for (WheelRecord* wr : b.vehicle->wheels) {
        WheelCollider& wc = *wr->wheel;
        // Bullet placed the wheel in this step's vehicle update (re-placing it here would clear
        // its contact).
        const btWheelInfo& info = v.getWheelInfo(wr->index);
        auto& s = wc._state;
        s.grounded = info.m_raycastInfo.m_isInContact;
        // Positive when the spring is pressed in: rest 0.234 and length 0.2 give 0.034.
        s.compression = info.m_suspensionRestLength1 - info.m_raycastInfo.m_suspensionLength;
        s.spinAngle = info.m_rotation * Mathf::Rad2Deg;
        // m_deltaRotation is the turn of the last sub-step alone, in radians: 0.1 over 0.005 s is
        // 20 rad/s.
        s.angularVelocity = dt > 0.0f ? info.m_deltaRotation / dt : 0.0f;
        // Reset first, so a wheel in the air does not go on reporting its last contact.
        s.hit = WheelHit{};
        if (s.grounded) {
            s.hit.point = FromBt(info.m_raycastInfo.m_contactPointWS);
            s.hit.normal = FromBt(info.m_raycastInfo.m_contactNormalWS);
            const btVector3 axle = info.m_raycastInfo.m_wheelAxleWS;
            // Bullet's own rolling direction (the axle points to the car's left): a wheel rolling
            // with the ground has no forward slip.
            btVector3 fwd = info.m_raycastInfo.m_contactNormalWS.cross(axle);
            if (fwd.length2() > 0) fwd.normalize();
            s.hit.forwardDir = FromBt(fwd);
            s.hit.sidewaysDir = FromBt(-axle);
            s.hit.force = info.m_wheelsSuspensionForce;
            const btVector3 vel = b.body->getVelocityInLocalPoint(info.m_raycastInfo.m_contactPointWS -
                                                                  b.body->getCenterOfMassPosition());
            const float along = vel.dot(fwd);
            const float side = vel.dot(-axle);
            const float surface = s.angularVelocity * info.m_wheelsRadius;
            // Slip is relative to the ground speed, but to no less than 1 m/s, or a nearly
            // standing car would show huge values: tread 10.5 on ground 10 gives 0.05, tread 0.5
            // on ground 0 gives 0.5.
            const float denom = std::max(std::fabs(along), 1.0f);
            s.hit.forwardSlip = (surface - along) / denom;
            s.hit.sidewaysSlip = side / denom;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Service

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
PhysicsWorld::~PhysicsWorld() = default;

// Returns null without a current world or when that world has no physics service yet; it does not
// create one, as Ensure does.
PhysicsWorld* PhysicsWorld::Get() {
    World* w = World::CurrentOrNull();
    return w ? w->GetService<PhysicsWorld>() : nullptr;
}

PhysicsWorld& PhysicsWorld::Ensure(World& world) { return world.EnsureService<PhysicsWorld>(); }

void PhysicsWorld::PhysicsStep(float fixedDeltaTime) {
    // The negated test turns away NaN along with zero and negative steps.
    if (!(fixedDeltaTime > 0.0f)) return;
    _impl->PreStep(fixedDeltaTime);
    // One Bullet step of exactly the fixed step: no interpolation, no sub-step accumulation.
    _impl->world.stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
    _impl->PostStep();
}

void PhysicsWorld::AfterPhysicsStep() {
    // Handlers run before the tick moves on, so their queries use the poses PostStep left without
    // copying them again. The new tick then makes the next query look at the nodes afresh.
    _impl->DispatchTriggers();
    ++_impl->tick;
}

void PhysicsWorld::NodeRemoved(Node& node) {
    // Each component matches at most one branch. Colliders are removed with nodeGoing set, so
    // their pairs vanish without an exit call into a node that is leaving.
    for (const auto& comp : node.Components()) {
        if (auto* c = dynamic_cast<Collider*>(comp.get()))
            _impl->RemoveCollider(*c, true);
        else if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
            _impl->RemoveBody(*rb);
        else if (auto* w = dynamic_cast<WheelCollider*>(comp.get()))
            _impl->RemoveWheel(*w);
    }
    // Pairs whose collider lives on this node are dropped without exits.
    for (auto it = _impl->touching.begin(); it != _impl->touching.end();) {
        const Collider* a = it->first.Get();
        const Collider* b = it->second.Get();
        // A reference that no longer resolves counts as gone as well, so a pair with a destroyed
        // collider does not linger in the set.
        if (!a || !b || &a->GetNode() == &node || &b->GetNode() == &node)
            it = _impl->touching.erase(it);
        else
            ++it;
    }
}

// Unlike SyncForQuery this runs the pose pass every time, so nodes moved by hand are seen within
// the same frame. Noting frame and tick spares the next query a second pass.
void PhysicsWorld::SyncTransforms() {
    _impl->SyncStructure(false);
    _impl->SyncPoses();
    _impl->syncedFrame = Time::FrameCount();
    _impl->syncedTick = _impl->tick;
}

// Counts colliders that take part in the simulation, as standalone objects or as compound
// children; a record whose shape could not be built is left out.
std::size_t PhysicsWorld::ColliderCount() const {
    std::size_t n = 0;
    for (const auto& c : _impl->colliders)
        if (c->inWorld || c->childIndex >= 0) ++n;
    return n;
}

std::size_t PhysicsWorld::BodyCount() const {
    std::size_t n = 0;
    for (const auto& b : _impl->bodies)
        if (b->inWorld) ++n;
    return n;
}

}  // namespace Engine
