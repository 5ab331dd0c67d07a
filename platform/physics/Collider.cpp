/*
 * Ties colliders to the physics backend for as long as they are enabled, and reports their world
 * boxes. Enabling looks up the backend through the node's world. Disabling, destroying and
 * destruction go through the backend pointer kept in the collider's record instead, and do nothing
 * when there is no record. World boxes are computed on request from Bullet shapes, found either
 * through the collider's own collision object or through its child slot in a rigid body's compound
 * shape.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/TerrainData.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {
// Last number handed out. The first collider gets 1 and numbers are not returned, so a higher
// number means created later.
std::uint64_t g_colliderSequence = 0;
}  // namespace

Collider::Collider() : _sequence(++g_colliderSequence) {}

Collider::~Collider() {
    if (_record) static_cast<ColliderRecord*>(_record)->impl->RemoveCollider(*this, true);
}

void Collider::OnEnable() {
    if (World* w = GetNode().GetWorld()) PhysicsWorld::Ensure(*w).Backend().AddCollider(*this);
}

void Collider::OnDisable() {
    if (_record) static_cast<ColliderRecord*>(_record)->impl->RemoveCollider(*this, false);
}

void Collider::OnDestroy() {
    if (_record) static_cast<ColliderRecord*>(_record)->impl->RemoveCollider(*this, true);
}

// The search starts at the collider's own node. A disabled body is passed over, so an enabled one
// higher up can still be the answer.
Rigidbody* Collider::AttachedRigidbody() const {
    for (const Node* n = NodePtr(); n; n = n->Parent())
        if (auto* rb = n->GetComponent<Rigidbody>(); rb && rb->Enabled()) return rb;
    return nullptr;
}

Bounds Collider::GetBounds() const {
    const auto* r = static_cast<const ColliderRecord*>(_record);
    btVector3 lo, hi;
    if (r && r->object && r->inWorld) {
        r->object->getCollisionShape()->getAabb(r->object->getWorldTransform(), lo, hi);
    } else if (r && r->owner && r->owner->body && r->childIndex >= 0 && r->shape &&
               r->childIndex < r->owner->compound->getNumChildShapes()) {
        // The child transform is relative to the body, so the body's transform must be on the
        // left. The index test above keeps the lookup within the compound's current children.
        const btTransform t =
            r->owner->body->getWorldTransform() * r->owner->compound->getChildTransform(r->childIndex);
        r->shape->getAabb(t, lo, hi);
    } else {
        return Bounds(NodePtr() ? GetNode().Position() : Vector3::Zero(), Vector3::Zero());
    }
    Bounds b;
    // Bounds holds centre and half size: corners (0,0,0) and (2,4,6) give centre (1,2,3) and
    // extents (1,2,3).
    b.center = FromBt((lo + hi) * 0.5f);
    b.extents = FromBt((hi - lo) * 0.5f);
    return b;
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    ReflectCollider(t);
    t.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    ReflectCollider(t);
    t.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    ReflectCollider(t);
    t.Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    ReflectCollider(t);
    t.Field("sharedMesh", &MeshCollider::sharedMesh).Field("convex", &MeshCollider::convex);
}

void TerrainCollider::Reflect(TypeBuilder<TerrainCollider>& t) {
    ReflectCollider(t);
    t.Field("terrainData", &TerrainCollider::terrainData);
}

}  // namespace Engine
