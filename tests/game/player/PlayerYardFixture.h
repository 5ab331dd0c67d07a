#pragma once

// A small yard built from text in the headless engine with every game service: flat ground, the
// keyboard-and-mouse controller, the player from templates/player.json and an over-the-shoulder
// camera rig whose camera carries the player's aim point 1000 m along its view. Tests drive it with input
// replays, as a person would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "game/camera/TPSCamera.h"
#include "game/common/GameTypes.h"
#include "game/player/PlayerBehaviour.h"
#include "game/weapons/PlayerWeapon.h"
#include "platform/EngineServices.h"
#include "platform/animation/Animator.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/TempDataFolder.h"

namespace HarnvikTest {

/// Writes a registered designer field of a component (what content would have set).
template <class M>
void SetField(Engine::Component& component, const char* name, M value) {
    const Engine::FieldInfo* field = component.Type().FindField(name);
    ASSERT_NE(field, nullptr) << name;
    *static_cast<M*>(field->address(dynamic_cast<void*>(&component))) = std::move(value);
}

class PlayerYard : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        Engine::PlayerPrefs::SetString("CurrentLevel", "70");
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Screen::SetResolution(1280, 720, false);
        services = Engine::AddEngineServices(world, nullptr, true);
    }

    /// Builds the yard; `extraChildren` are more nodes (JSON objects, comma-led) under its root,
    /// `rigSettings` the camera's on-foot settings record.
    void Build(const std::string& extraChildren = "",
               const std::string& rigSettings = R"({"_camPositionOffset": [0, 0, -3], "_wallLayers": 1})") {
        const std::string text = R"({ "root": { "name": "Yard", "children": [
          { "name": "Ground", "position": [0, -0.5, 0], "components": [{ "type": "BoxCollider", "size": [80, 1, 80] }] },
          { "name": "InputController", "tag": "InputController", "components": [
              { "type": "DesktopInputController", "_runSupported": true, "_showInputInformation": false }] },
          { "name": "Player", "template": "templates/player.json", "position": [0, 0.02, 0],
            "overrides": { "PlayerBehaviour": { "_cameraBehaviour": "/Yard/CameraRig",
                                                "_ikSettings": { "_lookAt": "/Yard/CameraRig/Pivot/MainCamera/LookAt" } } } },
          { "name": "CameraRig", "components": [{ "type": "TPSCamera", "_target": "/Yard/Player", "_pivot": "Pivot",
              "_playerCameraSettings": )" +
                                 rigSettings + R"( }],
            "children": [{ "name": "Pivot", "position": [0.5, 1.6, 0], "children": [
              { "name": "MainCamera", "tag": "MainCamera", "position": [0, 0, -3], "components": [{ "type": "Camera" }],
                "children": [{ "name": "LookAt", "position": [0, 0, 1000] }] }] }] }
          )" + extraChildren + R"(
        ] } })";
        auto prefab = Engine::Prefab::FromString(text, "tests/yard");
        ASSERT_NE(prefab, nullptr);
        root = Engine::Instantiate(*prefab, {}, Engine::Quaternion::Identity());
        ASSERT_NE(root, nullptr);
        playerNode = root->FindChild("Player");
        ASSERT_NE(playerNode, nullptr);
        player = playerNode->GetComponent<Harnvik::PlayerBehaviour>();
        animator = playerNode->GetComponent<Engine::Animator>();
        capsule = playerNode->GetComponent<Engine::CharacterController>();
        rig = root->FindChild("CameraRig");
        camera = rig->GetComponent<Harnvik::TPSCamera>();
        pivot = rig->FindChild("Pivot");
        cameraNode = pivot->FindChild("MainCamera");
        rifle = Part("Rifle")->GetComponent<Harnvik::PlayerWeapon>();
        ASSERT_TRUE(player && animator && capsule && camera && rifle);
    }

    /// The first node of that name in the player's subtree, depth first (guns and the grenade
    /// hand ride on bones, so their paths run through the skeleton); nullptr when there is none.
    Engine::Node* Part(std::string_view name) const { return FindBelow(*playerNode, name); }
    static Engine::Node* FindBelow(Engine::Node& node, std::string_view name) {
        for (Engine::Node* child : node.Children()) {
            if (child->Name() == name) return child;
            if (Engine::Node* found = FindBelow(*child, name)) return found;
        }
        return nullptr;
    }

    /// Gives the rifle a plain bullet: a node that only has to be placed, turned and removed.
    void ArmRifle() {
        bullet = Engine::Prefab::FromString(R"({ "root": { "name": "TestBullet" } })", "tests/bullet");
        SetField(*rifle, "_bulletTemplate", bullet);
    }

    void Replay(const std::string& text) {
        ASSERT_TRUE(services.input->StartReplayFromText(text, "test.replay"));
    }
    void Steps(int frames, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) world.Step(dt);
    }
    /// Lets the player land and settle on the ground.
    void Settle() { Steps(30); }

    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
    std::shared_ptr<Engine::Prefab> bullet;
    Engine::Node* root = nullptr;
    Engine::Node* playerNode = nullptr;
    Harnvik::PlayerBehaviour* player = nullptr;
    Engine::Animator* animator = nullptr;
    Engine::CharacterController* capsule = nullptr;
    Engine::Node* rig = nullptr;
    Harnvik::TPSCamera* camera = nullptr;
    Engine::Node* pivot = nullptr;
    Engine::Node* cameraNode = nullptr;
    Harnvik::PlayerWeapon* rifle = nullptr;
};

}  // namespace HarnvikTest
