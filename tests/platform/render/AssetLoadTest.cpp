// Loading render assets from content: textures, primitive meshes, materials, terrain
// files; bad files give one clear error and no asset; scene content sets render fields.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/content/ContentLoader.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Terrain.h"
#include "platform/render/TerrainData.h"
#include "platform/render/Texture.h"

namespace {
using Engine::Assets;
using Engine::Color;
using Engine::Vector3;

/// Points content at the fixtures folder for the test and back afterwards.
class AssetLoadTest : public ::testing::Test {
protected:
    // The old root is saved before it is replaced, because TearDown hands it back. Clearing the
    // cache after the switch makes the test load its assets from the fixtures rather than get ones
    // left by earlier code.
    void SetUp() override {
        Engine::RegisterRenderTypes();
        _savedRoot = Assets::ContentRoot();
        Assets::SetContentRoot(HARNVIK_SOURCE_DIR "/tests/platform/render/fixtures");
        Assets::ClearCache();
    }
    // Fixture assets are dropped before the old root returns, so code that runs later does not get
    // them for its own relative paths.
    void TearDown() override {
        Assets::ClearCache();
        Assets::SetContentRoot(_savedRoot);
    }

private:
    std::string _savedRoot;
};

// The tolerance absorbs the rounding of 8-bit channels: one step is 1/255, about 0.004, so a
// channel up to two steps off still passes. The label tells which of several checks failed.
void ExpectColor(Color actual, Color expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 0.01f) << what;
    EXPECT_NEAR(actual.g, expected.g, 0.01f) << what;
    EXPECT_NEAR(actual.b, expected.b, 0.01f) << what;
    EXPECT_NEAR(actual.a, expected.a, 0.01f) << what;
}

// Four different corner colours make a flip or a swap of the axes visible: upside down, (0, 0)
// would read blue, and mirrored it would read green.
TEST_F(AssetLoadTest, PngLoadsWithItsTopRowFirst) {
    const auto t = Assets::Load<Engine::Texture>("textures/quadrants.png");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Width(), 2);
    ASSERT_EQ(t->Height(), 2);
    ExpectColor(t->GetPixel(0, 0), Color::Red(), "top left");
    ExpectColor(t->GetPixel(1, 0), Color::Green(), "top right");
    ExpectColor(t->GetPixel(0, 1), Color::Blue(), "bottom left");
    ExpectColor(t->GetPixel(1, 1), Color::White(), "bottom right");
    // This compares pointers, so an equal but separate copy of the texture would fail.
    EXPECT_EQ(Assets::Load<Engine::Texture>("textures/quadrants.png"), t) << "loaded once";
}

TEST_F(AssetLoadTest, BrokenFilesGiveAnErrorAndNoAsset) {
    struct Case {
        const char* path;
        const char* reason;
        // Wrapping the typed loads in one signature that tells only whether an asset came back
        // lets a single loop run cases for four asset types.
        std::function<bool(const std::string&)> load;
    };
    auto texture = [](const std::string& p) { return Assets::Load<Engine::Texture>(p) != nullptr; };
    auto mesh = [](const std::string& p) { return Assets::Load<Engine::Mesh>(p) != nullptr; };
    auto material = [](const std::string& p) { return Assets::Load<Engine::Material>(p) != nullptr; };
    auto terrain = [](const std::string& p) { return Assets::Load<Engine::TerrainData>(p) != nullptr; };
    const Case cases[] = {
        {"textures/corrupt.png", "cannot decode", texture},
        {"textures/missing.png", "cannot open", texture},
        {"primitive:teapot", "unknown primitive", mesh},
        {"meshes/square.obj", "not a primitive", mesh},
        {"materials/badcolor.json", "'color'", material},
        {"materials/badtile.json", "'worldTile'", material},
        {"materials/bademission.json", "'emission'", material},
        {"materials/missing.json", "cannot open", material},
        {"terrains/broken.json", "'size'", terrain},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case makes the first error below belong to this path and not to
        // an earlier one.
        Engine::LogCapture capture;
        EXPECT_FALSE(c.load(c.path)) << c.path;
        // This has to stop the test, since front() on an empty list is undefined.
        ASSERT_FALSE(capture.Errors().empty()) << c.path;
        EXPECT_NE(capture.Errors().front().find(c.reason), std::string::npos)
            << c.path << ": " << capture.Errors().front();
        // The part after the last slash or colon is what the error must contain:
        // "textures/corrupt.png" gives "corrupt.png" and "primitive:teapot" gives "teapot".
        EXPECT_NE(capture.Errors().front().find(
                      std::string(c.path).substr(std::string(c.path).find_last_of(":/") + 1)),
                  std::string::npos)
            << "the line names the file: " << capture.Errors().front();
    }
}

TEST_F(AssetLoadTest, PrimitivesByNameAreShared) {
    const auto cube = Assets::Load<Engine::Mesh>("primitive:cube");
    ASSERT_TRUE(cube);
    // Six faces with four corners each: the faces meeting at a corner need different normals
    // there, so they cannot share its vertex.
    EXPECT_EQ(cube->vertices.size(), 24u);
    EXPECT_EQ(Assets::Load<Engine::Mesh>("primitive:cube"), cube);
    for (const char* name :
         {"primitive:sphere", "primitive:capsule", "primitive:cylinder", "primitive:plane", "primitive:quad"})
        EXPECT_TRUE(Assets::Load<Engine::Mesh>(name)) << name;
    // The round ones have a coarser mesh of the same size (at most 60% of the vertices) for the
    // shadow map; flat ones need none.
    for (const char* name : {"primitive:sphere", "primitive:capsule", "primitive:cylinder"}) {
        const auto mesh = Assets::Load<Engine::Mesh>(name);
        ASSERT_TRUE(mesh->coarse) << name;
        // The 60% limit in whole numbers, without rounding: 5 * coarse <= 3 * fine, so a mesh of
        // 100 vertices allows a coarse one of up to 60.
        EXPECT_LE(mesh->coarse->vertices.size() * 5, mesh->vertices.size() * 3) << name;
        for (const bool high : {false, true}) {
            const Engine::Vector3 fine = high ? mesh->BoundsMax() : mesh->BoundsMin();
            const Engine::Vector3 coarse = high ? mesh->coarse->BoundsMax() : mesh->coarse->BoundsMin();
            EXPECT_NEAR(fine.y, coarse.y, 1e-5f) << name;
            // Height has to match closely, but width gets 0.1 of slack because a ring with fewer
            // vertices need not have one exactly at its widest point.
            EXPECT_NEAR(std::fabs(fine.x), std::fabs(coarse.x), 0.1f) << name;
        }
    }
    EXPECT_FALSE(Assets::Load<Engine::Mesh>("primitive:cube")->coarse);
}

TEST_F(AssetLoadTest, MaterialFileSetsColourTextureAndTiling) {
    const auto m = Assets::Load<Engine::Material>("materials/red.json");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->color, Color(1, 0, 0, 1));
    // The material must hold the very texture that a direct load returns, not a second copy of it.
    EXPECT_EQ(m->mainTexture, Assets::Load<Engine::Texture>("textures/quadrants.png"));
    // Different x and y values show up a swap of the two axes.
    EXPECT_EQ(m->mainTextureScale.x, 2.0f);
    EXPECT_EQ(m->mainTextureScale.y, 3.0f);
    EXPECT_EQ(m->mainTextureOffset.x, 0.5f);
    EXPECT_EQ(m->worldTile, 0.0f) << "the mesh's uv unless asked";
    const auto walls = Assets::Load<Engine::Material>("materials/walls.json");
    ASSERT_TRUE(walls);
    EXPECT_EQ(walls->worldTile, 2.5f);
    EXPECT_EQ(walls->emission, 3.0f);
    EXPECT_EQ(m->emission, 0.0f);
}

TEST_F(AssetLoadTest, TerrainFileMapsImageRowsToZAndColumnsToX) {
    const auto d = Assets::Load<Engine::TerrainData>("terrains/ramp.json");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->heightResolution, 3);
    EXPECT_EQ(d->size, Vector3(20, 5, 10));
    // The heightmap holds 100 x + 20 z (of 255), its top row being the far edge (+z).
    EXPECT_NEAR(d->HeightAt(2, 0), 200.0f / 255.0f, 1e-4f);
    // Column 0, row 2 gives 20 * 2 = 40. With x and z swapped this would read 200, which is why
    // the two slopes differ.
    EXPECT_NEAR(d->HeightAt(0, 2), 40.0f / 255.0f, 1e-4f);
    // Both indices clamp to 2, the last of the three samples, giving 200 + 40 = 240.
    EXPECT_NEAR(d->HeightAt(9, 9), 240.0f / 255.0f, 1e-4f) << "clamped to the grid";
    // Sample heights in metres: the grid spans 20 x 10 m, two cells each way, bilinear.
    const float m = 5.0f / 255.0f;
    // The middle of the terrain falls on sample (1, 1), 100 + 20 = 120. The next point lies half a
    // cell in on both axes and blends to 50 + 10 = 60. Points off the grid take the nearest
    // corner, 0 or 240.
    EXPECT_NEAR(d->SampleHeight(10, 5), 120.0f * m, 1e-3f);
    EXPECT_NEAR(d->SampleHeight(5, 2.5f), 60.0f * m, 1e-3f);
    EXPECT_NEAR(d->SampleHeight(-4, -4), 0.0f, 1e-3f);
    EXPECT_NEAR(d->SampleHeight(99, 99), 240.0f * m, 1e-3f);

    // Stops here on a wrong count, as layers 0 and 1 are indexed further down.
    ASSERT_EQ(d->AlphamapLayers(), 4);
    ASSERT_EQ(d->alphamapWidth, 2);
    ASSERT_EQ(d->alphamapHeight, 2);
    // Empty weights mark cells outside the 2 x 2 map. Unlike heights, which clamp to the edge,
    // weights asked for out there come back as an empty list.
    struct Cell {
        int x, z;
        std::vector<float> weights;
    };
    const Cell cells[] = {{0, 0, {0, 0, 0, 1}},       {1, 0, {0, 0, 0, 1}}, {0, 1, {1, 0, 0, 0}},
                          {1, 1, {0, 0.5f, 0.5f, 0}}, {2, 0, {}},           {0, -1, {}}};
    for (const Cell& c : cells) {
        const auto w = d->GetAlphamap(c.x, c.z);
        ASSERT_EQ(w.size(), c.weights.size()) << c.x << "," << c.z;
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.weights[i], 1e-3f) << c.x << "," << c.z;
    }
    EXPECT_EQ(d->layers[0].tileSize.x, 2.0f);
    EXPECT_EQ(d->layers[1].tileSize.x, 4.0f) << "the default";
}

TEST_F(AssetLoadTest, TerrainComponentMeasuresFromItsNode) {
    Engine::World world;
    Engine::Node* node = world.CreateNode("Terrain");
    node->SetPosition({100, 2, 50});
    auto* terrain = node->AddComponent<Engine::Terrain>();
    terrain->terrainData = Assets::Load<Engine::TerrainData>("terrains/ramp.json");
    EXPECT_EQ(Engine::Terrain::Active(), terrain);
    // Less the node's position, the point is (10, 5) on the ramp, whose height is 120 * 5 / 255,
    // about 2.35 m. The node's own height of 2 is added, giving about 4.35.
    EXPECT_NEAR(terrain->SampleHeight({110, 0, 55}), 2.0f + 120.0f * 5.0f / 255.0f, 1e-3f);

    // Arrays that do not match the sizes are refused by the designer check.
    auto broken = std::make_shared<Engine::TerrainData>(*terrain->terrainData);
    // The height is taken from a copy, because the loaded asset may be shared with others who ask
    // for the same path.
    broken->heights.pop_back();
    terrain->terrainData = broken;
    Engine::LogCapture capture;
    Engine::RunDesignerCheck(*terrain);
    EXPECT_EQ(capture.Errors().size(), 1u);
    // The check also lets go of the bad data, so the component is left without terrain rather than
    // with arrays of the wrong length.
    EXPECT_FALSE(terrain->terrainData);
    // Active follows the node's state: with its one terrain switched off there is none to return.
    node->SetActive(false);
    EXPECT_EQ(Engine::Terrain::Active(), nullptr);
}

TEST_F(AssetLoadTest, SceneContentSetsRenderFields) {
    // Covers the different ways to write a value: an enum by name, a colour as hex text or as an
    // array, assets by path, and a material given inline or as a shared file.
    const char* scene = R"({"nodes": [
        {"name": "Cam", "tag": "MainCamera", "components": [
            {"type": "Camera", "fieldOfView": 40, "clearFlags": "SolidColor", "backgroundColor": "#FF0000"}]},
        {"name": "Box", "components": [
            {"type": "MeshRenderer", "mesh": "primitive:cube", "castShadows": false,
             "material": {"color": [0, 1, 0], "mainTexture": "textures/quadrants.png", "tiling": [4, 2]}}]},
        {"name": "Shared", "components": [
            {"type": "MeshRenderer", "mesh": "primitive:quad", "sharedMaterial": "materials/red.json"}]}
    ]})";
    auto loaded = Engine::ContentLoader::LoadSceneFromString(scene, "scenes/render-test.json");
    ASSERT_TRUE(loaded.has_value());
    Engine::World world;
    // The roots are moved into the world, so from here on the nodes are looked up there and not in
    // the loaded result.
    for (auto& root : loaded.value().roots) world.Attach(std::move(root));

    auto* camera = world.FindNode("Cam")->GetComponent<Engine::Camera>();
    EXPECT_EQ(Engine::Camera::Main(), camera);
    EXPECT_EQ(camera->fieldOfView, 40.0f);
    EXPECT_EQ(camera->clearFlags, Engine::CameraClearFlags::SolidColor);
    auto* box = world.FindNode("Box")->GetComponent<Engine::MeshRenderer>();
    EXPECT_EQ(box->mesh, Assets::Load<Engine::Mesh>("primitive:cube"));
    EXPECT_FALSE(box->castShadows);
    // The scene gives three numbers for this colour, so alpha has to default to 1.
    EXPECT_EQ(box->GetMaterial().color, Color(0, 1, 0, 1));
    EXPECT_EQ(box->MainTexture(), Assets::Load<Engine::Texture>("textures/quadrants.png"));
    EXPECT_EQ(box->GetMaterial().mainTextureScale.x, 4.0f);
    auto* shared = world.FindNode("Shared")->GetComponent<Engine::MeshRenderer>();
    // Comparing addresses proves that the renderer uses the loaded material itself and not a copy
    // with equal values.
    EXPECT_EQ(&shared->GetMaterial(), Assets::Load<Engine::Material>("materials/red.json").get())
        << "the shared one wins";
}

}  // namespace
