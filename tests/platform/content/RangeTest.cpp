// Designer values outside their range: one error line naming the file, the node and the field when
// the file is read, the value clamped (a tuning value) or the file refused (the rig), never a hang
// or one line per object made from the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/EngineServices.h"
#include "platform/animation/SoldierRig.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/Prefab.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/render/ParticleSystem.h"

namespace {

using namespace Engine;

class RangeChecks : public ::testing::Test {
protected:
    RangeChecks() { RegisterEngineTypes(); }
    World world;
};

TEST_F(RangeChecks, TuningValuesOutOfRangeAreClampedWithOneLineNamingFileNodeAndField) {
    struct Case {
        const char* component;
        const char* field;
        const char* value;
        const char* clampedTo;
        std::function<float(Node&)> read;
    };
    const Case cases[] = {
        {"NavMeshAgent", "radius", "1e6", "10",
         [](Node& n) { return n.GetComponent<NavMeshAgent>()->radius; }},
        {"NavMeshAgent", "speed", "-3", "0", [](Node& n) { return n.GetComponent<NavMeshAgent>()->speed; }},
        {"ParticleSystem", "startLifetime", "-1", "0.001",
         [](Node& n) { return n.GetComponent<ParticleSystem>()->startLifetime; }},
        {"ParticleSystem", "maxParticles", "100000000", "100000",
         [](Node& n) { return static_cast<float>(n.GetComponent<ParticleSystem>()->maxParticles); }},
        {"NavMeshSurface", "settings", R"({"cellSize": 0.0001})", "0.05",
         [](Node& n) { return n.GetComponent<NavMeshSurface>()->settings.cellSize; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        const std::string text = std::string(R"({"nodes": [{"name": "Thing", "components": [{"type": ")") +
                                 c.component + R"(", ")" + c.field + R"(": )" + c.value + "}]}]}";
        LogCapture log;
        auto scene = ContentLoader::LoadSceneFromString(text, "scenes/wild.json");
        ASSERT_TRUE(scene) << text;
        ASSERT_EQ(log.Errors().size(), 1u);
        const std::string line = log.Errors()[0];
        EXPECT_NE(line.find("scenes/wild.json"), std::string::npos) << line;
        EXPECT_NE(line.find("node 'Thing'"), std::string::npos) << line;
        EXPECT_NE(line.find(c.field), std::string::npos) << line;
        EXPECT_NE(line.find(std::string("clamped to ") + c.clampedTo), std::string::npos) << line;
        EXPECT_FLOAT_EQ(c.read(*scene->roots[0]), std::stof(c.clampedTo));
    }
}

// A template read once and made twenty times reports its bad value once (it used to be one line
// for every effect made from it).
TEST_F(RangeChecks, ATemplateMadeManyTimesReportsItsBadValueOnce) {
    LogCapture log;
    const auto prefab = Prefab::FromString(
        R"({"root": {"name": "Spark", "components": [{"type": "ParticleSystem", "startLifetime": -2}]}})",
        "templates/spark.json");
    ASSERT_TRUE(prefab);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Instantiate(*prefab, Vector3{}, Quaternion::Identity()));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(log.Errors().size(), 1u);
}

// The rig is structural: a broken one refuses every scene that names it, in one error line, and
// soldiers that fall back on it in code say so once, not each.
TEST_F(RangeChecks, ABrokenRigRefusesTheSceneInOneLineAndIsNotReportedBySoldier) {
    const auto root = std::filesystem::temp_directory_path() / ("harnvik-rig-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "animation");
    {
        std::ifstream in(Assets::ContentPath("animation/soldier_rig.json"));
        std::string rig{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto at = rig.find("\"radius\"");
        ASSERT_NE(at, std::string::npos);
        const auto colon = rig.find(':', at);
        rig.insert(colon + 1, " 1e6, \"unused\":");  // the first part's radius becomes a kilometre
        std::ofstream(root / "animation" / "soldier_rig.json") << rig;
    }
    const std::string previousRoot = Assets::ContentRoot();
    Assets::SetContentRoot(root.string());
    Assets::ClearCache();
    {
        std::string soldiers;
        for (int i = 0; i < 42; ++i)
            soldiers +=
                std::string(i ? "," : "") + R"({"name": "Soldier)" + std::to_string(i) +
                R"(", "components": [{"type": "SoldierRig", "description": "animation/soldier_rig.json"}]})";
        LogCapture log;
        EXPECT_FALSE(
            ContentLoader::LoadSceneFromString(R"({"nodes": [)" + soldiers + "]}", "scenes/army.json"));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("soldier_rig.json"), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find("'radius' must be from 0 to 10"), std::string::npos)
            << log.Errors()[0];
    }
    {
        LogCapture log;
        for (int i = 0; i < 42; ++i) world.CreateNode("Soldier")->AddComponent<SoldierRig>();
        world.Step(1.0 / 60.0);
        EXPECT_LE(log.Errors().size(), 2u);  // the file's line, and that the soldiers stay invisible
    }
    Assets::SetContentRoot(previousRoot);
    Assets::ClearCache();
    std::filesystem::remove_all(root);
}

}  // namespace
