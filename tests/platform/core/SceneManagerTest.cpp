/*
 * Drives scene changes through a World with a loader that builds tiny scenes in code, so no
 * content files are needed. Which scene is in place is read from its root node's name. Switches
 * happen during Step, so tests check the old root before the step and the new one after it.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scenes/SceneManager.h"

using namespace Engine;

namespace {
// Scenes made in code: each has one root named after the scene.
std::optional<LoadedScene> TinyLoader(const std::string& name) {
    // An empty result tells the scene manager that the scene could not be loaded; the loader
    // reports the reason itself.
    if (name == "broken") {
        Log::Error("Content: scenes/broken.json: not JSON");
        return std::nullopt;
    }
    LoadedScene scene;
    scene.roots.push_back(std::make_unique<Node>(name + "Root"));
    return scene;
}

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        // The position in this list is the build index: Splash 0, Menu 1, Play 2.
        world.Scenes().SetBuildList({"Splash", "Menu", "Play"});
        world.Scenes().SetLoader(TinyLoader);
        ASSERT_TRUE(world.Scenes().LoadNow("Play"));
    }
    World world;
};
}  // namespace

TEST_F(Scenes, NamesCompareWithoutCaseAndIndexIsReported) {
    EXPECT_EQ(world.Scenes().ActiveSceneBuildIndex(), 2);
    // The root found later is "MenuRoot", so the loader receives the name as spelled in the build
    // list.
    world.Scenes().LoadScene("menu");
    EXPECT_NE(world.FindNode("PlayRoot"), nullptr);  // switches at the end of the frame
    world.Step(0.1);
    EXPECT_EQ(world.FindNode("PlayRoot"), nullptr);
    EXPECT_NE(world.FindNode("MenuRoot"), nullptr);
    EXPECT_EQ(world.Scenes().ActiveSceneBuildIndex(), 1);
}

TEST_F(Scenes, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    auto op = world.Scenes().LoadSceneAsync(1);
    op->SetAllowSceneActivation(false);
    float last = op->Progress();
    // Two seconds of frames: progress may only rise, and must stop at 0.9 while activation is held
    // back.
    for (int i = 0; i < 20; ++i) {
        world.Step(0.1);
        EXPECT_GE(op->Progress(), last);
        EXPECT_LE(op->Progress(), 0.9f);
        last = op->Progress();
    }
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_NE(world.FindNode("PlayRoot"), nullptr);

    op->SetAllowSceneActivation(true);
    // One frame after permission is enough to finish the load and swap the scenes.
    world.Step(0.1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(world.FindNode("PlayRoot"), nullptr);
    EXPECT_NE(world.FindNode("MenuRoot"), nullptr);
}

TEST_F(Scenes, SurvivorsCarryOverAndABrokenSceneIsRefused) {
    Node* ads = world.CreateNode("Ads");
    // Exempts the node from the clearing that removes the old scene's root.
    world.DontDestroyOnLoad(ads);
    world.Scenes().LoadScene(1);
    world.Step(0.1);
    EXPECT_NE(world.FindNode("Ads"), nullptr);

    LogCapture capture;
    auto op = world.Scenes().LoadSceneAsync("broken");
    for (int i = 0; i < 5; ++i) world.Step(0.1);
    EXPECT_TRUE(op->Failed());
    // One failed load gives one error line in all.
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(world.FindNode("MenuRoot"), nullptr);  // the current scene stays
}
