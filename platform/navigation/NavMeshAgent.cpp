/*
 * Moves agents along the navigation mesh and keeps their paths current. The public calls mostly
 * record a request or answer from stored values; the planning and walking happen later, when
 * Animate hands each enabled agent to StepAgent. An agent shares its position, path and flags with
 * a per-agent state that holds its Detour corridor, found by sequence number. Enabling must come
 * first, since it assigns that number and creates the state. A step then settles where the agent
 * stands, handles a pending request, refreshes the corners and finally walks.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FrameProfiler.h"
#include "platform/navigation/NavigationInternal.h"

namespace Engine {

using NavigationDetail::AgentState;

namespace {
// Incremented before use, so the first agent gets 1 and 0 can mean "not numbered yet".
std::uint64_t g_agentSequence = 0;

// Bounded even for a radius set in code: a box the size of the world searches every polygon.
Vector3 Extents(const NavMeshAgent& a) {
    // The default radius 0.5 and height 2 give {1, 2, 1}.
    const float across = std::clamp(a.radius * 2.0f, 0.5f, 20.0f);
    return {across, std::clamp(a.height, 1.0f, 40.0f), across};
}
}  // namespace

// Speed may be 0, which StepAgent treats as plan-only.
void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
    // Ranges: a huge radius made every path query search the whole mesh for minutes.
    t.Field("speed", &NavMeshAgent::speed)
        .Range(0.0, 100.0)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Range(0.0, 1000.0)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Range(0.0, 36000.0)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Range(0.0, 1000.0)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("radius", &NavMeshAgent::radius)
        .Range(0.01, 10.0)
        .Field("height", &NavMeshAgent::height)
        .Range(0.01, 20.0)
        .Field("baseOffset", &NavMeshAgent::baseOffset)
        .Range(-100.0, 100.0)
        .Field("isStopped", &NavMeshAgent::isStopped)
        .Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .State("remainingDistance", &NavMeshAgent::RemainingDistance)
        .State("hasPath", &NavMeshAgent::_hasPath);
}

void NavMeshAgent::OnEnable() {
    // The number survives disabling, so an agent enabled again returns to its old place in the
    // stepping order.
    if (!_sequence) _sequence = ++g_agentSequence;
    _position = GetNode().Position() - Vector3{0.0f, baseOffset, 0.0f};
    _steeringTarget = _position;
    if (World* w = GetNode().GetWorld()) NavigationService::Ensure(*w).Backend().AddAgent(*this);
}

// The destination is kept. After re-enabling, the first placement on the mesh marks it pending
// again and the path is planned anew.
void NavMeshAgent::OnDisable() {
    if (auto* nav = NavigationService::Get()) nav->Backend().RemoveAgent(*this);
    _velocity = Vector3::Zero();
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (!IsActiveAndEnabled()) return false;
    _destination = target;
    _hasDestination = true;
    _pathPending = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    _hasDestination = false;
    _pathPending = false;
    _hasPath = false;
    // The corridor is left alone; with _hasPath false, the next step zeroes the velocity and the
    // agent stands still.
    _path.ClearCorners();
    _remaining = 0.0f;
    _steeringTarget = _position;
}

bool NavMeshAgent::Warp(Vector3 position) {
    NavigationService* nav = NavigationService::Get();
    if (!nav || !nav->IsBaked()) return false;
    Vector3 onMesh;
    if (!nav->Backend().Nearest(position, Extents(*this), onMesh)) return false;
    _position = onMesh;
    // Makes the next step rebuild the corridor at the new place, even for a hop short enough to
    // pass as ordinary movement.
    _warped = true;
    _velocity = Vector3::Zero();
    if (updatePosition) GetNode().SetPosition(onMesh + Vector3{0.0f, baseOffset, 0.0f});
    if (_hasDestination) _pathPending = true;
    return true;
}

float NavMeshAgent::RemainingDistance() const {
    if (!_hasDestination) return 0.0f;
    // Infinity keeps a test such as "remaining <= stoppingDistance" from reporting arrival right
    // after SetDestination.
    if (_pathPending || !_hasPath) return Mathf::Infinity;
    return _remaining;
}

void NavMeshAgent::SetNextPosition(Vector3 position) {
    _position = position;
    // Holds for one step: it stops a plan-only agent from taking its position from the node, and
    // StepAgent then clears it.
    _positionSet = true;
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& path) const {
    NavigationService* nav = NavigationService::Get();
    // Cleared before the service is checked, so a failed call leaves an empty, invalid path and
    // not the caller's old corners.
    path.ClearCorners();
    return nav && nav->Backend().Plan(_position, target, path);
}

// ---------------------------------------------------------------------------------------------
// Stepping, in the service

void NavigationService::Impl::AddAgent(NavMeshAgent& agent) {
    if (std::find(agents.begin(), agents.end(), &agent) != agents.end()) return;
    // Keeps the list sorted by sequence, so agents step in the order they were first enabled,
    // whatever the order of later re-enabling.
    auto at = std::upper_bound(agents.begin(), agents.end(), agent._sequence,
                               [](std::uint64_t s, const NavMeshAgent* a) { return s < a->_sequence; });
    agents.insert(at, &agent);
    AgentState& st = states[agent._sequence];
    st.corridor.init(kMaxPath);
    // Forces the first step to look up a polygon before the corridor is used.
    st.placed = false;
    st.wroteNode = false;
}

void NavigationService::Impl::RemoveAgent(NavMeshAgent& agent) {
    std::erase(agents, &agent);
    states.erase(agent._sequence);
}

void NavigationService::Impl::UpdateCorners(NavMeshAgent& a, AgentState& st) {
    // Empties the corners directly because ClearCorners would also reset the status, which must
    // outlast this refresh.
    a._path.corners.clear();
    const float* pos = st.corridor.getPos();
    const float* target = st.corridor.getTarget();
    float corners[kMaxCorners * 3];
    int n = 0;
    query->findStraightPath(pos, target, st.corridor.getPath(), st.corridor.getPathCount(), corners, nullptr,
                            nullptr, &n, kMaxCorners);
    for (int i = 0; i < n; ++i)
        a._path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    // Corners (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7, with (3,0,0) as the steering target.
    float remaining = 0.0f;
    for (std::size_t i = 1; i < a._path.corners.size(); ++i)
        remaining += Vector3::Distance(a._path.corners[i - 1], a._path.corners[i]);
    a._remaining = remaining;
    // The first corner is the agent's own position; steer for the next one.
    a._steeringTarget = a._path.corners.size() > 1
                            ? a._path.corners[1]
                            : (a._path.corners.empty() ? a._position : a._path.corners[0]);
}

void NavigationService::Impl::StepAgent(NavMeshAgent& a, AgentState& st, float dt) {
    Node& node = a.GetNode();
    const Vector3 lift{0.0f, a.baseOffset, 0.0f};
    const bool planOnly = !a.updatePosition || a.speed <= 0.0f;

    // Where the agent stands: its node for plan-only agents (or when the node was moved by hand),
    // else where it walked to.
    Vector3 want = a._position;
    if (planOnly && !a._positionSet) want = node.Position() - lift;
    if (!planOnly && st.wroteNode && node.Position() != st.written) want = node.Position() - lift;
    a._positionSet = false;

    const float wantPos[3] = {want.x, want.y, want.z};
    bool relocate = !st.placed || a._warped;
    if (!relocate) {
        const float* cur = st.corridor.getPos();
        const float jump = Vector3::Distance(want, {cur[0], cur[1], cur[2]});
        // With radius 0.5 a jump over 2 m relocates, while radius 0.1 falls back to the 1 m floor.
        // Shorter moves slide the corridor along the mesh and keep the path. The polygon check
        // catches references the present mesh no longer accepts.
        if (jump > std::max(a.radius * 4.0f, 1.0f) ||
            !query->isValidPolyRef(st.corridor.getFirstPoly(), &filter))
            relocate = true;
        else
            st.corridor.movePosition(wantPos, query, &filter);
    }
    if (relocate) {
        Vector3 onMesh;
        const dtPolyRef ref = Nearest(want, Extents(a), onMesh);
        if (!ref) {
            a._onMesh = false;
            // The lookup is repeated on each step until a polygon is found; a pending request
            // waits meanwhile.
            st.placed = false;
            return;
        }
        const float p[3] = {onMesh.x, onMesh.y, onMesh.z};
        // Resetting shrinks the corridor to one polygon and so loses the route, which is why an
        // existing destination is planned again below, in this same step.
        st.corridor.reset(ref, p);
        st.placed = true;
        a._warped = false;
        if (a._hasDestination) a._pathPending = true;
    }
    a._onMesh = true;
    {
        const float* cur = st.corridor.getPos();
        a._position = {cur[0], cur[1], cur[2]};
    }

    // Plan.
    if (a._pathPending) {
        // Cleared before planning, so an unreachable destination is not searched for again every
        // frame; a new SetDestination or a relocation asks again.
        a._pathPending = false;
        Vector3 end;
        const dtPolyRef endRef = Nearest(a._destination, Extents(a), end);
        if (!endRef) {
            a._hasPath = false;
            a._path.ClearCorners();
            a._path.status = NavMeshPathStatus::PathInvalid;
            st.corridor.reset(st.corridor.getFirstPoly(), st.corridor.getPos());
        } else {
            const float e[3] = {end.x, end.y, end.z};
            // A destination that only moved a little (a chased target, the same waypoint set every
            // frame) slides the end of a complete corridor, and keeps a partial one, instead of
            // planning anew; partial paths are planned again now and then.
            bool slid = false;
            st.sincePlan += dt;
            // plannedFor changes only on a full plan, not on a slide, so small moves add up and a
            // slowly drifting target still gets a new plan once it is kSlideDistance away.
            if (a._hasPath && st.corridor.getPathCount() > 0 &&
                Vector3::Distance(a._destination, st.plannedFor) < kSlideDistance) {
                if (a._path.status == NavMeshPathStatus::PathComplete) {
                    st.corridor.moveTargetPosition(e, query, &filter);
                    const float* moved = st.corridor.getTarget();
                    // The slide counts only if the corridor's end reached the destination's
                    // polygon and lies within 5 cm of it; an end held back by a mesh edge leads to
                    // a full plan.
                    slid = st.corridor.getLastPoly() == endRef &&
                           Vector3::Distance({moved[0], moved[1], moved[2]}, end) < 0.05f;
                } else {
                    slid = st.sincePlan < kPartialReplanSeconds;
                }
            }
            if (!slid) {
                dtPolyRef path[kMaxPath];
                int count = 0;
                query->findPath(st.corridor.getFirstPoly(), endRef, st.corridor.getPos(), e, &filter, path,
                                &count, kMaxPath);
                if (count > 0) {
                    float target[3] = {e[0], e[1], e[2]};
                    // When the goal cannot be reached, findPath ends at another polygon. The
                    // target is then moved onto that last polygon, because a corridor's target has
                    // to lie in its final polygon.
                    const bool partial = path[count - 1] != endRef;
                    if (partial) query->closestPointOnPoly(path[count - 1], e, target, nullptr);
                    st.corridor.setCorridor(target, path, count);
                    st.plannedFor = a._destination;
                    st.sincePlan = 0.0f;
                    a._path.status =
                        partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
                    a._hasPath = true;
                } else {
                    a._hasPath = false;
                    a._path.status = NavMeshPathStatus::PathInvalid;
                }
            }
        }
    }
    if (!a._hasPath) {
        a._steeringTarget = a._position;
        a._velocity = Vector3::Zero();
        a._remaining = 0.0f;
        return;
    }
    UpdateCorners(a, st);
    // Shortcut the corridor toward the corner after next when it is in plain view (a local ray on
    // the mesh), as paths planned long ago drift from the best line.
    if (a._path.corners.size() > 2) {
        const Vector3 next = a._path.corners[2];
        const float n[3] = {next.x, next.y, next.z};
        const int before = st.corridor.getPathCount();
        const dtPolyRef second = before > 1 ? st.corridor.getPath()[1] : 0;
        // The range is 30 radii: 15 m for radius 0.5, and at least 9 m through the 0.3 floor.
        st.corridor.optimizePathVisibility(n, std::max(a.radius, 0.3f) * 30.0f, query, &filter);
        // The corners are stale only if the shortcut changed the corridor, seen by a new length or
        // a different second polygon.
        if (st.corridor.getPathCount() != before || (before > 1 && st.corridor.getPath()[1] != second))
            UpdateCorners(a, st);
    }

    // Walk (agents that move themselves).
    if (planOnly || a.isStopped || dt <= 0.0f) {
        a._velocity = planOnly ? Vector3::Zero()
                               : Vector3::MoveTowards(a._velocity, Vector3::Zero(), a.acceleration * dt);
        // A stopped agent that still has speed goes on to the code below, so it coasts to rest on
        // the mesh.
        if (planOnly || a._velocity == Vector3::Zero()) return;
    }
    const float toGo = a._remaining - a.stoppingDistance;
    float desiredSpeed = a.isStopped ? 0.0f : a.speed;
    if (toGo <= 0.0f)
        desiredSpeed = 0.0f;
    else if (a.autoBraking && a.acceleration > 0.0f)
        desiredSpeed = std::min(desiredSpeed, std::sqrt(2.0f * a.acceleration * toGo));
    Vector3 dir = a._steeringTarget - a._position;
    // Steering is horizontal; the height comes from the corridor after the move.
    dir.y = 0.0f;
    const float len = dir.Magnitude();
    dir = len > 1e-5f ? dir / len : Vector3::Zero();
    a._velocity = Vector3::MoveTowards(a._velocity, dir * desiredSpeed, std::max(a.acceleration, 0.0f) * dt);
    // Never overshoot the end of the path.
    Vector3 step = a._velocity * dt;
    // At 3.5 m/s a 0.1 s frame covers 0.35 m; with 0.2 m to go the step is cut to 0.2.
    if (toGo > 0.0f && step.Magnitude() > toGo) step = step.Normalized() * toGo;
    const Vector3 next = a._position + step;
    const float np[3] = {next.x, next.y, next.z};
    // The corridor confines the move to the mesh, so the agent may end short of the wanted point.
    // Its position is therefore read back.
    st.corridor.movePosition(np, query, &filter);
    const float* cur = st.corridor.getPos();
    a._position = {cur[0], cur[1], cur[2]};
    node.SetPosition(a._position + lift);
    // Read back from the node so that the next step's inequality test detects moves made by
    // others, not a difference from storing the value.
    st.written = node.Position();
    st.wroteNode = true;
    if (a.updateRotation) {
        Vector3 flat = a._velocity;
        flat.y = 0.0f;
        // Nearly at rest, the velocity gives no usable heading, so the node keeps its rotation.
        if (flat.SqrMagnitude() > 1e-6f)
            node.SetRotation(Quaternion::RotateTowards(node.Rotation(), Quaternion::LookRotation(flat),
                                                       a.angularSpeed * dt));
    }
    // Refreshed after the move, so that remaining distance and steering target match the new
    // position.
    UpdateCorners(a, st);
}

void NavigationService::Animate(float deltaTime) {
    PhaseTimer timer(FramePhase::Navigation);
    Impl& impl = *_impl;
    // Without a query the agents are left untouched, and their requests stay pending.
    if (!impl.query) return;
    // A copy: an agent's node may be removed by nothing here, but the list must not shift under us.
    const std::vector<NavMeshAgent*> agents = impl.agents;
    for (NavMeshAgent* a : agents) {
        auto it = impl.states.find(a->_sequence);
        // An agent disabled earlier in this loop has already lost its state and is skipped.
        if (it == impl.states.end() || !a->IsActiveAndEnabled()) continue;
        impl.StepAgent(*a, it->second, deltaTime);
    }
}

}  // namespace Engine
