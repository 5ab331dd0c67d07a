/*
 * Moves an upright capsule through the physics world by sweeping it, not by letting the solver
 * push it. Move first frees the capsule from overlaps, then lifts it by any rise and step height,
 * slides it sideways along obstacles, and lowers it again; if the step ended on a face that is too
 * high or too steep, the whole path is redone without stepping. All of these world queries share
 * one MoverContext, whose filter decides what counts as solid. When nothing moved, the result is
 * kept in a memo on the collider record and reused while inputs and surroundings stay bitwise the
 * same. SimpleMove adds gravity on top and relies on the grounded state left by the previous Move.
 */
#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/Time.h"
#include "platform/physics/PhysicsInternal.h"

namespace Engine {

using namespace PhysicsDetail;

void CharacterController::Reflect(TypeBuilder<CharacterController>& t) {
    ReflectCollider(t);
    t.Field("height", &CharacterController::height)
        .Field("radius", &CharacterController::radius)
        .Field("center", &CharacterController::center)
        .Field("stepOffset", &CharacterController::stepOffset)
        .Field("slopeLimit", &CharacterController::slopeLimit)
        .Field("skinWidth", &CharacterController::skinWidth)
        .Field("minMoveDistance", &CharacterController::minMoveDistance)
        .Field("detectCollisions", &CharacterController::detectCollisions)
        .State("isGrounded", &CharacterController::_grounded)
        .State("velocity", &CharacterController::_velocity);
}

namespace {

constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};

// The capsule mover's view of the world: Bullet sweeps and contact tests of its capsule against
// everything solid it may meet (not itself, not its own subtree, not triggers, not layers the
// matrix keeps apart; only static geometry while its own collisions are off).
struct MoverContext {
    // Holds references into one Move call, so a context must not outlive it.
    PhysicsWorld::Impl& impl;
    ColliderRecord& self;
    btConvexShape& shape;
    const Node& node;
    int layer;
    bool solidOnly;  // detectCollisions off: static geometry only

    // A `childIndex` of -1 means that no particular part is known yet, as in the broadphase
    // filters.
    bool Accepts(const btCollisionObject* o, int childIndex) const {
        if (o == self.object.get()) return false;
        const auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
        if (!info || (info->flags & (Trigger | NoCollisions | Empty))) return false;
        if (solidOnly && !(info->flags & Static)) return false;
        if (!LayersCollide(layer, info->layer)) return false;
        const Collider* c = impl.ColliderOf(o, childIndex);
        // When a body yields no collider for the index, its first child stands in for it. A body
        // without children is then judged by its flags and layer alone.
        if (info->body && !c)
            c = info->body->children.empty() ? nullptr : info->body->children.front()->collider;
        if (c) {
            if (c->isTrigger) return false;
            const Node& n = c->GetNode();
            if (&n == &node || n.IsChildOf(node)) return false;
            if (!LayersCollide(layer, n.Layer())) return false;
        }
        return true;
    }
};

// `distance` is measured along the sweep in metres, and `normal` faces against the motion.
struct SweepHit {
    bool hit = false;
    float distance = 0.0f;
    Vector3 normal;
    Vector3 point;
};

// Keeps the nearest accepted hit. Returning `m_closestHitFraction` unchanged drops a candidate and
// lets the sweep go on looking.
struct MoverSweep : btCollisionWorld::ConvexResultCallback {
    const MoverContext& ctx;
    btVector3 direction;
    SweepHit best;
    MoverSweep(const MoverContext& c, const btVector3& d) : ctx(c), direction(d) {}
    // The full exclusion test here, before Bullet's exact test: a soldier's own bones and hit
    // zones sit inside its capsule and would otherwise cost a penetration test on every move.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ctx.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), -1);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // A hit at an equal fraction replaces the earlier one, so the order in which objects are
        // visited can decide the result.
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A normal of no length cannot be normalized and would fill the result with NaN.
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        // Surfaces we move along or away from do not block.
        if (n.dot(direction) > -1e-4f) return m_closestHitFraction;
        // Only for a body does this index name a part; for a mesh collider Bullet puts a triangle
        // number in the same field, so -1 is passed below instead.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const auto* info = static_cast<const ObjectInfo*>(r.m_hitCollisionObject->getUserPointer());
        if (!ctx.Accepts(r.m_hitCollisionObject, info && info->body ? child : -1))
            return m_closestHitFraction;
        // Narrowed only after every test has passed; doing it earlier would let a rejected object
        // hide a solid one behind it.
        m_closestHitFraction = r.m_hitFraction;
        best.hit = true;
        best.normal = FromBt(n);
        best.point = FromBt(r.m_hitPointLocal);
        return r.m_hitFraction;
    }
};

struct MoverContacts : btCollisionWorld::ContactResultCallback {
    const MoverContext& ctx;
    const btCollisionObject* probe;
    // Bullet reports overlap as a negative distance, so this start value ignores contacts less
    // than 0.1 mm deep.
    float deepest = -1e-4f;
    Vector3 push;
    MoverContacts(const MoverContext& c, const btCollisionObject* p) : ctx(c), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != probe && ctx.Accepts(o, -1);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        const float d = cp.getDistance();
        if (d >= deepest) return 0;
        const bool probeIsA = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        const auto* info = static_cast<const ObjectInfo*>(other->getUserPointer());
        if (!ctx.Accepts(other, info && info->body ? (probeIsA ? index1 : index0) : -1)) return 0;
        // The normal on B points from B toward A.
        const btVector3 n = probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        // `d` is negative here, so `-d` is the depth: an overlap of 0.03 m with an upward normal
        // gives a push of 0.03 m up.
        deepest = d;
        push = FromBt(n * -d);
        return 0;
    }
};

// `dir` must have unit length, or the returned distance is not in metres. A hit at fraction 0.4 of
// a 0.5 m sweep comes back as 0.2 m.
SweepHit Sweep(const MoverContext& ctx, Vector3 from, Vector3 dir, float distance) {
    SweepHit none;
    // Written as a negated comparison so that a NaN distance is turned away too.
    if (!(distance > 1e-6f)) return none;
    const btTransform a(btQuaternion::getIdentity(), ToBt(from));
    const btTransform b(btQuaternion::getIdentity(), ToBt(from + dir * distance));
    MoverSweep cb(ctx, ToBt(dir));
    ctx.impl.world.convexSweepTest(&ctx.shape, a, b, cb, 0.0f);
    if (cb.best.hit) cb.best.distance = cb.m_closestHitFraction * distance;
    return cb.best;
}

// Pushes the capsule out of whatever it has sunk into (after crouch changes, moving platforms).
Vector3 Depenetrate(const MoverContext& ctx, Vector3 pos) {
    btCollisionObject probe;
    probe.setCollisionShape(&ctx.shape);
    // Each round resolves only the deepest contact, since moving out of one object can change the
    // others. It stops once nothing is deeper than 0.1 mm, and after four rounds at the latest.
    for (int i = 0; i < 4; ++i) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
        MoverContacts cb(ctx, &probe);
        ctx.impl.world.contactTest(&probe, cb);
        if (cb.deepest >= -1e-4f) break;
        // The extra one percent carries the capsule just past the surface, so rounding does not
        // leave it touching: 0.03 m becomes 0.0303 m.
        pos += cb.push * 1.01f;
    }
    return pos;
}

// The face under a contact: a short ray down just inside it, so a step's edge reads as the
// step's top and a steep face reads as steep.
Vector3 SurfaceNormal(const MoverContext& ctx, Vector3 contact, Vector3 capsuleCentre, Vector3 fallback) {
    Vector3 inward = capsuleCentre - contact;
    inward.y = 0.0f;
    const float len = inward.Magnitude();
    // The ray is shifted 1 cm horizontally toward the capsule's axis. A contact right under the
    // axis gives no direction, so there the ray stays in place.
    inward = len > 1e-5f ? inward / len * 0.01f : Vector3::Zero();
    // The ray starts 5 cm above the contact so that it begins outside the surface, and ends 10 cm
    // below it.
    const btVector3 from = ToBt(contact + inward + kUp * 0.05f);
    const btVector3 to = ToBt(contact + inward - kUp * 0.1f);
    struct Down : btCollisionWorld::ClosestRayResultCallback {
        const MoverContext& ctx;
        Down(const btVector3& f, const btVector3& t, const MoverContext& c)
            : ClosestRayResultCallback(f, t), ctx(c) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return ctx.Accepts(o, -1);
        }
    } cb(from, to, ctx);
    ctx.impl.world.rayTest(from, to, cb);
    if (!cb.hasHit()) return fallback;
    btVector3 n = cb.m_hitNormalWorld;
    if (n.length2() < 1e-12f) return fallback;
    return FromBt(n.normalized());
}

// The face met by a sideways sweep: a short ray along the motion just under the contact, so the
// edge of a ledge reads as its vertical face and a ramp reads as the ramp.
Vector3 FaceAhead(const MoverContext& ctx, Vector3 contact, Vector3 dir, Vector3 fallback) {
    // Spans 5 cm on either side of the contact and runs 1 cm lower, so it passes below a ledge's
    // upper edge.
    const btVector3 from = ToBt(contact - dir * 0.05f - kUp * 0.01f);
    const btVector3 to = ToBt(contact + dir * 0.05f - kUp * 0.01f);
    struct Ahead : btCollisionWorld::ClosestRayResultCallback {
        const MoverContext& ctx;
        Ahead(const btVector3& f, const btVector3& t, const MoverContext& c)
            : ClosestRayResultCallback(f, t), ctx(c) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ctx.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), -1);
        }
    } cb(from, to, ctx);
    ctx.impl.world.rayTest(from, to, cb);
    if (!cb.hasHit() || cb.m_hitNormalWorld.length2() < 1e-12f) return fallback;
    return FromBt(cb.m_hitNormalWorld.normalized());
}

// Compares bits, not values: 0.0 and -0.0 differ, while identical NaNs match. For the memo a
// needless difference only costs a full move.
bool SameFloats(const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * n) == 0; }

// Leaves out the fourth float of btVector3, which is no part of the position and may hold
// anything.
bool SameVector(const btVector3& a, const btVector3& b) { return SameFloats(a.m_floats, b.m_floats, 3); }

bool SameVector(Vector3 a, Vector3 b) {
    const float fa[3] = {a.x, a.y, a.z}, fb[3] = {b.x, b.y, b.z};
    return SameFloats(fa, fb, 3);
}

bool SamePose(const btTransform& a, const btTransform& b) {
    return SameVector(a.getOrigin(), b.getOrigin()) && SameVector(a.getBasis()[0], b.getBasis()[0]) &&
           SameVector(a.getBasis()[1], b.getBasis()[1]) && SameVector(a.getBasis()[2], b.getBasis()[2]);
}

// Every object the mover's filter lets through whose broadphase box comes within `reach` of the
// capsule's box at `centre`, in the broadphase's order (which is the order every sweep and contact
// test of the move visits them in). False when one is a body: its parts pass the filter one by one.
bool SolidsAround(const MoverContext& ctx, Vector3 centre, float reach, std::vector<MoverMemo::Seen>& out) {
    struct Collect : btBroadphaseAabbCallback {
        const MoverContext& ctx;
        std::vector<MoverMemo::Seen>& out;
        bool bodies = false;
        Collect(const MoverContext& c, std::vector<MoverMemo::Seen>& o) : ctx(c), out(o) {}
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!ctx.Accepts(o, -1)) return true;
            const auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
            // Returning true keeps the broadphase query going; the flag alone makes the final
            // answer false.
            if (!info->collider) {
                bodies = true;
                return true;
            }
            // The pose is recorded with the object, so SameSolids notices a solid that has moved
            // since.
            out.push_back({o, info->collider->attachSerial, o->getWorldTransform()});
            return true;
        }
    } cb(ctx, out);
    // Callers pass vectors that still hold an earlier result.
    out.clear();
    btVector3 lo, hi;
    ctx.shape.getAabb(btTransform(btQuaternion::getIdentity(), ToBt(centre)), lo, hi);
    const btVector3 grow(reach, reach, reach);
    ctx.impl.broadphase.aabbTest(lo - grow, hi + grow, cb);
    return !cb.bodies;
}

// Compares position by position, so the same solids in another order count as different; order
// matters because it can settle ties between equal hits.
bool SameSolids(const std::vector<MoverMemo::Seen>& a, const std::vector<MoverMemo::Seen>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].object != b[i].object || a[i].attached != b[i].attached || !SamePose(a[i].pose, b[i].pose))
            return false;
    return true;
}

}  // namespace

// The early returns give None and leave `_grounded` and `_velocity` as the last completed move set
// them.
CollisionFlags CharacterController::Move(Vector3 motion) {
    _flags = CollisionFlags::None;
    if (!IsActiveAndEnabled() || !PhysicsRecord()) return _flags;
    auto& r = *static_cast<ColliderRecord*>(PhysicsRecord());
    PhysicsWorld::Impl& impl = *r.impl;
    impl.SyncForQuery();
    // Height, radius or centre changed since the capsule was built (crouching): rebuild it now.
    if (!(impl.ComputeKey(r) == r.key) || !r.object ||
        ((r.info.flags & NoCollisions) != 0) == detectCollisions) {
        // The old object leaves the world before its shape is replaced, because a Bullet object
        // refers to its shape by pointer.
        impl.Detach(r);
        impl.BuildShape(r, impl.ComputeKey(r));
        if (r.shape) impl.AttachStandalone(r);
    }
    if (!r.shape || !r.object) return _flags;

    Node& node = GetNode();
    const Vector3 startNode = node.Position();
    // From the node's position to the capsule's centre in world space. All sweeps work on the
    // centre, and the same offset is taken off again at the end.
    const Vector3 offset = node.Rotation() * center;
    MoverContext ctx{
        impl, r, *static_cast<btConvexShape*>(r.shape.get()), node, node.Layer(), !detectCollisions};
    // Distance kept from surfaces: a `skinWidth` of 0.04 gives 0.01 m, while the default 0.08
    // already reaches the 0.02 m limit. Sweeps look this much further and stops fall this much
    // short, so a capsule at rest does not start its next sweep in contact.
    const float gap = Mathf::Clamp(skinWidth * 0.25f, 0.002f, 0.02f);
    // The y of a unit normal is the cosine of its slope, so a face is walkable when `n.y` is at
    // least this value, about 0.707 for 45 degrees.
    const float walkableCos = std::cos(Mathf::Clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
    // A capsule is never shorter than its two round ends: height 0.8 with radius 0.5 gives 0.5,
    // not 0.4.
    const float halfHeight = std::max(height * 0.5f, radius);

    // The call still runs, and overlaps are still resolved. With zero motion no sweep is made, so
    // the flags stay None and `_grounded` becomes false.
    if (motion.SqrMagnitude() < minMoveDistance * minMoveDistance) motion = Vector3::Zero();

    // A mover standing still, asked the same as last time with the same solids around it, would
    // do what it did then: its result is taken over without a sweep or contact test.
    const Vector3 standing = startNode + offset;
    const Quaternion turn = node.Rotation();
    // Every number that can change the outcome belongs in this list; a new setting left out would
    // let the memo answer with a stale result. `motion` is taken after the cut above, so all
    // motions that are too short count as equal.
    const std::array<float, 19> inputs = {startNode.x, startNode.y, startNode.z, turn.x,         turn.y,
                                          turn.z,      turn.w,      motion.x,    motion.y,       motion.z,
                                          height,      radius,      center.x,    center.y,       center.z,
                                          stepOffset,  slopeLimit,  skinWidth,   minMoveDistance};
    // Covers the furthest any sweep of this move can look, plus half a metre. A motion of 0.1 with
    // the default settings gives 0.1 + 0.3 + 0.08 + 0.5 = 0.98 m.
    const float reach = motion.Magnitude() + std::max(stepOffset, 0.0f) + std::max(skinWidth, 0.0f) + 0.5f;
    if (!r.memo) r.memo = std::make_unique<MoverMemo>();
    MoverMemo& memo = *r.memo;
    // Kept between calls so that its storage is reused instead of allocated on every move.
    static thread_local std::vector<MoverMemo::Seen> around;
    // The order matters: plain comparisons come first, the broadphase query runs only if they all
    // match, and SameSolids reads the list that query has just filled.
    if (memo.valid && SameFloats(memo.inputs.data(), inputs.data(), 19) && memo.layer == ctx.layer &&
        memo.detectCollisions == detectCollisions && memo.object == r.object.get() &&
        memo.matrixVersion == GlobalSettings().version && SolidsAround(ctx, standing, reach, around) &&
        SameSolids(around, memo.seen)) {
        // A valid memo ended exactly where it began, so this leaves the node in place.
        node.SetPosition(memo.endNode);
        impl.MoveStandalone(r, impl.ColliderWorldPose(r));
        _flags = static_cast<CollisionFlags>(memo.flags);
        _grounded = Any(_flags & CollisionFlags::Below);
        const float dt = Time::DeltaTime();
        _velocity = dt > 0.0f ? (node.Position() - startNode) / dt : Vector3::Zero();
        return _flags;
    }

    // Both attempts below start from this freed position, so a rejected first one leaves no trace
    // in the second.
    const Vector3 origin = Depenetrate(ctx, standing);

    // Works on local positions and its output arguments only, without touching the node or the
    // world, which is what allows it to be run twice. Returns the new centre of the capsule.
    auto attempt = [&](bool allowStep, CollisionFlags& flags, bool& steppedOntoSteep) {
        flags = CollisionFlags::None;
        steppedOntoSteep = false;
        Vector3 pos = origin;
        const Vector3 horizontal{motion.x, 0.0f, motion.z};
        const float rise = std::max(motion.y, 0.0f);
        const float fall = std::max(-motion.y, 0.0f);
        // Stepping needs sideways motion and no rise, so a jump does not gain the step height as
        // well. The lift is limited to the capsule's full height.
        const float step = (allowStep && horizontal.SqrMagnitude() > 1e-12f && motion.y <= 1e-6f)
                               ? Mathf::Clamp(stepOffset, 0.0f, halfHeight * 2.0f)
                               : 0.0f;
        // 1. Up: the rise of the motion, plus the step height when walking.
        float stepTaken = 0.0f;
        if (rise + step > 0.0f) {
            const SweepHit up = Sweep(ctx, pos, kUp, rise + step + gap);
            float moved = rise + step;
            if (up.hit) {
                // Under a low ceiling the lift is cut short: a step of 0.3 that hits at 0.15 with
                // a gap of 0.02 lifts 0.13.
                moved = std::max(up.distance - gap, 0.0f);
                // A ceiling met only by the step's lift is not reported, since the caller did not
                // ask to go up.
                if (moved < rise + step && rise > 0.0f) flags = flags | CollisionFlags::Above;
            }
            pos += kUp * moved;
            // Only the part beyond the requested rise is remembered, because that is what phase 3
            // has to take back.
            stepTaken = std::max(moved - rise, 0.0f);
        }
        // 2. Along: slide along what blocks; steep faces are walls.
        Vector3 remaining = horizontal;
        // Each round uses up the way to one obstacle and redirects the rest; four rounds bound the
        // work in a corner, and motion left after them is dropped.
        for (int i = 0; i < 4 && remaining.SqrMagnitude() > 1e-12f; ++i) {
            const float len = remaining.Magnitude();
            const Vector3 dir = remaining / len;
            const SweepHit side = Sweep(ctx, pos, dir, len + gap);
            if (!side.hit) {
                pos += remaining;
                break;
            }
            const float go = std::max(side.distance - gap, 0.0f);
            pos += dir * go;
            Vector3 n = side.normal;
            // The capsule's round bottom can meet a ledge's edge with a normal that looks
            // walkable, so the face itself has to agree before it is treated as a ramp.
            if (n.y >= walkableCos && FaceAhead(ctx, side.point, dir, n).y >= walkableCos) {
                // The normal keeps its y here, so the projection below turns the rest uphill. On a
                // 30 degree ramp with normal (-0.5, 0.866, 0), a rest of (1, 0, 0) becomes (0.75,
                // 0.433, 0).
                flags = flags | CollisionFlags::Below;
            } else {
                flags = flags | CollisionFlags::Sides;
                // Flattened, so that sliding along a steep face cannot lift the capsule up it.
                n.y = 0.0f;
                const float nl = n.Magnitude();
                // A face pointing straight up or down has no sideways direction to slide along.
                if (nl < 1e-5f) break;
                n = n / nl;
            }
            Vector3 rest = dir * (len - go);
            // Removes the part that runs into the face. A rest of (0.6, 0, 0) against a wall with
            // normal (-0.707, 0, 0.707) becomes (0.3, 0, 0.3), half the way forward and half to
            // the side.
            rest = rest - n * Vector3::Dot(rest, n);
            if (Vector3::Dot(rest, horizontal) <= 0.0f) break;  // never turn back
            remaining = rest;
        }
        // 3. Down: undo the step and fall.
        const float down = stepTaken + fall;
        if (down > 0.0f) {
            const SweepHit low = Sweep(ctx, pos, -kUp, down + gap);
            if (low.hit) {
                pos -= kUp * std::max(low.distance - gap, 0.0f);
                flags = flags | CollisionFlags::Below;
                if (stepTaken > 0.0f) {
                    // The step must not have put the foot on anything higher than stepOffset, nor
                    // onto a face too steep to stand on.
                    const float footBefore = origin.y - halfHeight;
                    // Height of the contact above where the foot stood. The round bottom can rest
                    // on an edge higher than the lift itself, so this is measured and not assumed.
                    // With the foot at 0 and a step of 0.3, a contact at 0.25 goes on to the slope
                    // test and one at 0.35 is refused.
                    const float climb = low.point.y - footBefore;
                    if (climb > step + 0.01f) {
                        steppedOntoSteep = true;
                    } else if (climb > 0.01f) {
                        // A climb of up to 1 cm counts as level ground and skips this extra ray.
                        const Vector3 n = SurfaceNormal(ctx, low.point, pos, low.normal);
                        if (n.y < walkableCos) steppedOntoSteep = true;
                    }
                }
            } else {
                // Nothing below within reach: the step is fully undone and the whole fall applies,
                // as when walking off a ledge.
                pos -= kUp * down;
            }
        }
        return pos;
    };

    CollisionFlags flags;
    bool steep = false;
    Vector3 end = attempt(true, flags, steep);
    // The second run overwrites the flags of the first. Without a step `stepTaken` stays 0, so it
    // cannot be refused in turn.
    if (steep) end = attempt(false, flags, steep);

    const Vector3 endNode = end - offset;
    // Cleared first because the query below writes straight into `memo.seen`, even when it returns
    // false and the memo must not be used.
    memo.valid = false;
    // Only a move that was neither pushed out of an overlap nor displaced is remembered, which is
    // the usual case of standing on the ground while gravity presses down.
    if (SameVector(origin, standing) && SameVector(endNode, startNode) &&
        SolidsAround(ctx, standing, reach, memo.seen)) {
        memo.valid = true;
        memo.inputs = inputs;
        memo.layer = ctx.layer;
        memo.detectCollisions = detectCollisions;
        memo.object = r.object.get();
        memo.matrixVersion = GlobalSettings().version;
        memo.endNode = endNode;
        memo.flags = static_cast<std::uint8_t>(flags);
    }
    // The node moves first, so that the collider's pose computed next already reflects the new
    // position.
    node.SetPosition(endNode);
    impl.MoveStandalone(r, impl.ColliderWorldPose(r));
    _flags = flags;
    _grounded = Any(flags & CollisionFlags::Below);
    const float dt = Time::DeltaTime();
    // Measured from where the node really went, so a blocked move shows less speed than was asked
    // for and a push out of an overlap counts as motion. A zero delta time gives zero instead of a
    // division by zero.
    _velocity = dt > 0.0f ? (node.Position() - startNode) / dt : Vector3::Zero();
    return _flags;
}

// The y of `speed` is ignored; vertical motion comes from `_fallVelocity` alone.
bool CharacterController::SimpleMove(Vector3 speed) {
    const float dt = Time::DeltaTime();
    if (_grounded) _fallVelocity = Vector3::Zero();
    // Gravity is added even right after the reset, so each frame presses the capsule down and the
    // downward sweep can find the ground again. With gravity at -9.81 and a delta time of 0.02,
    // the first frame moves down 0.0039 m and the next one in the air 0.0078 m.
    _fallVelocity += Physics::Gravity() * dt;
    Move(Vector3{speed.x, 0.0f, speed.z} * dt + _fallVelocity * dt);
    return _grounded;
}

}  // namespace Engine
