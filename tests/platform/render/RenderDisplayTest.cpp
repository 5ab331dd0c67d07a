// Draws the lit test scene in a real window (under Xvfb) and checks its screenshot: the sky at
// the top, the ground at the bottom, the red box where the camera math puts it on the left,
// the blue one on the right, a shadow where the sun says, and the UI in screen pixels from the
// lower left, turned quads turned. An upside-down, mirrored or black frame fails.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalPool.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/Terrain.h"
#include "platform/render/TestScene.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/ui/UiDrawList.h"
#include "tests/support/DisplayCapture.h"

namespace {
using Engine::Color;
using Engine::Vector3;

constexpr int kWidth = 480;
constexpr int kHeight = 270;

/// One window for the suite; each test builds its own world on it.
class RenderDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = TestSupport::OpenTestWindow(kWidth, kHeight); }
    static void TearDownTestSuite() { window.reset(); }

    void SetUp() override {
        if (!window) GTEST_SKIP() << "no display (run under xvfb-run)";
        Engine::UiDrawList::Current().Clear();
        world = std::make_unique<Engine::World>();
        service = TestSupport::AddWindowRenderer(*world, window);
        ASSERT_FALSE(service->IsHeadless());
    }
    void TearDown() override {
        world.reset();
        Engine::UiDrawList::Current().Clear();
    }

    /// Starts over with an empty world drawn at `quality` (for tests that go through the qualities).
    void FreshWorld(Engine::RenderQuality quality) {
        world.reset();
        world = std::make_unique<Engine::World>();
        service = TestSupport::AddWindowRenderer(*world, window);
        service->GetSettings().quality = quality;
    }

    /// Draws a few frames and reads the last one back through a PNG file.
    std::shared_ptr<Engine::Texture> Shoot(const char* name) {
        for (int i = 0; i < 3; ++i) world->Step(1.0 / 60.0);
        auto image = TestSupport::CaptureFrame(name);
        EXPECT_TRUE(image);
        return image;
    }

    /// The main camera, clearing to `background` instead of drawing a sky.
    Engine::Camera* SolidCamera(Color background) {
        Engine::Node* cam = world->CreateNode("Cam");
        cam->SetTag("MainCamera");
        auto* camera = cam->AddComponent<Engine::Camera>();
        camera->clearFlags = Engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = background;
        return camera;
    }

    /// The screenshot's pixel at a screen point (origin lower left).
    static Color At(const Engine::Texture& image, float x, float y) {
        return image.GetPixel(static_cast<int>(x), image.Height() - 1 - static_cast<int>(y));
    }
    static Color AtWorld(const Engine::Texture& image, Vector3 p) {
        const Vector3 s = Engine::Camera::Main()->WorldToScreenPoint(p);
        return At(image, s.x, s.y);
    }
    static float Luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

    static std::shared_ptr<Engine::Window> window;
    std::unique_ptr<Engine::World> world;
    Engine::RenderService* service = nullptr;
};
std::shared_ptr<Engine::Window> RenderDisplayTest::window;

TEST_F(RenderDisplayTest, LitSceneLandsWhereTheCameraMathSays) {
    Engine::BuildLitTestScene(*world, {.fog = false, .particles = false});
    // A floating block between the sun and a ground point in plain view.
    const Vector3 shaded{0.0f, 0.0f, -4.0f};
    const Vector3 towardSun = -world->FindNode("Sun")->Forward();
    Engine::Node* block = world->CreateNode("Block");
    block->SetPosition(shaded + towardSun * 4.0f);
    auto* r = block->AddComponent<Engine::MeshRenderer>();
    r->mesh = Engine::Mesh::Cube();

    const auto image = Shoot("lit");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width(), kWidth);
    ASSERT_EQ(image->Height(), kHeight);
    EXPECT_GT(service->Stats().batches, 0);

    const Color sky = At(*image, kWidth / 2.0f, kHeight - 2.0f);
    EXPECT_GT(sky.b, 0.6f) << "the top row is sky";
    EXPECT_GT(sky.b, sky.r + 0.2f);
    const Color ground = At(*image, kWidth / 2.0f, 2.0f);
    EXPECT_GT(ground.g, ground.b) << "the bottom row is the greenish ground";
    EXPECT_LT(ground.b, 0.6f);

    const Color red = AtWorld(*image, {-2.6f, 1.0f, -1.0f});  // the middle of the red box's front
    EXPECT_GT(red.r, 2.0f * red.g) << "red box";
    EXPECT_GT(red.r, 2.0f * red.b) << "red box";
    EXPECT_GT(red.r, 0.3f) << "lit, not black";
    const Color blue = AtWorld(*image, {2.6f, 0.75f, -0.25f});
    EXPECT_GT(blue.b, 1.5f * blue.r) << "blue box";
    EXPECT_GT(blue.b, 1.5f * blue.g) << "blue box";
    EXPECT_LT(Engine::Camera::Main()->WorldToScreenPoint({-2.6f, 1.0f, -1.0f}).x, kWidth / 2.0f)
        << "red is on the left";

    const float inShadow = Luma(AtWorld(*image, shaded));
    const float inSun = Luma(AtWorld(*image, shaded + Vector3{-2.5f, 0.0f, 0.0f}));
    EXPECT_LT(inShadow, 0.7f * inSun) << "the block's shadow falls on the ground below it";
}

// The main pass samples the shadow map the previous frame drew (drawn at the end of a frame, so a
// software renderer draws it while the next frame is simulated): the map must be read with the
// light view it was drawn with, and a camera cut must not show the map of the place it left.
TEST_F(RenderDisplayTest, ShadowsStayUnderTheirCastersWhileTheCameraMovesAndAfterACut) {
    Engine::BuildLitTestScene(*world, {.fog = false, .particles = false});
    const Vector3 towardSun = -world->FindNode("Sun")->Forward();
    const Vector3 here{0.0f, 0.0f, -4.0f};
    // Past the reach of the map drawn over there, with ground of its own.
    const Vector3 there{250.0f, 0.0f, -4.0f};
    Engine::Node* far = world->CreateNode("Far Ground");
    far->SetPosition(there);
    auto* farGround = far->AddComponent<Engine::MeshRenderer>();
    farGround->mesh = Engine::Mesh::Plane(40.0f, 40.0f, 1);
    farGround->material.color = {0.55f, 0.62f, 0.45f, 1.0f};
    farGround->castShadows = false;
    for (const Vector3 shaded : {here, there}) {
        Engine::Node* block = world->CreateNode("Block");
        block->SetPosition(shaded + towardSun * 4.0f);
        block->AddComponent<Engine::MeshRenderer>()->mesh = Engine::Mesh::Cube();
    }
    Engine::Node* cameraNode = world->FindNode("Main Camera");
    const auto expectShadowAt = [&](Vector3 shaded, const std::string& when) {
        cameraNode->LookAt(shaded + Vector3{0.0f, 1.0f, 0.0f});
        world->Step(1.0 / 60.0);
        const auto image = TestSupport::CaptureFrame("moving-shadow");
        ASSERT_TRUE(image) << when;
        const float inShadow = Luma(AtWorld(*image, shaded));
        const float inSun = Luma(AtWorld(*image, shaded + Vector3{-2.5f, 0.0f, 0.0f}));
        EXPECT_LT(inShadow, 0.7f * inSun) << "the block's shadow under it " << when;
    };
    // Steps of 1.5 m a frame: each frame samples the map of the frame before, drawn 1.5 m away.
    for (int i = 0; i < 6; ++i) {
        const float x = -4.5f + 1.5f * static_cast<float>(i);
        cameraNode->SetPosition({x, 3.0f, -10.0f});
        expectShadowAt(here, "with the camera at x = " + std::to_string(x));
    }
    cameraNode->SetPosition(there + Vector3{0.0f, 3.0f, -6.0f});
    expectShadowAt(there, "in the first frame after a cut to 250 m away");
}

TEST_F(RenderDisplayTest, OnlySurfacesThatReceiveShadowsShowThemAtEveryQuality) {
    for (const auto quality :
         {Engine::RenderQuality::Low, Engine::RenderQuality::Medium, Engine::RenderQuality::High}) {
        FreshWorld(quality);
        Engine::BuildLitTestScene(*world, {.fog = false, .particles = false});
        const Vector3 towardSun = -world->FindNode("Sun")->Forward();
        // Two mats a little above the ground, each under a block: the left receives its shadow.
        const Vector3 mats[2] = {{-2.5f, 0.02f, -4.0f}, {2.5f, 0.02f, -4.0f}};
        for (int i = 0; i < 2; ++i) {
            Engine::Node* mat = world->CreateNode("Mat");
            mat->SetPosition(mats[i]);
            auto* r = mat->AddComponent<Engine::MeshRenderer>();
            r->mesh = Engine::Mesh::Plane(4.0f, 4.0f, 1);
            r->material.color = {0.6f, 0.6f, 0.6f, 1.0f};
            r->castShadows = false;
            r->receiveShadows = i == 0;
            Engine::Node* block = world->CreateNode("Block");
            block->SetPosition(mats[i] + towardSun * 4.0f);
            block->AddComponent<Engine::MeshRenderer>()->mesh = Engine::Mesh::Cube({0.8f, 0.8f, 0.8f});
        }
        Engine::Node* cameraNode = world->FindNode("Main Camera");
        cameraNode->SetPosition({0.0f, 5.0f, -11.0f});
        cameraNode->LookAt({0.0f, 0.0f, -4.0f});
        const auto image = Shoot("receivers");
        ASSERT_TRUE(image);
        const Vector3 aside{0.0f, 0.0f, -1.5f};
        const float receiving = Luma(AtWorld(*image, mats[0])),
                    receivingLit = Luma(AtWorld(*image, mats[0] + aside));
        const float other = Luma(AtWorld(*image, mats[1])), otherLit = Luma(AtWorld(*image, mats[1] + aside));
        EXPECT_LT(receiving, 0.7f * receivingLit)
            << "the receiving mat's shadow, quality " << static_cast<int>(quality);
        EXPECT_NEAR(other, otherLit, 0.02f)
            << "the other mat shows no shadow, quality " << static_cast<int>(quality);
    }
}

TEST_F(RenderDisplayTest, AShadowEndsWhereTheShadowMapsReachEndsInsteadOfStreakingOnAtEveryQuality) {
    // A 300 m wall running away from the camera with the sun low beside it: its shadow lies along
    // the ground near by, and far beyond the map's reach the ground either side of it is alike.
    for (const auto quality :
         {Engine::RenderQuality::Low, Engine::RenderQuality::Medium, Engine::RenderQuality::High}) {
        FreshWorld(quality);
        Engine::Node* cam = world->CreateNode("Cam");
        cam->SetTag("MainCamera");
        cam->AddComponent<Engine::Camera>();
        cam->SetPosition({-6, 3, 0});
        cam->LookAt({-2, 0, 60});
        Engine::Node* sun = world->CreateNode("Sun");
        sun->AddComponent<Engine::Light>()->shadowStrength = 1.0f;
        sun->LookAt(Vector3{-1, -1, 0});
        Engine::Node* ground = world->CreateNode("Ground");
        ground->SetPosition({0, 0, 200});
        auto* g = ground->AddComponent<Engine::MeshRenderer>();
        g->mesh = Engine::Mesh::Plane(60.0f, 420.0f, 1);
        g->castShadows = false;
        Engine::Node* wall = world->CreateNode("Wall");
        wall->SetPosition({3, 2, 150});
        wall->AddComponent<Engine::MeshRenderer>()->mesh = Engine::Mesh::Cube({0.5f, 4.0f, 300.0f});
        const auto image = Shoot("shadow-reach");
        ASSERT_TRUE(image);
        const std::string at = ", quality " + std::to_string(static_cast<int>(quality));
        const float nearShadow = Luma(AtWorld(*image, {1, 0, 20})),
                    nearSun = Luma(AtWorld(*image, {-3, 0, 20}));
        EXPECT_LT(nearShadow, 0.7f * nearSun) << "the wall's shadow near by" << at;
        const float farStrip = Luma(AtWorld(*image, {1, 0, 180})),
                    farSun = Luma(AtWorld(*image, {-3, 0, 180}));
        EXPECT_NEAR(farStrip, farSun, 0.03f) << "no shadow past the map's reach" << at;
    }
}

TEST_F(RenderDisplayTest, UiIsDrawnInScreenPixelsFromTheLowerLeftWithAlphaBlendingAndTurns) {
    Engine::BuildLitTestScene(*world, {.particles = false});
    auto quadrants = std::make_shared<Engine::Texture>(2, 2);
    quadrants->SetRepeat(false);                // as UI images are: no bleeding from the opposite edge
    quadrants->SetPixel(0, 0, Color::Red());    // image top left
    quadrants->SetPixel(1, 0, Color::Green());  // top right
    quadrants->SetPixel(0, 1, Color::Blue());   // bottom left
    quadrants->SetPixel(1, 1, Color::White());  // bottom right
    auto& ui = Engine::UiDrawList::Current();
    ui.quads.push_back({{0, 0}, {40, 30}, {0, 0}, {1, 1}, {1, 0, 1, 1}, nullptr});
    ui.quads.push_back({{kWidth - 80.0f, kHeight - 80.0f},
                        {kWidth - 0.0f, kHeight - 0.0f},
                        {0, 0},
                        {1, 1},
                        Color::White(),
                        quadrants});
    // Half-transparent black over the magenta: blended, not replaced.
    ui.quads.push_back({{20, 0}, {40, 30}, {0, 0}, {1, 1}, {0, 0, 0, 0.5f}, nullptr});
    // The same texture at the lower right, turned a quarter counter-clockwise about its centre.
    ui.quads.push_back({{kWidth - 80.0f, 0.0f},
                        {kWidth - 0.0f, 80.0f},
                        {0, 0},
                        {1, 1},
                        Color::White(),
                        quadrants,
                        1.5707964f,
                        {kWidth - 40.0f, 40.0f}});

    const auto image = Shoot("ui");
    ASSERT_TRUE(image);
    const Color magenta = At(*image, 5, 5);
    EXPECT_NEAR(magenta.r, 1.0f, 0.01f);
    EXPECT_NEAR(magenta.g, 0.0f, 0.01f);
    EXPECT_NEAR(magenta.b, 1.0f, 0.01f);
    const Color dimmed = At(*image, 30, 5);
    EXPECT_NEAR(dimmed.r, 0.5f, 0.02f);
    EXPECT_NEAR(dimmed.g, 0.0f, 0.02f);
    // The texture shows as the image does: red at its upper left, white at its lower right; turned
    // a quarter to the left, red comes to the lower left and white to the upper right.
    const float left = kWidth - 70.0f, right = kWidth - 10.0f, low = kHeight - 70.0f, high = kHeight - 10.0f;
    struct Corner {
        float x, y;
        Color expected;
        const char* what;
    };
    for (const Corner& c :
         {Corner{left, high, Color::Red(), "upper left"}, Corner{right, high, Color::Green(), "upper right"},
          Corner{left, low, Color::Blue(), "lower left"}, Corner{right, low, Color::White(), "lower right"},
          Corner{left, 10, Color::Red(), "turned: lower left"},
          Corner{left, 70, Color::Green(), "turned: upper left"},
          Corner{right, 10, Color::Blue(), "turned: lower right"},
          Corner{right, 70, Color::White(), "turned: upper right"}}) {
        const Color got = At(*image, c.x, c.y);
        EXPECT_NEAR(got.r, c.expected.r, 0.05f) << c.what;
        EXPECT_NEAR(got.g, c.expected.g, 0.05f) << c.what;
        EXPECT_NEAR(got.b, c.expected.b, 0.05f) << c.what;
    }
}

/// Which of red, green, blue or white a lit pixel shows.
const char* Dominant(Color c) {
    if (c.r > 0.25f && c.g > 0.25f && c.b > 0.25f && std::fabs(c.r - c.g) < 0.15f &&
        std::fabs(c.g - c.b) < 0.15f)
        return "white";
    if (c.r > 2.0f * c.g && c.r > 2.0f * c.b) return "red";
    if (c.g > 2.0f * c.r && c.g > 2.0f * c.b) return "green";
    if (c.b > 2.0f * c.r && c.b > 2.0f * c.g) return "blue";
    return "mixed";
}

/// A camera high above the origin looking straight down: screen right is +x, screen up is +z.
void TopDownScene(Engine::World& world) {
    Engine::Node* cam = world.CreateNode("Cam");
    cam->SetTag("MainCamera");
    cam->SetPosition({0, 20, 0});
    cam->SetEulerAngles({90, 0, 0});
    cam->AddComponent<Engine::Camera>();
    Engine::Node* sun = world.CreateNode("Sun");
    sun->SetEulerAngles({90, 0, 0});
    sun->AddComponent<Engine::Light>()->shadows = Engine::LightShadows::None;
}

std::shared_ptr<Engine::Texture> Solid(Color c) { return std::make_shared<Engine::Texture>(4, 4, c); }

TEST_F(RenderDisplayTest, MeshTexturesAndTerrainLayersShowTheRightWayRound) {
    TopDownScene(*world);
    // A quad lying face up on the left, textured with quadrants (image top = far edge, +z).
    auto quadrants = std::make_shared<Engine::Texture>(2, 2);
    quadrants->SetRepeat(false);
    quadrants->SetPixel(0, 0, Color::Red());
    quadrants->SetPixel(1, 0, Color::Green());
    quadrants->SetPixel(0, 1, Color::Blue());
    quadrants->SetPixel(1, 1, Color::White());
    Engine::Node* quad = world->CreateNode("Quad");
    quad->SetPosition({-6, 0, 0});
    quad->SetEulerAngles({90, 0, 0});  // its front (-z) now faces up, its top edge toward +z
    auto* r = quad->AddComponent<Engine::MeshRenderer>();
    r->mesh = Engine::Mesh::Quad(8, 8);
    r->material.mainTexture = quadrants;

    // A flat terrain on the right, 8 x 8 m from (2, 0, -4), with a 2 x 2 splat map whose cells
    // each hold one solid layer: red at (x 0, z 0), green at (1, 0), blue at (0, 1), white at (1, 1).
    auto data = std::make_shared<Engine::TerrainData>();
    data->heightResolution = 3;
    data->size = {8, 1, 8};
    data->heights.assign(9, 0.0f);
    data->alphamapWidth = data->alphamapHeight = 2;
    for (const Color c : {Color::Red(), Color::Green(), Color::Blue(), Color::White()})
        data->layers.push_back({Solid(c), {8, 8}});
    data->alphamaps = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Engine::Node* ground = world->CreateNode("Terrain");
    ground->SetPosition({2, 0, -4});
    ground->AddComponent<Engine::Terrain>()->terrainData = data;

    const auto image = Shoot("topdown");
    ASSERT_TRUE(image);
    struct Probe {
        Vector3 world;
        const char* expected;
    };
    const Probe probes[] = {
        {{-8, 0, 2}, "red"},   {{-4, 0, 2}, "green"},
        {{-8, 0, -2}, "blue"}, {{-4, 0, -2}, "white"},  // the quad
        {{4, 0, -2}, "red"},   {{8, 0, -2}, "green"},
        {{4, 0, 2}, "blue"},   {{8, 0, 2}, "white"},  // the terrain
    };
    for (const Probe& p : probes) {
        const Color c = AtWorld(*image, p.world);
        EXPECT_STREQ(Dominant(c), p.expected)
            << "at " << p.world.x << ", " << p.world.z << ": " << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(RenderDisplayTest, TerrainLayersBlendAcrossASeamAndStayPureAwayFromIt) {
    TopDownScene(*world);
    // 16 x 8 m from (-8, 0, -4) in cells of 0.5 m, a splat texel per metre: red west of x = 0,
    // green east of it, so the layers blend from x = -0.5 to 0.5 (the texel centres either side).
    auto data = std::make_shared<Engine::TerrainData>();
    data->heightResolution = 33;
    data->size = {16, 1, 8};
    data->heights.assign(33 * 33, 0.0f);
    data->alphamapWidth = 16;
    data->alphamapHeight = 1;
    data->layers.push_back({Solid(Color::Red()), {4, 4}});
    data->layers.push_back({Solid(Color::Green()), {4, 4}});
    for (int x = 0; x < 16; ++x)
        data->alphamaps.insert(data->alphamaps.end(), {x < 8 ? 1.0f : 0.0f, x < 8 ? 0.0f : 1.0f});
    Engine::Node* ground = world->CreateNode("Terrain");
    ground->SetPosition({-8, 0, -4});
    ground->AddComponent<Engine::Terrain>()->terrainData = data;

    const auto image = Shoot("terrain-seam");
    ASSERT_TRUE(image);
    EXPECT_STREQ(Dominant(AtWorld(*image, {-3, 0, 1})), "red");
    EXPECT_STREQ(Dominant(AtWorld(*image, {3, 0, -1})), "green");
    // Across the seam red gives way to green gradually, with both layers showing in the cells
    // either side of x = 0.
    float lastShare = 1.0f;
    for (const float x : {-0.4f, -0.25f, 0.0f, 0.25f, 0.4f}) {
        SCOPED_TRACE(x);
        const Color c = AtWorld(*image, {x, 0, 0.5f});
        const float share = c.r / std::max(1e-3f, c.r + c.g);
        EXPECT_GT(share, 0.1f) << c.r << " " << c.g << " " << c.b;
        EXPECT_LT(share, 0.9f) << c.r << " " << c.g << " " << c.b;
        EXPECT_LT(share, lastShare);
        lastShare = share;
    }
}

TEST_F(RenderDisplayTest, TerrainQuartersOfOneLayerEachShowTheirLayerAtItsTilingAtEveryQuality) {
    // 16 x 16 m from (-8, 0, -8), a splat texel per metre: red, green, blue and a 2 m stripe
    // (white then black) in the four quarters, whose inner cells hold one layer each.
    auto stripe = std::make_shared<Engine::Texture>(2, 1);
    stripe->SetPixel(0, 0, Color::White());
    stripe->SetPixel(1, 0, Color::Black());
    auto data = std::make_shared<Engine::TerrainData>();
    data->heightResolution = 33;
    data->size = {16, 1, 16};
    data->heights.assign(33 * 33, 0.0f);
    data->alphamapWidth = data->alphamapHeight = 16;
    data->layers.push_back({Solid(Color::Red()), {4, 4}});
    data->layers.push_back({Solid(Color::Green()), {4, 4}});
    data->layers.push_back({Solid(Color::Blue()), {4, 4}});
    data->layers.push_back({stripe, {2, 2}});
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x) {
            const int layer = (x < 8 ? 0 : 1) + (z < 8 ? 0 : 2);
            for (int l = 0; l < 4; ++l) data->alphamaps.push_back(l == layer ? 1.0f : 0.0f);
        }
    struct Probe {
        Vector3 world;
        const char* expected;
    };
    const Probe probes[] = {{{-4, 0, -4}, "red"},    {{-6, 0, -2}, "red"},    {{4, 0, -4}, "green"},
                            {{6, 0, -2}, "green"},   {{-4, 0, 4}, "blue"},    {{-2, 0, 6}, "blue"},
                            {{2.5f, 0, 4}, "white"}, {{3.5f, 0, 4}, "black"}, {{4.5f, 0, 6}, "white"}};
    for (const auto quality :
         {Engine::RenderQuality::Low, Engine::RenderQuality::Medium, Engine::RenderQuality::High}) {
        FreshWorld(quality);
        TopDownScene(*world);
        Engine::Node* ground = world->CreateNode("Terrain");
        ground->SetPosition({-8, 0, -8});
        ground->AddComponent<Engine::Terrain>()->terrainData = data;
        const auto image = Shoot("terrain-quarters");
        ASSERT_TRUE(image);
        for (const Probe& p : probes) {
            const Color c = AtWorld(*image, p.world);
            // The stripe's texels blend over a metre each: "white" and "black" near their middles.
            const char* got = std::max({c.r, c.g, c.b}) < 0.35f ? "black" : Dominant(c);
            if (std::string(got) == "white" && Luma(c) < 0.75f) got = "grey";
            EXPECT_STREQ(got, p.expected)
                << "at " << p.world.x << ", " << p.world.z << ", quality " << static_cast<int>(quality)
                << ": " << c.r << " " << c.g << " " << c.b;
        }
    }
}

TEST_F(RenderDisplayTest, ALargeTerrainSeenFromWithinShowsEveryPartInView) {
    // 200 x 200 m in blocks of 16 cells, the camera standing near the middle looking out over
    // it at a slant, turned so that block edges run across the view: no block in view is left out.
    auto data = std::make_shared<Engine::TerrainData>();
    data->heightResolution = 129;
    data->size = {200, 10, 200};
    data->heights.assign(129 * 129, 0.0f);
    for (int z = 0; z < 129; ++z)  // a ridge across the far side, higher than the camera
        for (int x = 0; x < 129; ++x) data->heights[static_cast<std::size_t>(z * 129 + x)] = z > 110 ? 1.0f : 0.0f;
    data->alphamapWidth = data->alphamapHeight = 1;
    data->layers.push_back({Solid(Color::Red()), {8, 8}});
    data->alphamaps = {1};
    Engine::Node* ground = world->CreateNode("Terrain");
    ground->SetPosition({-100, 0, -100});
    ground->AddComponent<Engine::Terrain>()->terrainData = data;
    for (const float yaw : {0.0f, 33.0f, 200.0f}) {
        SCOPED_TRACE(yaw);
        world->DestroyImmediate(world->FindNode("Cam"));
        world->DestroyImmediate(world->FindNode("Sun"));
        TopDownScene(*world);
        Engine::Node* cam = world->FindNode("Cam");
        cam->SetPosition({3, 2, 5});
        cam->SetEulerAngles({12, yaw, 0});
        cam->GetComponent<Engine::Camera>()->farClipPlane = 400.0f;
        const auto image = Shoot("terrain-blocks");
        ASSERT_TRUE(image);
        for (int y = 4; y < kHeight / 3; y += 9)
            for (int x = 4; x < kWidth; x += 23) {
                const Color c = At(*image, static_cast<float>(x), static_cast<float>(y));
                ASSERT_STREQ(Dominant(c), "red") << "at screen " << x << ", " << y;
            }
        if (yaw == 0.0f) {
            const Color ridge = AtWorld(*image, {3, 9.5f, 90});
            EXPECT_STREQ(Dominant(ridge), "red") << "the ridge stands above the view's centre line";
        }
    }
}

TEST_F(RenderDisplayTest, WorldTiledTexturesKeepTheirSizeInMetresOnBoxesOfAnySize) {
    TopDownScene(*world);
    // Red in the left half of the image, green in the right: one repeat every 2 m.
    auto halves = std::make_shared<Engine::Texture>(2, 2);
    for (int y = 0; y < 2; ++y) {
        halves->SetPixel(0, y, Color::Red());
        halves->SetPixel(1, y, Color::Green());
    }
    struct Slab {
        float x, width;
    };
    for (const Slab s : {Slab{-6, 8}, Slab{4, 2}}) {
        Engine::Node* node = world->CreateNode("Slab");
        node->SetPosition({s.x, 0, 0});
        node->SetLocalScale({s.width, 0.2f, 4});
        auto* r = node->AddComponent<Engine::MeshRenderer>();
        r->mesh = Engine::Mesh::Cube();
        r->material.mainTexture = halves;
        r->material.worldTile = 2.0f;
    }
    const auto image = Shoot("worldtile");
    ASSERT_TRUE(image);
    // Metres from each slab's centre pick the texel, whatever the slab's width (by the mesh's uv
    // the narrow slab would show red and green half as often as here).
    struct Probe {
        float x;
        const char* expected;
    };
    for (const Probe p : {Probe{-5.5f, "red"}, Probe{-4.5f, "green"}, Probe{-2.5f, "green"},
                          Probe{-7.5f, "red"}, Probe{4.5f, "red"}, Probe{3.5f, "green"}}) {
        const Color c = AtWorld(*image, {p.x, 0.1f, 1.0f});
        EXPECT_STREQ(Dominant(c), p.expected) << "at x " << p.x << ": " << c.r << " " << c.g << " " << c.b;
    }
}

/// Flat quads facing up at these x positions, in these colours, under a top-down camera and a
/// sun of `intensity` shining straight down; the ambient light is white and the sky grey.
void ColourPatches(Engine::World& world, const std::vector<std::pair<float, Color>>& patches, float intensity,
                   Color ambient) {
    TopDownScene(world);
    world.FindNode("Sun")->GetComponent<Engine::Light>()->intensity = intensity;
    auto* env = world.CreateNode("Environment")->AddComponent<Engine::RenderSettings>();
    env->ambientLight = ambient;
    env->skyTopColor = env->skyBottomColor = {0.5f, 0.5f, 0.5f, 1.0f};
    for (const auto& [x, colour] : patches) {
        Engine::Node* quad = world.CreateNode("Patch");
        quad->SetPosition({x, 0, 0});
        quad->SetEulerAngles({90, 0, 0});
        auto* r = quad->AddComponent<Engine::MeshRenderer>();
        r->mesh = Engine::Mesh::Quad(3, 3);
        r->material.color = colour;
    }
}

TEST_F(RenderDisplayTest, ColoursUnderWhiteLightComeOutAsChosen) {
    // Light is added in linear space and written back as sRGB: a surface facing the sky under
    // white ambient light alone shows its own colour, within a step or two of 255.
    const std::vector<std::pair<float, Color>> patches = {{-6, {0.2f, 0.5f, 0.7f, 1}},
                                                          {-2, {0.75f, 0.3f, 0.1f, 1}},
                                                          {2, {0.05f, 0.05f, 0.05f, 1}},
                                                          {6, {0.6f, 0.6f, 0.6f, 1}}};
    ColourPatches(*world, patches, 0.0f, Color::White());
    const auto image = Shoot("colours");
    ASSERT_TRUE(image);
    for (const auto& [x, expected] : patches) {
        const Color got = AtWorld(*image, {x, 0, 0});
        EXPECT_NEAR(got.r, expected.r, 0.012f) << "at x " << x;
        EXPECT_NEAR(got.g, expected.g, 0.012f) << "at x " << x;
        EXPECT_NEAR(got.b, expected.b, 0.012f) << "at x " << x;
    }
}

TEST_F(RenderDisplayTest, ABrightSunRollsOffTowardWhiteInsteadOfClipping) {
    ColourPatches(*world, {{-4, Color::White()}, {0, {0.85f, 0.85f, 0.85f, 1}}, {4, {0.4f, 0.4f, 0.4f, 1}}},
                  3.0f, Color::Black());
    const auto image = Shoot("bright");
    ASSERT_TRUE(image);
    const float white = AtWorld(*image, {-4, 0, 0}).r;
    const float light = AtWorld(*image, {0, 0, 0}).r;
    const float grey = AtWorld(*image, {4, 0, 0}).r;
    EXPECT_GT(white, 0.9f);
    EXPECT_LT(white, 0.99f) << "three times the light a white surface can show is not clipped";
    EXPECT_LT(light, white - 0.01f) << "the two brightest patches stay apart";
    EXPECT_LT(grey, light - 0.05f);
}

TEST_F(RenderDisplayTest, FogFollowsItsModesCurveOnMeshesAndTerrainAtEveryQuality) {
    // Black patches (meshes, or terrains) straight below the camera at several distances, under
    // fog of one grey: what shows is the fog's share at that distance, (1 - visible) of the fog
    // colour in linear light.
    struct Case {
        const char* what;
        bool fog;
        Engine::FogMode mode;
        float density, start, end;
        std::vector<std::pair<float, float>> visibleAt;  // distance, share of the surface left
    };
    using Engine::FogMode;
    const std::vector<Case> cases = {
        {"linear", true, FogMode::Linear, 0.0f, 10.0f, 30.0f, {{6, 1.0f}, {20, 0.5f}, {40, 0.0f}}},
        {"exponential",
         true,
         FogMode::Exponential,
         0.05f,
         0,
         0,
         {{10, std::exp(-0.5f)}, {30, std::exp(-1.5f)}}},
        {"exponential squared",
         true,
         FogMode::ExponentialSquared,
         0.05f,
         0,
         0,
         {{10, std::exp(-0.25f)}, {30, std::exp(-2.25f)}}},
        {"off", false, FogMode::Exponential, 0.05f, 0, 0, {{30, 1.0f}}},
    };
    constexpr float kFogGrey = 0.7f;
    for (const Case& c : cases)
        for (const auto quality :
             {Engine::RenderQuality::Low, Engine::RenderQuality::Medium, Engine::RenderQuality::High})
            for (const bool terrain : {false, true}) {
                FreshWorld(quality);
                ColourPatches(*world, {}, 0.0f, Color::White());
                auto* env = Engine::RenderSettings::Active();
                ASSERT_NE(env, nullptr);
                env->fog = c.fog;
                env->fogMode = c.mode;
                env->fogDensity = c.density;
                env->fogStartDistance = c.start;
                env->fogEndDistance = c.end;
                env->fogColor = {kFogGrey, kFogGrey, kFogGrey, 1.0f};
                // Steeply below the camera (at 20 m), so the fog takes its own colour, not the sky's,
                // each in its own direction around the straight-down one.
                std::vector<Vector3> spots;
                for (const auto& [distance, visible] : c.visibleAt) {
                    const float around = 2.1f * static_cast<float>(spots.size());
                    const Vector3 spot =
                        Vector3{0.3f * std::cos(around), -0.954f, 0.3f * std::sin(around)} * distance +
                        Vector3{0, 20, 0};
                    spots.push_back(spot);
                    const float size = 0.2f * distance;
                    Engine::Node* patch = world->CreateNode("Patch");
                    if (terrain) {
                        // Cells short enough for low and medium to fog linear fog per vertex.
                        auto data = std::make_shared<Engine::TerrainData>();
                        data->heightResolution = 9;
                        data->size = {size, 1, size};
                        data->heights.assign(81, 0.0f);
                        data->alphamapWidth = data->alphamapHeight = 1;
                        data->layers.push_back({Solid(Color::Black()), {size, size}});
                        data->alphamaps = {1};
                        patch->SetPosition(spot - Vector3{size / 2, 0, size / 2});  // from its corner
                        patch->AddComponent<Engine::Terrain>()->terrainData = data;
                    } else {
                        patch->SetPosition(spot);
                        patch->SetEulerAngles({90, 0, 0});
                        auto* r = patch->AddComponent<Engine::MeshRenderer>();
                        r->mesh = Engine::Mesh::Quad(size, size);
                        r->material.color = Color::Black();
                    }
                }
                const auto image = Shoot("fog");
                ASSERT_TRUE(image);
                for (std::size_t i = 0; i < spots.size(); ++i) {
                    const float visible = c.visibleAt[i].second;
                    const float expected = kFogGrey * std::pow(1.0f - visible, 1.0f / 2.2f);
                    EXPECT_NEAR(AtWorld(*image, spots[i]).r, expected, 0.02f)
                        << c.what << " fog at " << c.visibleAt[i].first << " m on a "
                        << (terrain ? "terrain" : "mesh") << ", quality " << static_cast<int>(quality);
                }
            }
}

TEST_F(RenderDisplayTest, ATerrainOfLongCellsIsFoggedByTheDistanceOfEachPixel) {
    // One 200 m cell, its middle 20 m below the camera: its corners lie deep in the fog, the
    // middle halfway into it.
    auto data = std::make_shared<Engine::TerrainData>();
    data->heightResolution = 2;
    data->size = {200, 1, 200};
    data->heights.assign(4, 0.0f);
    data->alphamapWidth = data->alphamapHeight = 1;
    data->layers.push_back({Solid(Color::Black()), {4, 4}});
    data->alphamaps = {1};
    for (const auto quality :
         {Engine::RenderQuality::Low, Engine::RenderQuality::Medium, Engine::RenderQuality::High}) {
        FreshWorld(quality);
        ColourPatches(*world, {}, 0.0f, Color::White());
        auto* env = Engine::RenderSettings::Active();
        ASSERT_NE(env, nullptr);
        env->fog = true;
        env->fogMode = Engine::FogMode::Linear;
        env->fogStartDistance = 10.0f;
        env->fogEndDistance = 30.0f;
        // The sky of the fog's colour: toward the far corners the fog takes the sky's.
        env->fogColor = env->skyTopColor = env->skyHorizonColor =
            env->skyBottomColor = {0.7f, 0.7f, 0.7f, 1.0f};
        Engine::Node* ground = world->CreateNode("Terrain");
        ground->SetPosition({-100, 0, -100});
        ground->AddComponent<Engine::Terrain>()->terrainData = data;
        const auto image = Shoot("long-cells-fog");
        ASSERT_TRUE(image);
        EXPECT_NEAR(AtWorld(*image, {0, 0, 0}).r, 0.7f * std::pow(0.5f, 1.0f / 2.2f), 0.02f)
            << "quality " << static_cast<int>(quality);
    }
}

TEST_F(RenderDisplayTest, BakedCornerOcclusionDarkensTheSkyLightTowardItsCorners) {
    // Two 2 m boxes seen from the front under sky light alone: the left one's lower corners take
    // a quarter of it, the right one has none baked.
    Engine::Node* cam = world->CreateNode("Cam");
    cam->SetTag("MainCamera");
    cam->SetPosition({0, 1, -7});
    cam->AddComponent<Engine::Camera>();
    auto* env = world->CreateNode("Environment")->AddComponent<Engine::RenderSettings>();
    env->ambientLight = Color::White();
    for (const float x : {-1.5f, 1.5f}) {
        Engine::Node* node = world->CreateNode("Box");
        node->SetPosition({x, 1, 0});
        node->SetLocalScale({2, 2, 2});
        auto* r = node->AddComponent<Engine::MeshRenderer>();
        r->mesh = Engine::Mesh::Cube();
        if (x < 0) r->cornerOcclusion = {0.25f, 0.25f, 0.25f, 0.25f, 1, 1, 1, 1};
    }
    const auto image = Shoot("occlusion");
    ASSERT_TRUE(image);
    const float foot = Luma(AtWorld(*image, {-1.5f, 0.15f, -1}));
    const float top = Luma(AtWorld(*image, {-1.5f, 1.85f, -1}));
    const float plainFoot = Luma(AtWorld(*image, {1.5f, 0.15f, -1}));
    const float plainTop = Luma(AtWorld(*image, {1.5f, 1.85f, -1}));
    EXPECT_LT(foot, 0.75f * top) << "dark at the foot, open sky at the top";
    EXPECT_NEAR(top, plainTop, 0.06f) << "full sky light where the corners get it all";
    EXPECT_NEAR(plainFoot, plainTop, 0.02f) << "nothing baked: even";
}

// A black mark lying exactly on a white wall (no lift at all) must cover its whole area and
// nothing past it, head-on and at a glancing angle, near and far: every sample inside it dark,
// the wall beside it light. Drawn plainly on the wall's plane it would fight the wall's depth.
TEST_F(RenderDisplayTest, DecalsCoverTheirSurfaceWithoutFightingItNearFarAndGlancing) {
    auto* env = world->CreateNode("Environment")->AddComponent<Engine::RenderSettings>();
    env->ambientLight = Color::White();
    env->fog = false;
    Engine::Node* wall = world->CreateNode("Wall");
    wall->SetLocalScale({900, 60, 1});  // its front face at z = -0.5, facing the camera
    wall->AddComponent<Engine::MeshRenderer>()->mesh = Engine::Mesh::Cube();
    Engine::Node* cam = world->CreateNode("Cam");
    cam->SetTag("MainCamera");
    cam->AddComponent<Engine::Camera>();
    auto& pool = Engine::DecalPool::Ensure(*world);
    const auto mark = Engine::Mesh::Plane(1.0f, 1.0f);

    struct Case {
        float distance;
        float degrees;  // between the view and the wall's normal
    };
    const std::vector<Case> cases = {{6, 0}, {6, 80}, {150, 0}, {150, 75}, {400, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m at " << c.degrees << " degrees");
        const float d = c.distance * 0.3f;  // the mark's size on screen about the same each time
        const Vector3 centre{0, 5, -0.5f};
        pool.Clear();
        pool.Add(Engine::DecalPool::Size::Small, mark, Color::Black(), wall, centre, Vector3::Back(), 0.0f,
                 d);
        const float a = c.degrees * Engine::Mathf::Deg2Rad;
        cam->SetPosition(centre + Vector3{std::sin(a), 0, -std::cos(a)} * c.distance);
        cam->LookAt(centre);
        const auto image = Shoot("decal");
        ASSERT_TRUE(image);
        int light = 0;
        for (int i = -3; i <= 3; ++i)
            for (int j = -3; j <= 3; ++j)
                light += Luma(AtWorld(*image, centre + Vector3{i * 0.1f * d, j * 0.1f * d, 0})) > 0.15f;
        EXPECT_EQ(light, 0) << "samples inside the mark where the wall shows through";
        for (const Vector3 side : {Vector3{0, 1.2f, 0}, Vector3{0, -1.2f, 0}})
            EXPECT_GT(Luma(AtWorld(*image, centre + side * d)), 0.4f) << "the wall beside it";

        // A newer red mark half over the black one shows whole: red everywhere it covers.
        pool.Add(Engine::DecalPool::Size::Small, mark, Color::Red(), wall, centre + Vector3{0.5f * d, 0, 0},
                 Vector3::Back(), 0.0f, d);
        const auto both = Shoot("decal-over-decal");
        ASSERT_TRUE(both);
        int notRed = 0;
        for (int i = 1; i <= 4; ++i)
            for (int j = -3; j <= 3; ++j) {
                const Color pixel = AtWorld(*both, centre + Vector3{i * 0.1f * d, j * 0.1f * d, 0});
                notRed += !(pixel.r > 0.3f && pixel.g < 0.15f);
            }
        EXPECT_EQ(notRed, 0) << "samples of the overlap where the older mark shows through";
    }
}

TEST_F(RenderDisplayTest, SolidBackgroundAndResizeFollowTheScreen) {
    SolidCamera({0.2f, 0.6f, 0.4f, 1.0f});

    window->SetSize(320, 200);
    for (int i = 0; i < 5 && Engine::Screen::Width() != 320; ++i) window->PumpEvents();
    EXPECT_EQ(Engine::Screen::Width(), 320);
    EXPECT_EQ(Engine::Screen::Height(), 200);
    auto image = Shoot("resized");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 320);
    EXPECT_EQ(image->Height(), 200);
    const Color c = At(*image, 160, 100);
    EXPECT_NEAR(c.r, 0.2f, 0.01f);
    EXPECT_NEAR(c.g, 0.6f, 0.01f);
    EXPECT_NEAR(c.b, 0.4f, 0.01f);

    window->SetSize(kWidth, kHeight);
    for (int i = 0; i < 5 && Engine::Screen::Width() != kWidth; ++i) window->PumpEvents();
    EXPECT_EQ(Engine::Screen::Width(), kWidth);
}

// Focus changes reach the handler in the order they came; other window events do not.
TEST_F(RenderDisplayTest, FocusEventsReachTheHandlerAndTheDisplayListsItsModes) {
    window->PumpEvents();  // whatever the X server said about focus so far
    std::vector<bool> seen;
    window->SetFocusHandler([&seen](bool focused) { seen.push_back(focused); });
    for (const Uint8 kind :
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    window->PumpEvents();
    window->SetFocusHandler(nullptr);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    // The display's modes come from the real display, whatever it is; one of them is at least
    // as big as the window.
    const auto modes = Engine::Screen::Resolutions();
    ASSERT_FALSE(modes.empty());
    EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [](const Engine::Screen::Resolution& r) {
        return r.width >= kWidth && r.height >= kHeight;
    }));
}

}  // namespace

TEST_F(RenderDisplayTest, ASmallerRenderScaleDrawsTheViewSmallerUnderAFullSizeUi) {
    Engine::BuildLitTestScene(*world, {.fog = false, .particles = false});
    const auto full = Shoot("scale-full");
    ASSERT_TRUE(full);
    service->GetSettings().renderScale = 0.5f;
    // A one-pixel-wide UI line: the UI keeps the window's pixels whatever the view's scale.
    Engine::UiDrawList::Current().quads.push_back(
        {{100, 0}, {101, kHeight}, {0, 0}, {1, 1}, {1, 0, 1, 1}, nullptr});
    const auto half = Shoot("scale-half");
    ASSERT_TRUE(half);
    EXPECT_FLOAT_EQ(service->RenderScale(), 0.5f);
    ASSERT_EQ(half->Width(), kWidth);
    ASSERT_EQ(half->Height(), kHeight);
    // The same picture, only coarser: sky at the top, the red box where it was.
    const Color sky = At(*half, kWidth / 2.0f, kHeight - 2.0f);
    EXPECT_GT(sky.b, sky.r + 0.2f);
    const Color red = AtWorld(*half, {-2.6f, 1.0f, -1.0f});
    EXPECT_GT(red.r, 2.0f * red.g);
    const Color before = AtWorld(*full, {-2.6f, 1.0f, -1.0f});
    EXPECT_NEAR(red.r, before.r, 0.05f);
    const Color line = At(*half, 100, 50);
    EXPECT_NEAR(line.r, 1.0f, 0.01f);
    EXPECT_NEAR(line.b, 1.0f, 0.01f);
    const Color beside = At(*half, 102, 50);
    EXPECT_LT(beside.r + beside.b, 1.9f) << "the line stays one pixel wide";

    // Out of range scales are held to 0.25..1.
    service->GetSettings().renderScale = 0.01f;
    world->Step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(service->RenderScale(), 0.25f);
}

// At half scale each pixel of the small view covers 2x2 window pixels. Without smoothing they are
// whole copies of it; with smoothing each window pixel is the bilinear mix of the view's four
// pixels nearest its centre (weights 1/4 and 3/4, the edges clamped), the same picture only softer.
TEST_F(RenderDisplayTest, AHalfScaleViewIsScaledUpInWholePixelsOrBilinearly) {
    Engine::BuildLitTestScene(*world, {.fog = false, .particles = false});
    service->GetSettings().renderScale = 0.5f;
    service->GetSettings().smoothUpscale = false;
    const auto blocky = Shoot("scale-whole-pixels");
    service->GetSettings().smoothUpscale = true;
    const auto smooth = Shoot("scale-bilinear");
    ASSERT_TRUE(blocky && smooth);
    ASSERT_EQ(smooth->Width(), kWidth);
    ASSERT_EQ(smooth->Height(), kHeight);
    // Bytes of a pixel, x and y from the lower left as OpenGL counts them.
    const auto byteAt = [](const Engine::Texture& image, int x, int y, int channel) {
        const auto row = static_cast<std::size_t>(image.Height() - 1 - y);
        return static_cast<int>(
            image.Pixels()[(row * static_cast<std::size_t>(image.Width()) + static_cast<std::size_t>(x)) * 4 +
                           static_cast<std::size_t>(channel)]);
    };
    constexpr int kSmallWidth = kWidth / 2, kSmallHeight = kHeight / 2;
    int notWhole = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                notWhole += byteAt(*blocky, x, y, c) != byteAt(*blocky, x & ~1, y & ~1, c);
    EXPECT_EQ(notWhole, 0) << "whole pixels: each 2x2 block is one pixel of the view";

    // The view's own pixels, from the whole-pixel frame.
    const auto view = [&](int i, int j, int c) {
        return static_cast<float>(byteAt(*blocky, 2 * std::clamp(i, 0, kSmallWidth - 1),
                                         2 * std::clamp(j, 0, kSmallHeight - 1), c));
    };
    int off = 0;
    int softened = 0;
    float worst = 0.0f;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The window pixel's centre in the view's pixels: x / 2 - 1/4.
            const int i = x / 2 - (x % 2 == 0 ? 1 : 0);
            const int j = y / 2 - (y % 2 == 0 ? 1 : 0);
            const float fx = x % 2 == 0 ? 0.75f : 0.25f;
            const float fy = y % 2 == 0 ? 0.75f : 0.25f;
            for (int c = 0; c < 3; ++c) {
                const float low = view(i, j, c) * (1 - fx) + view(i + 1, j, c) * fx;
                const float high = view(i, j + 1, c) * (1 - fx) + view(i + 1, j + 1, c) * fx;
                const float expected = low * (1 - fy) + high * fy;
                const float got = static_cast<float>(byteAt(*smooth, x, y, c));
                worst = std::max(worst, std::fabs(got - expected));
                off += std::fabs(got - expected) > 2.5f;
                softened += std::fabs(got - static_cast<float>(byteAt(*blocky, x, y, c))) > 8.0f;
            }
        }
    EXPECT_EQ(off, 0) << "worst difference " << worst << " of 255";
    EXPECT_GT(softened, 500) << "the edges are blended, not copied";
}

// A panel's full-screen shade over a smaller view is taken on by the scale-up, and the quads
// under it are tinted to match: the picture is the one drawn with the shade as a quad of its own.
TEST_F(RenderDisplayTest, AFullScreenShadeLooksTheSameOverAScaledView) {
    SolidCamera({0.2f, 0.6f, 0.4f, 1.0f});
    auto quadrants = std::make_shared<Engine::Texture>(2, 2);
    quadrants->SetRepeat(false);
    quadrants->SetPixel(0, 0, Color::Red());
    quadrants->SetPixel(1, 0, {0, 1, 0, 0.5f});
    quadrants->SetPixel(0, 1, Color::Blue());
    quadrants->SetPixel(1, 1, Color::White());
    using Quad = Engine::UiQuad;
    const auto image = [&](Engine::Vector2 min, Engine::Vector2 max, Color tint) {
        return Quad{min, max, {0, 0}, {1, 1}, tint, quadrants};
    };
    const auto plain = [](Engine::Vector2 min, Engine::Vector2 max, Color c) {
        return Quad{min, max, {0, 0}, {1, 1}, c, nullptr};
    };
    const Quad hudBar = plain({20, 20}, {200, 40}, {0.75f, 0.12f, 0.1f, 0.95f});
    const Quad hudImage = image({300, 150}, {380, 230}, {1, 1, 1, 0.9f});
    const Quad faint = plain({100, 100}, {250, 180}, {1, 1, 0, 0.3f});
    const Quad button = plain({150, 120}, {330, 160}, {0.16f, 0.2f, 0.24f, 0.95f});
    const Quad label = image({200, 60}, {260, 100}, Color::White());
    const Quad shade = plain({0, 0}, {kWidth, kHeight}, {0.0f, 0.15f, 0.05f, 0.55f});
    struct Case {
        const char* what;
        std::vector<Quad> quads;
    };
    const Case cases[] = {
        {"a shade between the HUD and a panel", {hudBar, hudImage, faint, shade, button, label}},
        {"a shade over nothing", {shade, button}},
        {"a shade larger than the screen",
         {hudImage, plain({-10, -10}, {kWidth + 10.0f, kHeight + 10.0f}, {0.1f, 0.0f, 0.3f, 0.7f}), label}},
        {"two shades, quads under each", {hudBar, shade, hudImage, faint, shade, button}},
        {"a shade whose colour is out of range",
         {hudBar, plain({0, 0}, {kWidth, kHeight}, {1.4f, 0.1f, -0.3f, 0.6f}), label}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::UiDrawList::Current().quads = c.quads;
        service->GetSettings().renderScale = 1.0f;
        const auto full = Shoot("shade-full");
        service->GetSettings().renderScale = 0.5f;
        const auto scaled = Shoot("shade-scaled");
        ASSERT_TRUE(full && scaled);
        ASSERT_EQ(full->Width(), scaled->Width());
        ASSERT_EQ(full->Height(), scaled->Height());
        float worst = 0.0f;
        int worstX = 0, worstY = 0;
        for (int y = 0; y < full->Height(); ++y)
            for (int x = 0; x < full->Width(); ++x) {
                const Color a = full->GetPixel(x, y), b = scaled->GetPixel(x, y);
                const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
                if (d > worst) std::tie(worst, worstX, worstY) = std::tuple(d, x, y);
            }
        EXPECT_LE(worst, 3.0f / 255.0f) << "at " << worstX << ", " << worstY;
    }
    // The shade is there at all: the background far from every quad is darkened toward it.
    Engine::UiDrawList::Current().quads = {shade};
    const auto shaded = Shoot("shade-alone");
    ASSERT_TRUE(shaded);
    const Color bg = At(*shaded, kWidth - 5.0f, kHeight - 5.0f);
    EXPECT_NEAR(bg.r, 0.45f * 0.2f, 0.01f);
    EXPECT_NEAR(bg.g, 0.45f * 0.6f + 0.55f * 0.15f, 0.01f);
    EXPECT_NEAR(bg.b, 0.45f * 0.4f + 0.55f * 0.05f, 0.01f);
}

// UI images drawn smaller than their textures show the same pixels as the sampler gives them, each
// beside itself turned a whole turn (which the renderer draws straight from the texture).
TEST_F(RenderDisplayTest, UiImagesDrawnSmallerThanTheirTexturesLookTheSameHoweverTheyAreDrawn) {
    SolidCamera({0.2f, 0.3f, 0.6f, 1.0f});
    // Noise with every alpha: the worst case for any difference in filtering.
    const auto noise = [](int size, bool repeat) {
        auto t = std::make_shared<Engine::Texture>(size, size);
        t->SetRepeat(repeat);
        std::uint32_t state = 12345u + static_cast<std::uint32_t>(size);
        for (std::uint8_t& b : t->MutablePixels()) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(state >> 24);
        }
        return t;
    };
    const auto disc = noise(64, false), dot = noise(32, false), tiles = noise(64, true);
    struct Case {
        const char* what;
        std::shared_ptr<Engine::Texture> texture;
        float width, height;
        Engine::Vector2 uvMin, uvMax;
        Color tint;
    };
    const Case cases[] = {
        {"at about four fifths of its size", disc, 50, 50, {0, 0}, {1, 1}, Color::White()},
        {"at under half its size", dot, 14, 14, {0, 0}, {1, 1}, Color::White()},
        {"part of an atlas", disc, 20, 20, {0.25f, 0.25f}, {0.75f, 0.75f}, Color::White()},
        {"repeated twice", tiles, 100, 100, {0, 0}, {2, 2}, Color::White()},
        {"stretched unevenly", disc, 40, 60, {0, 0}, {1, 1}, Color::White()},
        {"flipped", disc, 50, 50, {1, 1}, {0, 0}, Color::White()},
        {"tinted and half transparent", disc, 50, 50, {0, 0}, {1, 1}, {1.0f, 0.5f, 0.2f, 0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Engine::Vector2 at{40, 60}, beside{240, 60};
        const Engine::Vector2 size{c.width, c.height};
        Engine::UiDrawList::Current().quads = {{at, at + size, c.uvMin, c.uvMax, c.tint, c.texture},
                                               {beside, beside + size, c.uvMin, c.uvMax, c.tint, c.texture,
                                                2.0f * Engine::Mathf::PI, beside + size * 0.5f}};
        const auto shot = Shoot("ui-smaller");
        ASSERT_TRUE(shot);
        float worst = 0.0f;
        for (int y = 0; y < static_cast<int>(c.height); ++y)
            for (int x = 0; x < static_cast<int>(c.width); ++x) {
                const Color a = At(*shot, at.x + static_cast<float>(x), at.y + static_cast<float>(y));
                const Color b = At(*shot, beside.x + static_cast<float>(x), beside.y + static_cast<float>(y));
                worst = std::max({worst, std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
            }
        // The software renderer weighs texels in 8-bit steps; a wrong level, row or wrap is off by
        // tens of steps on this noise.
        EXPECT_LE(worst, 8.0f / 255.0f);
    }
    // Corners given the wrong way round mirror the image, as flipped uvs do, and filter it alike.
    const Engine::Vector2 at{40, 60}, beside{240, 60}, size{50, 50};
    Engine::UiDrawList::Current().quads = {{at + size, at, {0, 0}, {1, 1}, Color::White(), disc},
                                           {beside, beside + size, {1, 1}, {0, 0}, Color::White(), disc}};
    const auto mirrored = Shoot("ui-mirrored");
    ASSERT_TRUE(mirrored);
    float worst = 0.0f;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const Color a = At(*mirrored, at.x + static_cast<float>(x), at.y + static_cast<float>(y));
            const Color b = At(*mirrored, beside.x + static_cast<float>(x), beside.y + static_cast<float>(y));
            worst = std::max({worst, std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
        }
    EXPECT_LE(worst, 8.0f / 255.0f) << "mirrored by its corners";
}

// Every size of the game's icon decodes at its size, and the window takes it as its icon.
TEST_F(RenderDisplayTest, TheGamesIconIsSetOnTheWindow) {
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const auto icon = Engine::Texture::LoadFile(
            Engine::Assets::ContentPath("icons/icon-" + std::to_string(size) + ".png"));
        ASSERT_TRUE(icon) << size;
        EXPECT_EQ(icon->Width(), size);
        EXPECT_EQ(icon->Height(), size);
        EXPECT_TRUE(window->SetIcon(*icon)) << size;
    }
    Engine::LogCapture log;
    Engine::Window closed;
    EXPECT_FALSE(closed.SetIcon(Engine::Texture(16, 16)));
    EXPECT_EQ(log.Errors().size(), 1u);
}

// A skinned renderer draws each vertex where its bone puts it: figures of two turned bones with
// a box on each (one mesh, so they share one instanced draw) look the same as the same boxes
// drawn as plain renderers under the bones, shadows included; a removed bone hides its part.
TEST_F(RenderDisplayTest, SkinnedFiguresLookLikeTheirPartsDrawnOneByOne) {
    using Engine::Matrix4x4;
    using Engine::Quaternion;
    Engine::BuildLitTestScene(*world, {.fog = false, .particles = false});
    struct Part {
        Vector3 position, euler, scale;
        Color color;
    };
    const Part parts[2] = {
        {{0.0f, 0.4f, 0.0f}, {0.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 1.0f}, {0.9f, 0.2f, 0.1f, 1.0f}},
        {{0.0f, -0.3f, 0.1f}, {20.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 1.5f}, {0.1f, 0.8f, 0.2f, 1.0f}}};
    const auto box = Engine::Mesh::Cube({0.4f, 0.8f, 0.3f});
    auto skin = std::make_shared<Engine::Mesh>();
    for (int b = 0; b < 2; ++b)
        skin->Append(*box,
                     Matrix4x4::TRS(parts[b].position, Quaternion::Euler(parts[b].euler), parts[b].scale),
                     parts[b].color, b);
    std::vector<Engine::MeshRenderer*> skinned;
    std::vector<Engine::MeshRenderer*> plain;
    std::vector<Engine::Node*> lowerBones;
    for (int i = 0; i < 3; ++i) {
        Engine::Node* root = world->CreateNode("Figure");
        root->SetPosition({-1.5f + 1.5f * static_cast<float>(i), 1.2f, 0.5f});
        root->SetRotation(Quaternion::Euler(0.0f, 30.0f * static_cast<float>(i), 0.0f));
        Engine::Node* upper = world->CreateNode("Upper", root);
        upper->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, 25.0f * static_cast<float>(i) - 20.0f));
        Engine::Node* lower = world->CreateNode("Lower", upper);
        lower->SetLocalPosition({0.0f, -0.5f, 0.0f});
        lower->SetLocalRotation(Quaternion::Euler(35.0f, 10.0f, 0.0f));
        lowerBones.push_back(lower);
        auto* body = world->CreateNode("Body", root)->AddComponent<Engine::MeshRenderer>();
        body->mesh = skin;
        body->bones = {upper, lower};
        skinned.push_back(body);
        Engine::Node* bones[2] = {upper, lower};
        for (int b = 0; b < 2; ++b) {
            Engine::Node* n = world->CreateNode("Part", bones[b]);
            n->SetLocalPosition(parts[b].position);
            n->SetLocalRotation(Quaternion::Euler(parts[b].euler));
            n->SetLocalScale(parts[b].scale);
            auto* r = n->AddComponent<Engine::MeshRenderer>();
            r->mesh = box;
            r->material.color = parts[b].color;
            r->SetEnabled(false);
            plain.push_back(r);
        }
    }
    const auto skinnedShot = Shoot("skinned");
    const int skinnedRenderers = service->Stats().renderers;
    for (auto* r : skinned) r->SetEnabled(false);
    for (auto* r : plain) r->SetEnabled(true);
    const auto plainShot = Shoot("skinned-as-parts");
    EXPECT_EQ(service->Stats().renderers - skinnedRenderers, 3) << "one renderer per figure instead of two";
    ASSERT_TRUE(skinnedShot && plainShot);
    int differ = 0;
    float worst = 0.0f;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Color a = skinnedShot->GetPixel(x, y);
            const Color b = plainShot->GetPixel(x, y);
            const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
            worst = std::max(worst, d);
            differ += d > 8.0f / 255.0f ? 1 : 0;
        }
    // Rounding moves a few edge pixels at most.
    EXPECT_LT(differ, kWidth * kHeight / 2000) << "worst difference " << worst;
    const Color green = AtWorld(*plainShot, lowerBones[1]->TransformPoint(parts[1].position));
    EXPECT_GT(green.g, green.r + 0.1f) << "the figures are in view";

    // A removed bone takes its part away (the plain part under it goes too).
    for (auto* r : skinned) r->SetEnabled(true);
    for (auto* r : plain) r->SetEnabled(false);
    const Vector3 lowerPart = lowerBones[1]->TransformPoint(parts[1].position);
    world->DestroyImmediate(lowerBones[1]);
    const auto without = Shoot("skinned-bone-removed");
    ASSERT_TRUE(without);
    const Color gone = AtWorld(*without, lowerPart);
    EXPECT_FALSE(gone.g > gone.r + 0.1f && gone.g > gone.b) << "no green part where the bone was";
}
