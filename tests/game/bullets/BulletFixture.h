#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/common/GameTypes.h"
#include "platform/EngineServices.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/Node.h"
#include "platform/core/Quaternion.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace HarnvikTest {

/// A world with the real physics, one physics tick per frame, and helpers that build bullets from
/// templates the way guns do (instantiate at the muzzle, turned along the shot, removal scheduled).
class BulletFixture : public ::testing::Test {
protected:
    static constexpr float Tick = 0.02f;

    Engine::World world;

    BulletFixture() {
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::PhysicsWorld::Ensure(world);
    }

    /// A template from text, also cached under `path` so other templates can name it.
    static std::shared_ptr<Engine::Prefab> Template(const std::string& path, const std::string& json) {
        auto prefab = Engine::Prefab::FromString(json, path);
        EXPECT_NE(prefab, nullptr) << path;
        if (prefab) Engine::Assets::Add<Engine::Prefab>(path, prefab);
        return prefab;
    }

    /// A bullet template: a small trigger sphere on the layer rays ignore, a body, and `bullet`
    /// (the component's JSON object).
    static std::string BulletJson(const std::string& bullet, float mass = 0.01f) {
        return R"({"root": {"name": "Bullet", "layer": 2, "components": [
            {"type": "SphereCollider", "radius": 0.05},
            {"type": "Rigidbody", "mass": )" +
               std::to_string(mass) + R"(, "useGravity": false},
            )" +
               bullet + "]}}";
    }

    Engine::Node* Fire(const Engine::Prefab& bullet, Engine::Vector3 from, Engine::Vector3 direction,
                       float lifetime = 5.0f) {
        Engine::Node* node = Engine::Instantiate(bullet, from, Engine::Quaternion::LookRotation(direction));
        EXPECT_NE(node, nullptr);
        if (node) world.Destroy(node, lifetime);
        return node;
    }

    Engine::Node* Box(const std::string& name, const std::string& tag, Engine::Vector3 position,
                      Engine::Vector3 size, int layer = 0) {
        Engine::Node* node = world.CreateNode(name);
        node->SetTag(tag);
        node->SetLayer(layer);
        node->SetPosition(position);
        node->AddComponent<Engine::BoxCollider>()->size = size;
        return node;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(Tick);
    }
};

}  // namespace HarnvikTest
