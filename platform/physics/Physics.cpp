/*
 * Answers ray, sphere sweep and overlap queries against the current physics world, and holds the
 * global settings behind them: layer names, the layer ignore matrix, gravity and the trigger
 * default. A query checks its arguments, fetches the synchronised backend and runs a Bullet
 * callback. The callback filters twice, first whole collision objects by layer, then the single
 * collider behind each reported hit. What survives is turned into RaycastHit values or collider
 * pointers, with creation order settling ties. The layer file is read on the first access through
 * GlobalSettings, unless LoadSettings was called before that.
 */
#include "platform/physics/Physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

namespace Engine {

using namespace PhysicsDetail;

// ---------------------------------------------------------------------------------------------
// Settings

namespace {

// Resets only the names and the ignore matrix, so gravity and the trigger default survive a failed
// load. Slots not named here stay empty, and no pair of layers is ignored.
void BuiltInLayers(Settings& s) {
    s.names = {};
    s.names[0] = "Default";
    s.names[1] = "TransparentFX";
    s.names[2] = "Ignore Raycast";
    s.names[4] = "Water";
    s.names[5] = "UI";
    s.names[8] = "Player";
    s.names[9] = "Enemy";
    s.names[10] = "EnemyBase";
    s.names[11] = "Vehicle";
    s.ignore = {};
}

// Also set by a direct LoadSettings call, so that the first later access does not load the default
// file over the chosen one.
bool g_settingsLoaded = false;

// Gives the settings without starting a file load. LoadSettings needs this to avoid calling itself
// through GlobalSettings, and the static starts out with the built-in layers so it is usable
// before any file is read.
Settings& RawSettings() {
    static Settings s = [] {
        Settings init;
        BuiltInLayers(init);
        return init;
    }();
    return s;
}

}  // namespace

Settings& PhysicsDetail::GlobalSettings() {
    if (!g_settingsLoaded) {
        // Set before loading, so a missing or broken file is tried and logged once and not again
        // on each access.
        g_settingsLoaded = true;
        LayerMask::LoadSettings("settings/layers.json");
    }
    return RawSettings();
}

// Layers outside 0 to 31 count as colliding. One bit is enough to test because the writers of the
// matrix keep both halves equal. It reads the raw settings, so a caller that needs the file's
// matrix must have gone through GlobalSettings first.
bool PhysicsDetail::LayersCollide(int a, int b) {
    const Settings& s = RawSettings();
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (s.ignore[static_cast<std::size_t>(a)] & (1u << static_cast<unsigned>(b))) == 0;
}

// Builds the new tables in a local Settings and copies them over only at the end, so a file that
// turns out broken halfway never leaves a partly filled matrix. A path starting with '/' is used
// as it stands; others are resolved through Assets::ContentPath.
bool LayerMask::LoadSettings(const std::string& path) {
    g_settingsLoaded = true;
    Settings& s = RawSettings();
    const std::string full = (!path.empty() && path[0] == '/') ? path : Assets::ContentPath(path);
    std::ifstream in(full);
    if (!in) {
        Log::Error("LayerMask: cannot read layer settings '" + full + "'; using the built-in layers.");
        BuiltInLayers(s);
        return false;
    }
    // The last argument turns exceptions off: a syntax error yields a discarded value, which the
    // first check below catches.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    // Shared exit for content that was read but rejected. It raises the version because going back
    // to the built-in layers can change the matrix, and returns false so callers can write `return
    // bad(...)`.
    auto bad = [&](const std::string& why) {
        Log::Error("LayerMask: layer settings '" + full + "': " + why + "; using the built-in layers.");
        BuiltInLayers(s);
        ++s.version;
        return false;
    };
    if (j.is_discarded() || !j.is_object()) return bad("not a JSON object");
    const auto layers = j.find("layers");
    if (layers == j.end() || !layers->is_array() || layers->size() != 32)
        return bad("\"layers\" must list 32 names");
    Settings next;
    for (std::size_t i = 0; i < 32; ++i) {
        const auto& name = (*layers)[i];
        if (!name.is_string()) return bad("layer " + std::to_string(i) + " is not a string");
        next.names[i] = name.get<std::string>();
    }
    // A repeated name would make name lookups ambiguous, since they stop at the first match. Empty
    // names may repeat because they mark unnamed slots.
    for (std::size_t i = 0; i < 32; ++i)
        for (std::size_t k = i + 1; k < 32; ++k)
            if (!next.names[i].empty() && next.names[i] == next.names[k])
                return bad("layer name '" + next.names[i] + "' is used twice");
    // Searches the names just read. NameToLayer would search the ones still in force.
    auto indexOf = [&](const std::string& name) {
        for (std::size_t i = 0; i < 32; ++i)
            if (next.names[i] == name) return static_cast<int>(i);
        return -1;
    };
    // The list is optional; without it every pair of layers collides.
    if (const auto ignore = j.find("ignoreCollisions"); ignore != j.end()) {
        if (!ignore->is_array()) return bad("\"ignoreCollisions\" must be a list of name pairs");
        for (const auto& pair : *ignore) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return bad("\"ignoreCollisions\" entries must be pairs of layer names");
            const int a = indexOf(pair[0].get<std::string>());
            const int b = indexOf(pair[1].get<std::string>());
            if (a < 0 || b < 0)
                return bad("\"ignoreCollisions\" names an unknown layer ('" + pair[0].get<std::string>() +
                           "', '" + pair[1].get<std::string>() + "')");
            // Each pair is stored in both rows. With layers 8 and 9, row 8 gains bit 9 (512) and
            // row 9 gains bit 8 (256), so the order of a lookup does not matter.
            next.ignore[static_cast<std::size_t>(a)] |= 1u << static_cast<unsigned>(b);
            next.ignore[static_cast<std::size_t>(b)] |= 1u << static_cast<unsigned>(a);
        }
    }
    // Copies just these two tables, so gravity and the trigger default set earlier from code are
    // kept.
    s.names = next.names;
    s.ignore = next.ignore;
    ++s.version;
    return true;
}

// The match is exact, including case. The empty name is refused first, because it would otherwise
// match the first unnamed slot.
int LayerMask::NameToLayer(std::string_view name) {
    const Settings& s = GlobalSettings();
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < 32; ++i)
        if (s.names[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return GlobalSettings().names[static_cast<std::size_t>(layer)];
}

// With the built-in layers, "Player" (8) and "Enemy" (9) give 256 + 512 = 768. The bits are
// gathered in an unsigned value because layer 31 uses the sign bit of an int.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (std::string_view n : names)
        if (const int i = NameToLayer(n); i >= 0) mask |= 1u << static_cast<unsigned>(i);
    return static_cast<int>(mask);
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    unsigned mask = 0;
    for (const std::string& n : names)
        if (const int i = NameToLayer(n); i >= 0) mask |= 1u << static_cast<unsigned>(i);
    return static_cast<int>(mask);
}

Vector3 Physics::Gravity() { return GlobalSettings().gravity; }
// Fetching the settings through GlobalSettings means even a first call to a setter loads the layer
// file before the value is stored.
void Physics::SetGravity(Vector3 gravity) { GlobalSettings().gravity = gravity; }
bool Physics::QueriesHitTriggers() { return GlobalSettings().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { GlobalSettings().queriesHitTriggers = hit; }

// Changes both rows, keeping the matrix symmetric as LayersCollide expects. A layer outside 0 to
// 31 logs an error and changes nothing. The same layer may be given twice, which makes objects on
// that layer ignore each other.
void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        Log::Error("Physics: IgnoreLayerCollision(" + std::to_string(layerA) + ", " + std::to_string(layerB) +
                   ") needs layers 0 to 31.");
        return;
    }
    Settings& s = GlobalSettings();
    const auto a = static_cast<std::size_t>(layerA), b = static_cast<std::size_t>(layerB);
    if (ignore) {
        s.ignore[a] |= 1u << b;
        s.ignore[b] |= 1u << a;
    } else {
        s.ignore[a] &= ~(1u << b);
        s.ignore[b] &= ~(1u << a);
    }
    // Raised on each accepted call, even when the bits already had the requested value.
    ++s.version;
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    // Called only for its effect: the layer file must be loaded before LayersCollide reads the raw
    // settings.
    GlobalSettings();
    return !LayersCollide(layerA, layerB);
}

void Physics::SyncTransforms() {
    if (auto* w = PhysicsWorld::Get()) w->SyncTransforms();
}

// ---------------------------------------------------------------------------------------------
// Hits

Node* RaycastHit::GetNode() const { return collider ? collider->NodePtr() : nullptr; }
// Looked up when asked, so it reflects the hierarchy at that moment and not at the time of the
// cast. The hit holds a plain pointer, so the collider must still exist.
Rigidbody* RaycastHit::GetRigidbody() const { return collider ? collider->AttachedRigidbody() : nullptr; }

// Common entry for the queries that walk the world. It returns nullptr when there is no
// PhysicsWorld, and synchronises before handing out the backend so that no query walks it without
// that step.
PhysicsWorld::Impl* PhysicsDetail::QueryBackend() {
    PhysicsWorld* w = PhysicsWorld::Get();
    if (!w) return nullptr;
    PhysicsWorld::Impl& impl = w->Backend();
    impl.SyncForQuery();
    return &impl;
}

// The exact test for one collider. A trigger is refused by Ignore, or by UseGlobal while the
// global switch is off; Collide lets it through. Colliders that are not triggers depend on the
// layer mask alone.
bool PhysicsDetail::PassesQuery(const Collider& c, int layerMask, QueryTriggers triggers) {
    // Keeping the low five bits holds the shift below 32, where it is defined.
    const unsigned layer = static_cast<unsigned>(c.GetNode().Layer()) & 31u;
    if ((static_cast<unsigned>(layerMask) & (1u << layer)) == 0) return false;
    if (c.isTrigger) {
        if (triggers == QueryTriggers::Ignore) return false;
        if (triggers == QueryTriggers::UseGlobal && !RawSettings().queriesHitTriggers) return false;
    }
    return true;
}

namespace {

// A cheap early test on a whole collision object, whose colliders can sit on different layers. It
// compares the union of their layers, so passing here does not mean the collider that is hit is
// wanted; PassesQuery decides that later.
bool ObjectMayPass(const PhysicsWorld::Impl& impl, const btCollisionObject* o, int mask) {
    const auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
    if (!info || (info->flags & Empty)) return false;
    return (impl.ObjectLayerUnion(o) & static_cast<unsigned>(mask)) != 0;
}

// Turns a local normal by the object's rotation and makes it unit length. A zero vector cannot be
// normalised, so up is returned in its place.
btVector3 WorldNormal(const btCollisionObject* o, const btVector3& n, bool inWorld) {
    btVector3 w = inWorld ? n : o->getWorldTransform().getBasis() * n;
    const btScalar len = w.length();
    return len > 0 ? w / len : btVector3(0, 1, 0);
}

// Nearest hit of a ray under our mask and trigger rules; hits at the very origin (the origin is
// inside the collider) are skipped.
struct NearestRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& impl;
    int mask;
    QueryTriggers triggers;
    Collider* best = nullptr;
    btVector3 normal{0, 1, 0};
    NearestRay(const PhysicsWorld::Impl& i, int m, QueryTriggers t) : impl(i), mask(m), triggers(t) {
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;  // meshes are one-sided
    }
    /// Back to the state of a new callback, for another walk of the same ray.
    void Reset() {
        // A fraction of 1 is the far end of the ray. Keeping the earlier, smaller one would let
        // the previous walk's hit limit the next walk.
        m_closestHitFraction = 1.0f;
        m_collisionObject = nullptr;
        best = nullptr;
        normal = btVector3(0, 1, 0);
    }

    // Replaces Bullet's own group and mask test, so only the query's layer mask counts here.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMayPass(impl, static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= 0.0f || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        // For a compound shape Bullet reports the child number in m_triangleIndex, which tells the
        // colliders of one body apart. With no shape info, -1 is passed.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = impl.ColliderOf(r.m_collisionObject, child);
        // Returning the unchanged limit lets the ray carry on through a collider that was filtered
        // out, to whatever lies behind it.
        if (!c || !PassesQuery(*c, mask, triggers)) return m_closestHitFraction;
        // Equal fractions: the collider created first wins, whatever order Bullet visits them in.
        if (r.m_hitFraction == m_closestHitFraction && best && best->Sequence() < c->Sequence())
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = c;
        normal = WorldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace);
        return r.m_hitFraction;
    }
};

// Gathers each accepted hit along the ray. One collider may appear several times, in no useful
// order; RaycastAll sorts the list and removes repeats.
struct AllRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& impl;
    int mask;
    QueryTriggers triggers;
    struct Entry {
        float fraction;
        Collider* collider;
        btVector3 normal;
    };
    std::vector<Entry> hits;
    AllRay(const PhysicsWorld::Impl& i, int m, QueryTriggers t) : impl(i), mask(m), triggers(t) {
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMayPass(impl, static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = impl.ColliderOf(r.m_collisionObject, child);
        if (!c || !PassesQuery(*c, mask, triggers)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.push_back(
            {r.m_hitFraction, c, WorldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace)});
        // Returning a smaller fraction would make Bullet drop everything farther away.
        return m_closestHitFraction;  // keep looking
    }
};

// The sweep counterpart of NearestRay, with the same filters and tie rule. It also stores the
// contact point, which cannot be worked out from the distance alone as it can for a ray.
struct NearestSweep : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld::Impl& impl;
    int mask;
    QueryTriggers triggers;
    Collider* best = nullptr;
    btVector3 point, normal{0, 1, 0};
    NearestSweep(const PhysicsWorld::Impl& i, int m, QueryTriggers t) : impl(i), mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMayPass(impl, static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Touching or overlapping at the start does not count.
        if (r.m_hitFraction <= 0.0f || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = impl.ColliderOf(r.m_hitCollisionObject, child);
        if (!c || !PassesQuery(*c, mask, triggers)) return m_closestHitFraction;
        if (r.m_hitFraction == m_closestHitFraction && best && best->Sequence() < c->Sequence())
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = c;
        // Despite the member's name, Bullet supplies this point in world space, so it needs no
        // conversion.
        point = r.m_hitPointLocal;
        normal = WorldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
        return r.m_hitFraction;
    }
};

// Collects the colliders touching a probe object. Bullet calls it for each contact point, so a
// collider with several contacts is added several times; OverlapSphere removes the repeats.
struct OverlapCollect : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& impl;
    const btCollisionObject* self;
    int mask;
    QueryTriggers triggers;
    std::vector<Collider*> found;
    OverlapCollect(const PhysicsWorld::Impl& i, const btCollisionObject* s, int m, QueryTriggers t)
        : impl(i), self(s), mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self && ObjectMayPass(impl, o, mask);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0.0f) return 0;  // inside the margin only
        // The probe may come as either object of the pair, so find its side first and take the
        // other side's object and index.
        const bool zeroIsSelf = w0->getCollisionObject() == self;
        const btCollisionObject* other = zeroIsSelf ? w1->getCollisionObject() : w0->getCollisionObject();
        const int index = zeroIsSelf ? index1 : index0;
        const auto* info = static_cast<const ObjectInfo*>(other->getUserPointer());
        // The index names a child collider only when the object belongs to a body. For other
        // objects -1 is passed.
        Collider* c = impl.ColliderOf(other, info && info->body ? index : -1);
        if (c && PassesQuery(*c, mask, triggers)) found.push_back(c);
        return 0;
    }
};

RaycastHit MakeHit(Collider* c, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit h;
    h.point = FromBt(point);
    h.normal = FromBt(normal);
    h.distance = distance;
    h.collider = c;
    return h;
}

// Normalises in place, so that a fraction times the cast length is a distance in world units:
// (0,0,5) becomes (0,0,1). The negated comparison also refuses NaN, which a plain `len <= 1e-12f`
// would let past.
bool ValidDirection(Vector3& direction) {
    const float len = direction.Magnitude();
    if (!(len > 1e-12f) || !std::isfinite(len)) return false;
    direction = direction / len;
    return true;
}

// A finite end for the cast: the requested length, or the far side of everything in the world.
float CastLength(const PhysicsWorld::Impl& impl, Vector3 origin, float maxDistance) {
    // An infinite length cannot be used for the end point: infinity times a zero direction
    // component is NaN.
    if (std::isfinite(maxDistance)) return maxDistance;
    return impl.WorldExtentFrom(ToBt(origin)).x();
}

// Whether every simulated body lies inside the box the broadphase keeps for it. Bullet moves
// them after it has placed their boxes, so between steps a body may stand a little outside.
bool BodiesInsideTheirBoxes(PhysicsWorld::Impl& impl) {
    // The answer is cached, so many rays share one scan until boxesChecked is cleared.
    if (impl.boxesChecked) return impl.bodiesInBoxes;
    impl.boxesChecked = true;
    // Stored before the loop so that the early return below leaves the right cached answer.
    impl.bodiesInBoxes = false;
    for (const auto& b : impl.bodies) {
        // Kinematic bodies are left out because they are not simulated; bodies outside the world
        // or without a broadphase entry have no box to compare.
        if (!b->body || !b->inWorld || b->kinematic || !b->body->getBroadphaseHandle()) continue;
        btVector3 lo, hi;
        b->body->getCollisionShape()->getAabb(b->body->getWorldTransform(), lo, hi);
        const btBroadphaseProxy* proxy = b->body->getBroadphaseHandle();
        for (int i = 0; i < 3; ++i)
            if (lo[i] < proxy->m_aabbMin[i] || hi[i] > proxy->m_aabbMax[i]) return false;
    }
    impl.bodiesInBoxes = true;
    return true;
}

// The nearest hit of the whole ray from `from` to `to`. A long ray first walks only the tree
// nodes of its first few metres: every object it could meet closer than that is among them (each
// lies inside its box), so a hit found well within that reach is the whole ray's nearest, met
// with the same end points and so to the bit. Else the walk goes on farther, at last the whole.
void NearestAlong(PhysicsWorld::Impl& impl, const btVector3& from, const btVector3& to, float length,
                  NearestRay& cb) {
    constexpr float kFirstReach = 12.0f;
    constexpr float kMargin = 0.5f;  // far more than the rounding of the box tests
    // The shortcut relies on the boxes: a body sticking out of its box could be hit within the
    // reach while its box lies beyond it, and the short walk would miss it.
    if (length > kFirstReach && BodiesInsideTheirBoxes(impl)) {
        // The reach grows fourfold: a 100 metre ray tries 12, then 48, and then the whole ray,
        // because 192 exceeds its length.
        for (float reach = kFirstReach; reach < length; reach *= 4.0f) {
            impl.broadphase.rayReach = reach;
            impl.world.rayTest(from, to, cb);
            // Must be back at zero before any other walk, or that walk would be cut short too.
            impl.broadphase.rayReach = 0.0f;
            // On a 100 metre ray with reach 12, a hit at fraction 0.11 is 11 metres away, below
            // 11.5, and is final. One at 0.118 is 11.8 metres away, too close to the limit, so the
            // search starts again with reach 48.
            if (cb.best && cb.m_closestHitFraction * length < reach - kMargin) return;
            cb.Reset();
        }
    }
    impl.world.rayTest(from, to, cb);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Queries

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
    // Cleared first, so a miss never leaves the caller with an earlier hit.
    hit = RaycastHit{};
    // Written as a negation so that NaN is refused along with zero and negative distances. Bad
    // arguments return before the backend is synchronised.
    if (!(maxDistance > 0.0f) || !ValidDirection(direction)) return false;
    PhysicsWorld::Impl* impl = QueryBackend();
    if (!impl) return false;
    const float length = CastLength(*impl, origin, maxDistance);
    const btVector3 from = ToBt(origin), to = ToBt(origin + direction * length);
    NearestRay cb(*impl, layerMask, triggers);
    NearestAlong(*impl, from, to, length, cb);
    if (!cb.best) return false;
    // The fraction runs from origin to end point: 0.2 on a 50 metre cast is 10 metres.
    const float distance = cb.m_closestHitFraction * length;
    hit = MakeHit(cb.best, ToBt(origin + direction * distance), cb.normal, distance);
    return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    if (!(maxDistance > 0.0f) || !ValidDirection(direction)) return out;
    PhysicsWorld::Impl* impl = QueryBackend();
    if (!impl) return out;
    const float length = CastLength(*impl, origin, maxDistance);
    AllRay cb(*impl, layerMask, triggers);
    // Walks the full ray at once; the stepped search of NearestAlong can stop early and suits only
    // a nearest hit.
    impl->world.rayTest(ToBt(origin), ToBt(origin + direction * length), cb);
    // One hit per collider (a plane's two triangles can both report), the nearest.
    std::sort(cb.hits.begin(), cb.hits.end(), [](const AllRay::Entry& a, const AllRay::Entry& b) {
        // With the nearest first, the first entry seen for a collider is the one to keep. Creation
        // order makes equal distances come out the same way each time.
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.collider->Sequence() < b.collider->Sequence();
    });
    std::vector<const Collider*> seen;
    for (const auto& e : cb.hits) {
        if (std::find(seen.begin(), seen.end(), e.collider) != seen.end()) continue;
        seen.push_back(e.collider);
        const float distance = e.fraction * length;
        out.push_back(MakeHit(e.collider, ToBt(origin + direction * distance), e.normal, distance));
    }
    return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggers triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggers triggers) {
    hit = RaycastHit{};
    // A zero, negative or NaN radius turns the sweep into a plain ray.
    if (!(radius > 0.0f)) return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    if (!(maxDistance > 0.0f) || !ValidDirection(direction)) return false;
    PhysicsWorld::Impl* impl = QueryBackend();
    if (!impl) return false;
    const float length = CastLength(*impl, origin, maxDistance);
    btSphereShape sphere(radius);
    // A sphere looks the same from every side, so both ends use the identity rotation.
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + direction * length));
    NearestSweep cb(*impl, layerMask, triggers);
    impl->world.convexSweepTest(&sphere, from, to, cb, 0.0f);
    if (!cb.best) return false;
    const float distance = cb.m_closestHitFraction * length;
    // The distance is the travel of the centre, while the point lies on the surface hit. A sphere
    // of radius 0.5 heading straight at a wall 10 metres away travels about 9.5 metres and touches
    // at 10.
    hit = MakeHit(cb.best, cb.point, cb.normal, distance);
    return true;
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggers triggers) {
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask, QueryTriggers triggers) {
    const Vector3 d = end - start;
    // Raycast normalises the difference, and its length becomes the range. When both points are
    // the same the length is 0 and the result is false.
    return Raycast(start, d, hit, d.Magnitude(), layerMask, triggers);
}

bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              QueryTriggers triggers) {
    std::vector<Collider*> out;
    if (!(radius > 0.0f) || !std::isfinite(radius)) return out;
    PhysicsWorld::Impl* impl = QueryBackend();
    if (!impl) return out;
    btSphereShape sphere(radius);
    // A temporary object that is never added to the world. It and the sphere only need to live
    // until contactTest returns.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollect cb(*impl, &probe, layerMask, triggers);
    impl->world.contactTest(&probe, cb);
    out = std::move(cb.found);
    // Sorting by creation number also puts repeats of a collider side by side, which std::unique
    // needs in order to remove them.
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->Sequence() < b->Sequence(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Runs the complete overlap query and checks for an empty result, so it costs as much as
// OverlapSphere.
bool Physics::CheckSphere(Vector3 center, float radius, int layerMask, QueryTriggers triggers) {
    return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

}  // namespace Engine
