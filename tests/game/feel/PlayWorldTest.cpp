// The play world as a player meets it: footsteps change with the ground under him, the
// helicopter flies over, the scoped view's bob pauses with the game, the radar shows the
// soldiers of the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/common/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/hud/Radar.h"
#include "game/player/FootstepSounds.h"
#include "game/player/HeadBob.h"
#include "game/player/HeadBobGN.h"
#include "game/vehicles/Helicopter.h"
#include "platform/EngineServices.h"
#include "platform/animation/SoldierRig.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/TempDataFolder.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

// Sets up a world with the engine's services but no scene; the tests load "play" themselves. The
// level is stored and the component types are registered before that load, because the scene's
// components are named by type and the manager picks the level's groups when it wakes.
struct PlayWorld : ::testing::Test {
    PlayWorld() {
        Engine::PlayerPrefs::SetString("CurrentLevel", "1");
        // A static count, so kills left by an earlier test in the same process would carry over.
        Harnvik::GameManager::deathtoll = 0;
        Engine::RegisterEngineTypes();
        Harnvik::RegisterGameTypes();
        Engine::Screen::SetResolution(1280, 720, false);
        services = Engine::AddEngineServices(world, nullptr, true);
    }
    // The time scale is global: a test that stops the game could leave it at zero and freeze the
    // next one.
    ~PlayWorld() override { Engine::Time::SetTimeScale(1.0f); }
    // Looks at the top level of the scene, not at children, and returns null when no root has the
    // name. The world keeps ownership.
    Engine::Node* Root(const std::string& name) const {
        for (const auto& root : world.Roots())
            if (root->Name() == name) return root.get();
        return nullptr;
    }
    // Fixed frames of a sixtieth of a second, so 60 of them make one second of time.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }

    // Declared before the world, so the folder exists when the constructor's body writes the level
    // and is removed after the world and services are gone.
    TestSupport::TempDataFolder data;
    Engine::World world;
    Engine::EngineServices services;
};

TEST_F(PlayWorld, FootstepsSoundByTheGroundUnderThePlayer) {
    ASSERT_TRUE(world.Scenes().LoadNow("play"));
    Step(2);
    Engine::Node* player = Root("Player");
    ASSERT_NE(player, nullptr);
    auto* feet = player->GetComponent<Harnvik::FootstepSounds>();
    ASSERT_NE(feet, nullptr);
    Engine::AudioSource* source = feet->_audioSource.Get();
    ASSERT_NE(source, nullptr);
    struct Case {
        const char* what;
        Vector3 at;
        const char* clip;  // part of the clip's file name
    };
    const Case cases[] = {
        {"the road of the south village", {0, 0.05f, 21}, "footstep_concrete_"},
        {"the grass beside it", {10, 0.05f, 30}, "footstep_grass_"},
        {"the dirt path", {20, 0.05f, -28}, "footstep_ground_"},
        {"a container's roof", {9, 2.65f, -12}, "footstep_metal_"},
        {"the depot's yard", {190, 0.05f, -25}, "footstep_concrete_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fifteen frames are a quarter of a second.
        Step(15);  // past the lockout of the last step
        // Cleared so that a clip left by the case before cannot pass for this one; a clip found
        // below was set by this message.
        source->clip.reset();
        player->SetPosition(c.at);
        // Sent with no frame after the move, so the ground has to be looked up from the new
        // position at the time of the call.
        feet->SendMessage("PlayFootstepSound");
        ASSERT_NE(source->clip, nullptr);
        // Matches part of the path, so whichever clip of that ground was picked will pass.
        EXPECT_NE(source->clip->Path().find(c.clip), std::string::npos) << source->clip->Path();
    }
}

TEST_F(PlayWorld, TheHelicopterFliesOverheadAndItsMotorHoldsWithThePause) {
    ASSERT_TRUE(world.Scenes().LoadNow("play"));
    Step(2);
    Engine::Node* heli = Root("Helicopter");
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(heli->GetComponent<Harnvik::Helicopter>(), nullptr);
    auto* motor = heli->GetComponent<Engine::AudioSource>();
    ASSERT_NE(motor, nullptr);
    EXPECT_TRUE(motor->IsPlaying());
    const Vector3 from = heli->Position();
    Step(60);
    // Sixty frames are one second, so this pins the flying speed at about 30 units a second, give
    // or take one.
    EXPECT_NEAR(Vector3::Distance(from, heli->Position()), 30.0f, 1.0f);
    EXPECT_GT(heli->Position().y, 30.0f);

    auto* manager = Root("GameManager")->GetComponent<Harnvik::GameManager>();
    manager->StopGame();
    // No frame runs between the call and this check: the motor has to stop within StopGame itself,
    // and start again within ResumeGame below.
    EXPECT_FALSE(motor->IsPlaying());
    const Vector3 held = heli->Position();
    // Half a second of frames while stopped; the position is then compared exactly, so even a slow
    // drift fails.
    Step(30);
    EXPECT_EQ(heli->Position(), held);
    manager->ResumeGame();
    EXPECT_TRUE(motor->IsPlaying());
}

TEST_F(PlayWorld, TheScopedViewsBobHoldsWithThePauseAndTheEnd) {
    // Opened before the load, so that errors from reading and waking the scene count as well.
    Engine::LogCapture log;
    ASSERT_TRUE(world.Scenes().LoadNow("play"));
    Step(2);
    Engine::Node* player = Root("Player");
    ASSERT_NE(player, nullptr);
    auto bobs = player->GetComponentsInChildren<Harnvik::HeadBob>(true);
    // A second bob anywhere under the player would make bobs[0] ambiguous, so the count is fixed
    // first.
    ASSERT_EQ(bobs.size(), 1u);
    Harnvik::HeadBob* bob = bobs[0];
    EXPECT_NE(bob->GetNode().GetComponent<Harnvik::HeadBobGN>(), nullptr) << "the adapter sits beside it";
    auto* manager = Root("GameManager")->GetComponent<Harnvik::GameManager>();
    EXPECT_FALSE(bob->IsGamePaused());
    // The flag is read straight after each call, with no frame between, so the adapter has to pass
    // the news on at once.
    manager->StopGame();
    EXPECT_TRUE(bob->IsGamePaused());
    manager->ResumeGame();
    EXPECT_FALSE(bob->IsGamePaused());
    // The resume has just cleared the flag, so its being set again is the work of the end alone.
    manager->EndGame();
    EXPECT_TRUE(bob->IsGamePaused());
    // Comparing with an empty list, not just its size, prints the messages when it fails.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST(PlayPlayer, IsThePlayerTemplateWithTheBobsAdapterAndNothingElse) {
    // The play-scene tool writes it from templates/player.json: an edit of the template that was
    // not followed by a run of the tool leaves the play world's player behind.
    const auto read = [](const char* path) {
        std::ifstream in(Engine::Assets::ContentPath(path));
        std::stringstream text;
        text << in.rdbuf();
        // The arguments turn exceptions off and allow comments in the file. A missing file reads
        // as empty text, so it comes back as a discarded value just as broken JSON does, and the
        // assertions below catch both.
        return nlohmann::json::parse(text.str(), nullptr, false, true);
    };
    const nlohmann::json player = read("templates/player.json");
    nlohmann::json play = read("templates/play_player.json");
    ASSERT_FALSE(player.is_discarded());
    ASSERT_FALSE(play.is_discarded());
    int adapters = 0;
    // A lambda cannot name itself, so it is handed in as self to walk the children. It edits the
    // tree in place and counts the adapters it takes out.
    const auto strip = [&adapters](auto& self, nlohmann::json& node) -> void {
        if (node.contains("components")) {
            auto& list = node["components"];
            // There is no step in the loop header: erase already returns the entry after the
            // removed one, and stepping again would skip it.
            for (auto it = list.begin(); it != list.end();) {
                if (it->value("type", "") == "HeadBobGN") {
                    EXPECT_NE(it, list.begin());
                    // The place is checked before the erase, while the bob is still the entry just
                    // in front.
                    EXPECT_EQ((it - 1)->value("type", ""), "HeadBob") << "right after the bob";
                    it = list.erase(it);
                    ++adapters;
                } else {
                    ++it;
                }
            }
        }
        if (node.contains("children"))
            for (auto& child : node["children"]) self(self, child);
    };
    strip(strip, play["root"]);
    // Without this count a play player that lacks its adapter would equal the template and pass.
    EXPECT_EQ(adapters, 1);
    // Key order inside an object does not matter to this comparison, but the order of components
    // and children does.
    EXPECT_EQ(play, player) << "run python3 tools/playscene/make_play_scene.py";
}

TEST_F(PlayWorld, TheRadarShowsTheLevelsSoldiers) {
    Engine::LogCapture log;
    ASSERT_TRUE(world.Scenes().LoadNow("play"));
    Step(3);
    Engine::Node* canvas = Root("Canvas");
    ASSERT_NE(canvas, nullptr);
    Engine::Node* radarNode = canvas->FindChild("Radar");
    ASSERT_NE(radarNode, nullptr);
    auto* radar = radarNode->GetComponent<Harnvik::Radar>();
    ASSERT_NE(radar, nullptr);
    EXPECT_GE(radar->DotCount(), 2u) << "level 1's group, at least";
    // Dots are children of the radar node, so a dot left behind or a stray child makes the two
    // counts differ.
    EXPECT_EQ(static_cast<std::size_t>(radarNode->ChildCount()), radar->DotCount());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

// Both enemy looks are met in the valley: the placed groups of the town and the depot wear the
// grey-blue urban palette, the village's and the compound's the woodland one, as the play-scene
// tool assigns them by group (not by any random draw).
TEST_F(PlayWorld, ThePlacedGroupsWearTheirAreasEnemyLook) {
    ASSERT_TRUE(world.Scenes().LoadNow("play"));
    Step(1);
    std::map<std::string, std::vector<std::string>> byPalette;
    for (const Engine::SoldierRig* rig : world.FindComponents<Engine::SoldierRig>()) {
        const std::string& name = rig->GetNode().Name();  // the placed ones are Enemy1 .. Enemy20
        // The size test comes before name[5] is read, so a node called just "Enemy" is passed
        // over. The cast is needed because isdigit is undefined for negative char values.
        if (name.rfind("Enemy", 0) == 0 && name.size() > 5 &&
            std::isdigit(static_cast<unsigned char>(name[5])))
            byPalette[rig->palette].push_back(name);
    }
    // Checked before the lookups below, because operator[] on a map adds a missing key and would
    // change the count.
    ASSERT_EQ(byPalette.size(), 2u);
    EXPECT_EQ(byPalette["enemy"].size(), 10u);
    EXPECT_EQ(byPalette["enemy_urban"].size(), 10u);
    for (const char* name : {"Enemy6", "Enemy15"})
        EXPECT_NE(std::find(byPalette["enemy_urban"].begin(), byPalette["enemy_urban"].end(), name),
                  byPalette["enemy_urban"].end())
            << name;
}

}  // namespace
}  // namespace HarnvikTest
