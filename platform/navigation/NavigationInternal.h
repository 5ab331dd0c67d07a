#pragma once

// Private to platform/navigation: the Detour side of the navigation service.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/navigation/NavMesh.h"

namespace Engine {

namespace NavigationDetail {

/// What the service keeps per agent: its corridor through the mesh.
struct AgentState {
    dtPathCorridor corridor;
    bool placed = false;  // the corridor holds a valid start polygon
    Vector3 written;      // node position the agent last wrote (moving agents)
    bool wroteNode = false;
    Vector3 plannedFor;      // the destination the corridor was last planned for
    float sincePlan = 0.0f;  // seconds since that plan
};

}  // namespace NavigationDetail

struct NavigationService::Impl {
    static constexpr int kMaxPath = 256;
    static constexpr int kMaxCorners = 64;
    static constexpr unsigned short kWalkFlag = 1;
    static constexpr float kSlideDistance = 3.0f;
    static constexpr float kPartialReplanSeconds = 1.0f;

    Impl() {
        filter.setIncludeFlags(kWalkFlag);
        filter.setExcludeFlags(0);
    }
    ~Impl();

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    bool fromCache = false;
    std::string cacheFolder;
    bool cacheFolderSet = false;
    bool cacheSwept = false;  // stale temporaries of the cache folder removed

    // Agents in the order they were enabled (by their sequence), so stepping is deterministic.
    std::vector<NavMeshAgent*> agents;
    std::map<std::uint64_t, NavigationDetail::AgentState> states;

    void Drop();
    bool Load(const unsigned char* data, int size);
    /// The nearest polygon within `extents` (half sizes) of p, or 0.
    dtPolyRef Nearest(Vector3 p, Vector3 extents, Vector3& onMesh) const;
    /// Plans a straight path between two points.
    bool Plan(Vector3 from, Vector3 to, NavMeshPath& out) const;

    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    void StepAgent(NavMeshAgent& agent, NavigationDetail::AgentState& state, float dt);
    void UpdateCorners(NavMeshAgent& agent, NavigationDetail::AgentState& state);
};

}  // namespace Engine
