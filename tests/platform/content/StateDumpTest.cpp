/*
 * Checks the JSON text that describes a world's state. Populate loads the good scene and runs
 * three frames, StateDumpString writes the world out, and the tests either compare the text of two
 * worlds or parse it and look nodes up by path with NodeAt. Equal worlds must give equal text, so
 * numbers are rounded, and references are written as paths or names instead of addresses. The last
 * test does the same with the project's own sandbox scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/audio/AudioTypes.h"
#include "platform/content/StateDump.h"
#include "platform/core/Time.h"
#include "tests/platform/content/ContentTestTypes.h"

using namespace Engine;
using namespace ContentTest;
using Json = nlohmann::json;

namespace {
class StateDump : public ContentFixture {
protected:
    /// The good scene loaded into a world and run for a few frames.
    static void Populate(World& target) {
        // A test may hold two worlds, so the one being filled is made current before its scene is
        // loaded.
        target.MakeCurrent();
        InstallSceneLoader(target.Scenes());
        ASSERT_TRUE(target.Scenes().LoadNow("good_level"));
        for (int i = 0; i < 3; ++i) target.Step(1.0 / 60.0);
    }
    // Returns the first node with this path, or null when there is none. The pointer leads into
    // the dump, which must outlive it.
    static const Json* NodeAt(const Json& dump, const std::string& path) {
        for (const Json& node : dump["nodes"])
            if (node["path"] == path) return &node;
        return nullptr;
    }
};
}  // namespace

TEST_F(StateDump, IdenticalWorldsGiveIdenticalDumpsAndAMoveShowsUp) {
    World other;
    Populate(world);
    Populate(other);
    const std::string first = StateDumpString(world);
    // The raw text is compared, so the order of keys and the way numbers are printed must match as
    // well.
    EXPECT_EQ(first, StateDumpString(other));

    // Noise far below the rounding does not count; a real move does.
    Node* crate = other.FindNode("Level/Crate");
    crate->SetPosition(crate->Position() + Vector3{0.00001f, 0, 0});
    EXPECT_EQ(first, StateDumpString(other));
    // The crate stands at x 3: the first nudge to 3.00001 still prints as 3.0, while this one to
    // about 3.01 does not.
    crate->SetPosition(crate->Position() + Vector3{0.01f, 0, 0});
    EXPECT_NE(first, StateDumpString(other));
    // The other world dies at the end of this test, so the fixture's world becomes current again
    // first.
    world.MakeCurrent();
}

TEST_F(StateDump, WritesNodesComponentsReferencesTimeScaleAndPreferences) {
    Populate(world);
    // The fixture gave the preference store an empty private folder, so these two keys are all
    // that the dump may list.
    PlayerPrefs::SetInt("BestLevel", 3);
    PlayerPrefs::SetString("Name", "Ada");
    Time::SetTimeScale(0.5f);
    const Json dump = Json::parse(StateDumpString(world));

    EXPECT_EQ(dump["timeScale"], 0.5);
    EXPECT_EQ(dump["prefs"], (Json{{"BestLevel", 3}, {"Name", "Ada"}}));

    // Depth first in scene order, inactive nodes included.
    std::vector<std::string> paths;
    for (const Json& node : dump["nodes"]) paths.push_back(node["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"Level", "Level/Crate", "Level/Hidden", "Level/Hidden/Inner",
                                               "Level/Guard", "Level/Guard/Gun", "Level/Guard/Head",
                                               "Level/Guard/Badge", "Level/Switch", "Sun"}));

    const Json& inner = *NodeAt(dump, "Level/Hidden/Inner");
    EXPECT_EQ(inner["activeSelf"], true);
    // The node's own switch is on, but an inactive ancestor turns it off in the hierarchy.
    EXPECT_EQ(inner["activeInHierarchy"], false);

    const Json& crate = *NodeAt(dump, "Level/Crate");
    EXPECT_EQ(crate["tag"], "Untagged");
    EXPECT_EQ(crate["layer"], 0);
    EXPECT_EQ(crate["position"], (Json{3.0, 0.0, 0.0}));  // rounded: no -0, no 2.9999999
    EXPECT_EQ(crate["euler"], (Json{0.0, 90.0, 0.0}));
    const Json& crateFields = crate["components"][0]["fields"];
    EXPECT_EQ(crate["components"][0]["type"], "TestCrate");
    EXPECT_EQ(crateFields["mood"], "Angry");
    EXPECT_EQ(crateFields["tint"], (Json{1.0, 0.502, 0.0, 0.502}));
    // A quaternion is written as Euler angles in degrees, which is why there are three numbers.
    EXPECT_EQ(crateFields["spin"], (Json{0.0, 45.0, 0.0}));
    // The designer check ran once during loading, and the frames after it added no further run.
    EXPECT_EQ(crateFields["validated"], 1);

    const Json& sun = *NodeAt(dump, "Sun");
    EXPECT_EQ(sun["euler"], (Json{50.0, 330.0, 0.0}));
    EXPECT_EQ(sun["components"][0]["fields"]["clip"], "sounds/beep.wav");

    const Json& sw = (*NodeAt(dump, "Level/Switch"))["components"][0];
    EXPECT_EQ(sw["enabled"], false);
    EXPECT_EQ(sw["fields"]["target"], "Level/Hidden/Inner");
    EXPECT_EQ(sw["fields"]["crate"], (Json{{"node", "Level/Crate"}, {"type", "TestCrate"}}));
    // The field's type is the interface IDamageable, yet the dump names the concrete component
    // behind it.
    EXPECT_EQ(sw["fields"]["victim"], (Json{{"node", "Level/Guard"}, {"type", "TestHealth"}}));
    EXPECT_EQ(sw["fields"]["home"],
              (Json{{"point", {1.0, 2.0, 3.0}}, {"wait", 0.5}, {"look", "Level/Switch"}}));
    EXPECT_EQ(sw["fields"]["route"][1]["look"], nullptr);
    EXPECT_EQ(sw["fields"]["codes"], (Json{4, 5, 6}));
    EXPECT_EQ(sw["fields"]["spawn"], "templates/bullet.json");

    // State read through getters.
    const Json& health = (*NodeAt(dump, "Level/Guard"))["components"][0]["fields"];
    // The whole object is compared, so an extra or missing field fails too. OnValidate sets health
    // to maxHealth, 50; that is above 0, hence alive, and not below half of the maximum, 25, hence
    // Calm.
    EXPECT_EQ(health, (Json{{"maxHealth", 50}, {"health", 50}, {"alive", true}, {"mood", "Calm"}}));
}

TEST_F(StateDump, ARemovedTargetIsWrittenAsNullAndTheFileIsWritten) {
    Populate(world);
    world.Destroy(world.FindNode("Level/Crate"));
    // The frame lets the removal finish before the dump is taken.
    world.Step(1.0 / 60.0);
    const Json dump = Json::parse(StateDumpString(world));
    const Json& sw = (*NodeAt(dump, "Level/Switch"))["components"][0]["fields"];
    EXPECT_EQ(sw["crate"], nullptr);
    EXPECT_EQ(sw["route"][0]["look"], nullptr);

    const std::string path = (std::filesystem::temp_directory_path() / "harnvik-content-dump.json").string();
    ASSERT_TRUE(WriteStateDump(world, path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // No frame runs between writing the file and this call, so both describe the same moment.
    EXPECT_EQ(text.str(), StateDumpString(world));
    std::filesystem::remove(path);
}

// The project's own demo scene (the smoke run's --scene sandbox) loads, runs and dumps alike twice.
TEST_F(StateDump, SandboxSceneRunsAndDumpsTheSameTwice) {
    RegisterAudioTypes();
    // Replaces the fixtures root for this test only; TearDown puts the earlier root back.
    Assets::SetContentRoot(HARNVIK_SOURCE_DIR "/content");
    std::string dumps[2];
    for (std::string& dump : dumps) {
        // Each run gets a fresh world that is destroyed before the next begins, so a difference
        // would come from state kept outside the world or from chance. Sixty steps are one second
        // of game time.
        World run;
        InstallSceneLoader(run.Scenes());
        ASSERT_TRUE(run.Scenes().LoadNow("Sandbox"));
        for (int i = 0; i < 60; ++i) run.Step(1.0 / 60.0);
        dump = StateDumpString(run);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    const Json dump = Json::parse(dumps[0]);
    EXPECT_NE(NodeAt(dump, "Sandbox/Player/CameraRig"), nullptr);
    EXPECT_EQ((*NodeAt(dump, "Sandbox/Lamp"))["activeInHierarchy"], false);
    world.MakeCurrent();
}
