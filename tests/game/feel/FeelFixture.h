#pragma once

// A small world for the player's feel components: a stand-in input contract and player whose
// movement, rotation input and scope the test sets, and a game manager to pause with.
#include <gtest/gtest.h>

#include "game/common/GameTypes.h"
#include "game/common/Tags.h"
#include "game/flow/GameManager.h"
#include "game/input/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "platform/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/TempDataFolder.h"

namespace HarnvikTest {

/// The contract as a test sets it: no device, no aiming ray.
class StandInInput : public Harnvik::InputController {
public:
    void Move(float horizontal, float vertical) {
        _horizontalMovementVar = horizontal;
        _verticalMovementVar = vertical;
    }
    void StopResume() override {}
    void PlayerGetInCar() override {}
    void PlayerGetOutCar() override {}

protected:
    void Start() override {}
    void Update() override {}
    void Initialize() override {}
};

/// The player as these components see him: only the scope flag.
class StandInScoper : public Harnvik::PlayerBehaviour {
public:
    void SetScoping(bool scoping) { _isScoping = scoping; }

protected:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void LateUpdate() override {}
    void FixedUpdate() override {}
};

struct FeelWorld {
    FeelWorld() {
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::PlayerPrefs::SetString("CurrentLevel", "70");  // outside the level table: nothing moves
        Harnvik::GameManager::maxno = 1000;
        Harnvik::GameManager::deathtoll = 0;
        Engine::Node* in = world.CreateNode("Input");
        in->SetTag(Harnvik::Tags::InputController);
        input = in->AddComponent<StandInInput>();
        Engine::Node* p = world.CreateNode("Player");
        p->SetTag(Harnvik::Tags::Player);
        player = p->AddComponent<StandInScoper>();
    }
    ~FeelWorld() { Engine::Time::SetTimeScale(1.0f); }

    Harnvik::GameManager* AddGameManager() {
        Engine::Node* gm = world.CreateNode("GameManager");
        gm->SetTag(Harnvik::Tags::GameManager);
        return gm->AddComponent<Harnvik::GameManager>();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }

    TestSupport::TempDataFolder data;
    Engine::World world;
    StandInInput* input = nullptr;
    StandInScoper* player = nullptr;
};

}  // namespace HarnvikTest
