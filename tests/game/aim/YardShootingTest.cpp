// The test yard from content, played as a person would with mouse and keyboard: aim at the
// range, shoot a steel plate and the training dummy, reload, throw a grenade.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/camera/TPSCamera.h"
#include "game/common/GameTypes.h"
#include "game/enemies/EnemyBehaviour.h"
#include "game/input/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerHP.h"
#include "game/weapons/PlayerWeapon.h"
#include "platform/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Screen.h"
#include "platform/scenes/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/support/Decals.h"
#include "tests/support/TempDataFolder.h"

namespace {

// Plays a scene loaded from content through scripted mouse and keyboard input and checks what a
// person would notice: bullet holes, the counter, the crosshair image, the thrown grenade. SetUp
// prepares the world, then each test loads the scene; a test that aims must also set `input`
// before TurnRightUntil reads it. Run supplies both input and time. The view, ammunition and
// grenade state left by one Run is where the next begins, so the steps inside a test depend on
// their order.
class YardShooting : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::PlayerPrefs::SetString("CurrentLevel", "1");
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Screen::SetResolution(1280, 720, false);
        services = Engine::AddEngineServices(world, nullptr, true);
    }
    // Frame numbers in `replay` count from this call, and an empty replay just lets time pass. A
    // failed ASSERT returns from this method alone, which is why it has to return void.
    void Run(const std::string& replay, int frames) {
        if (!replay.empty()) {
            ASSERT_TRUE(services.input->StartReplayFromText(replay, "yard.replay"));
        }
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }
    /// Turns the view right a pixel of mouse (0.4 degrees) at a time, letting the view settle
    /// after each, until the crosshair is on what `wanted` accepts; false after a quarter turn.
    bool TurnRightUntil(const std::function<bool(const Engine::Node&)>& wanted) {
        // 225 steps of 0.4 degrees make the 90 degree limit; 15 frames give the view a quarter of
        // a second per step.
        for (int step = 0; step < 225; ++step) {
            const Engine::Node* hit = input->HitOjbect();
            // The check comes before the move, so a target already under the crosshair costs no
            // turn. A zero fire position means nothing is being aimed at, so a hit node alone is
            // not enough.
            if (hit && input->PositionWhereToFire().SqrMagnitude() > 0.0f && wanted(*hit)) return true;
            Run("F 1 mouse move 1 0\n", 15);
        }
        return false;
    }

    // Declared first, so it exists before SetUp writes the preference and is destroyed after the
    // world.
    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
    Harnvik::InputController* input = nullptr;
};

TEST_F(YardShooting, APersonShootsThePlateAndTheDummyReloadsAndThrowsAGrenade) {
    // Has to exist before the load so that errors logged while loading reach the check at the end.
    Engine::LogCapture capture;
    ASSERT_TRUE(world.Scenes().LoadNow("yard"));
    input = world.FindWithTag("InputController")->GetComponent<Harnvik::InputController>();
    auto* player = world.FindWithTag("Player")->GetComponent<Harnvik::PlayerBehaviour>();
    ASSERT_NE(player->GetNode().GetComponent<Harnvik::PlayerHP>(), nullptr);
    Engine::Node* plate = world.FindNode("World/Range/SteelPlate");
    Engine::Node* dummy = world.FindNode("TrainingDummy");
    ASSERT_TRUE(plate && dummy);
    auto* enemyAim = world.FindNode("Canvas/Crosshair/Enemy")->GetComponent<Engine::Image>();
    auto* counter = world.FindNode("Canvas/BulletCount")->GetComponent<Engine::Text>();
    Run("", 30);

    ASSERT_TRUE(TurnRightUntil([&](const Engine::Node& n) { return &n == plate; }));
    EXPECT_FALSE(enemyAim->Enabled());
    const auto holesBefore = TestSupport::ShownDecals(world, plate).size();
    // Pressed for a single frame to fire one round: the magazine goes from 30 to 29 and the
    // reserve stays at 90.
    Run("F 1 mouse down 0\nF 2 mouse up 0\n", 10);
    EXPECT_EQ(TestSupport::ShownDecals(world, plate).size(), holesBefore + 1)
        << "a metal hole rides on the plate";
    EXPECT_EQ(counter->text, "90/29");

    // The search goes on from the plate's heading and turns only right, so the dummy must lie
    // within a further quarter turn.
    ASSERT_TRUE(TurnRightUntil([](const Engine::Node& n) { return n.Tag() == "EnemyDamagable"; }));
    EXPECT_TRUE(enemyAim->Enabled());
    Run("F 1 mouse down 0\nF 40 mouse up 0\n", 60);
    EXPECT_FALSE(dummy->GetComponent<Harnvik::EnemyBehaviour>()->IsAlive());

    // 150 frames are 2.5 s, enough for the reload clip to finish and fill the magazine.
    Run("F 1 key down R\nF 2 key up R\n", 150);
    EXPECT_EQ(player->CurrentWeaponBehaviour()->BulletsInMag(), 30);

    Run("F 1 key down G\nF 20 key up G\n", 60);
    Engine::Node* grenade = nullptr;
    // A held grenade is parented to the hand, so having no parent is what shows the throw took
    // place.
    for (auto* body : world.FindComponents<Engine::Rigidbody>())
        if (body->GetNode().Name() == "Grenade") grenade = &body->GetNode();
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->Parent(), nullptr) << "thrown";

    // rfind with position 0 matches only at the start of the line: errors that begin with
    // "GameManager:" are tolerated, any other fails the test.
    for (const std::string& line : capture.Errors()) EXPECT_EQ(line.rfind("GameManager:", 0), 0u) << line;
}

// The two soldiers walk their route inside the walled south-east corner, out of sight of the spawn.
TEST_F(YardShooting, TwoSoldiersPatrolTheWalledCorner) {
    Engine::LogCapture capture;
    ASSERT_TRUE(world.Scenes().LoadNow("yard"));
    Engine::Node* first = world.FindNode("Enemy1");
    Engine::Node* second = world.FindNode("Enemy2");
    ASSERT_TRUE(first && second);
    const Engine::Vector3 start = first->Position();
    Run("", 300);
    // Straight-line distance after 5 s, not path length; it catches a soldier who reports Patrol
    // but stands still.
    EXPECT_GT(Engine::Vector3::Distance(first->Position(), start), 1.5f);
    for (const Engine::Node* soldier : {first, second}) {
        const auto* enemy = soldier->GetComponent<Harnvik::EnemyBehaviour>();
        EXPECT_TRUE(enemy->IsAlive());
        EXPECT_EQ(enemy->State(), Harnvik::EnemyBehaviour::EnemyState::Patrol) << soldier->Name();
        EXPECT_GT(soldier->Position().x, 8.0f) << soldier->Name();
        EXPECT_LT(soldier->Position().z, -9.0f) << soldier->Name();
    }
}

}  // namespace
