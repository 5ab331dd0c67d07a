#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Vector.h"
#include "platform/navigation/NavMesh.h"

namespace Engine {

class NavigationService;

/// A walker on the navigation mesh. Paths are planned with Detour in the navigation step (the
/// animation phase of the frame) after SetDestination; while `updatePosition` is on and `speed`
/// > 0 the agent moves its node along the path, else it only plans and its position follows its
/// node (characters moved by root motion). Path values read between a SetDestination and the
/// next navigation step describe the previous path (PathPending() tells).
class NavMeshAgent : public Component {
public:
    /// Top speed m/s, acceleration m/s², turning deg/s.
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;
    /// The agent stops this far from its destination.
    float stoppingDistance = 0.0f;
    /// Slows down near the destination.
    bool autoBraking = true;
    float radius = 0.5f;
    float height = 2.0f;
    /// Height of the node above the mesh.
    float baseOffset = 0.0f;
    /// Stops the agent on its path (the path is kept).
    bool isStopped = false;
    /// Whether the agent writes its node's position and its rotation.
    bool updatePosition = true;
    bool updateRotation = true;

    static void Reflect(TypeBuilder<NavMeshAgent>& t);

    /// Asks for a path to `target` (planned in the next navigation step). False when the agent
    /// is disabled or not on a mesh.
    bool SetDestination(Vector3 target);
    /// Where the agent was last sent; meaningful only while HasDestination().
    Vector3 Destination() const { return _destination; }
    /// True from a SetDestination until ResetPath: an unset destination is not the origin.
    bool HasDestination() const { return _hasDestination; }
    /// Clears the path.
    void ResetPath();
    /// Puts the agent at a point on the mesh (and its node there when updatePosition); false
    /// when no mesh is near.
    bool Warp(Vector3 position);

    /// Distance along the path from the agent to its end; Infinity while a path is pending or
    /// unknown, 0 with no destination.
    float RemainingDistance() const;
    /// The next corner the agent heads for (its position when it has no path).
    Vector3 SteeringTarget() const { return _steeringTarget; }
    bool PathPending() const { return _pathPending; }
    bool HasPath() const { return _hasPath; }
    NavMeshPathStatus PathStatus() const { return _path.status; }
    /// The corners of the present path from the agent's position.
    const NavMeshPath& Path() const { return _path; }
    bool IsOnNavMesh() const { return _onMesh; }
    /// Velocity of the agent on the mesh, m/s (0 for plan-only agents).
    Vector3 Velocity() const { return _velocity; }
    /// Where the agent stands on the mesh; with updatePosition off, set it to tell the agent
    /// where its node went.
    Vector3 NextPosition() const { return _position; }
    void SetNextPosition(Vector3 position);
    /// Plans a path from the agent now without taking it.
    bool CalculatePath(Vector3 target, NavMeshPath& path) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationService;
    Vector3 _destination;
    Vector3 _position;
    Vector3 _steeringTarget;
    Vector3 _velocity;
    NavMeshPath _path;
    float _remaining = 0.0f;
    bool _hasDestination = false;
    bool _pathPending = false;
    bool _hasPath = false;
    bool _onMesh = false;
    bool _warped = false;
    bool _positionSet = false;
    std::uint64_t _sequence = 0;
};

}  // namespace Engine
