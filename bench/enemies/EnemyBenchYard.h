#pragma once

// The yard both enemy benchmarks run in: an 80 m floor with a navigation mesh and a still player
// at the origin, as the enemies see him.
#include "game/player/PlayerBehaviour.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"

namespace EnemyBench {

/// The player as the enemies see him; silent and still.
class StillPlayer : public Harnvik::PlayerBehaviour {
protected:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void LateUpdate() override {}
    void FixedUpdate() override {}
};

/// Adds the floor, its navigation mesh surface and the still player (tag and layer "Player") to
/// `world`; returns the player's node.
inline Engine::Node* AddYard(Engine::World& world) {
    Engine::Node* ground = world.CreateNode("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<Engine::BoxCollider>()->size = {80, 1, 80};
    world.CreateNode("NavMesh")->AddComponent<Engine::NavMeshSurface>();

    Engine::Node* player = world.CreateNode("Player");
    player->SetTag("Player");
    player->SetLayer(Engine::LayerMask::NameToLayer("Player"));
    auto* mover = player->AddComponent<Engine::CharacterController>();
    mover->height = 1.8f;
    mover->center = {0, 0.9f, 0};
    player->AddComponent<StillPlayer>();
    return player;
}

}  // namespace EnemyBench
