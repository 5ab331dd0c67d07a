#pragma once

// A small yard for enemy tests: the game's services (real physics and navigation, headless), a
// 60 m floor with a baked navigation mesh, a stand-in player whose noise and life the test sets,
// and enemies made from the real soldier templates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "game/common/GameTypes.h"
#include "game/enemies/EnemyBehaviour.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/EngineServices.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "tests/support/TempDataFolder.h"

namespace HarnvikTest {

/// The player as enemies see him (position, noise, life, driving): the test sets his noise; he
/// neither moves nor reads input by himself.
class StandInPlayer : public Harnvik::PlayerBehaviour {
public:
    void SetNoise(float noise) { _noise = noise; }

protected:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void LateUpdate() override {}
    void FixedUpdate() override {}
};

class EnemyYard {
public:
    EnemyYard() {
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Random::InitState(7);
        services = Engine::AddEngineServices(world, nullptr, true);
        Engine::Node* ground = world.CreateNode("Ground");
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<Engine::BoxCollider>()->size = {60, 1, 60};
        world.CreateNode("NavMesh")->AddComponent<Engine::NavMeshSurface>();
        bullet = Engine::Prefab::FromString(R"({"root": {"name": "TestBullet"}})", "test bullet");
    }

    /// A static wall of `size` centred at `center`.
    Engine::Node* Wall(Engine::Vector3 center, Engine::Vector3 size) {
        Engine::Node* wall = world.CreateNode("Wall");
        wall->SetPosition(center);
        wall->AddComponent<Engine::BoxCollider>()->size = size;
        return wall;
    }

    StandInPlayer* Player(Engine::Vector3 at) {
        Engine::Node* node = world.CreateNode("Player");
        node->SetTag("Player");
        node->SetLayer(Engine::LayerMask::NameToLayer("Player"));
        node->SetPosition(at);
        auto* mover = node->AddComponent<Engine::CharacterController>();
        mover->height = 1.8f;
        mover->radius = 0.4f;
        mover->center = {0, 0.9f, 0};
        return node->AddComponent<StandInPlayer>();
    }

    /// An enemy from a template at `at` facing `yaw`, firing test bullets. Its designer values may
    /// be changed until the first Step.
    Harnvik::EnemyBehaviour* Enemy(Engine::Vector3 at, float yaw = 0.0f,
                                   const std::string& templ = "templates/enemy_soldier.json") {
        auto prefab = Engine::Assets::Load<Engine::Prefab>(templ);
        if (!prefab) return nullptr;
        Engine::Node* node = Engine::Instantiate(*prefab, at, Engine::Quaternion::Euler(0, yaw, 0));
        auto* enemy = node ? node->GetComponent<Harnvik::EnemyBehaviour>() : nullptr;
        if (enemy && enemy->_weaponSettings.weapon) enemy->_weaponSettings.weapon->_bulletTemplate = bullet;
        return enemy;
    }

    Engine::Node* Waypoint(Engine::Vector3 at) {
        Engine::Node* node = world.CreateNode("Waypoint");
        node->SetPosition(at);
        return node;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }

    /// Sets a designer value that is not public (content sets it the same way).
    template <class T>
    static void SetDesignerValue(Harnvik::EnemyBehaviour& enemy, const char* field, T value) {
        const Engine::FieldInfo* info = Engine::Registry::Of<Harnvik::EnemyBehaviour>().FindField(field);
        ASSERT_NE(info, nullptr) << field;
        *static_cast<T*>(info->address(&enemy)) = value;
    }

    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
    std::shared_ptr<Engine::Prefab> bullet;
};

inline float Above(float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); }
inline float Below(float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); }

}  // namespace HarnvikTest
