// The render service headless: it culls against the camera's view and the shadow box and
// batches by mesh and material exactly as with a window, so the figures can be checked here.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderService.h"
#include "platform/render/Screen.h"
#include "platform/render/TestScene.h"

namespace {
using Engine::Vector3;

/// A headless world with a main camera at the origin looking along +z.
class RenderServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Screen::SetResolution(1280, 720, false);
        auto owned = std::make_unique<Engine::RenderService>(nullptr);
        service = owned.get();
        world.AddService(std::move(owned));
        Engine::Node* cam = world.CreateNode("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Engine::Camera>()->farClipPlane = 500.0f;
    }

    Engine::MeshRenderer* Add(Vector3 position, const std::shared_ptr<Engine::Mesh>& mesh,
                              std::shared_ptr<Engine::Texture> texture = nullptr) {
        Engine::Node* node = world.CreateNode("Box");
        node->SetPosition(position);
        auto* r = node->AddComponent<Engine::MeshRenderer>();
        r->mesh = mesh;
        r->material.mainTexture = std::move(texture);
        return r;
    }

    const Engine::RenderStats& Frame() {
        world.Step(1.0 / 60.0);
        return service->Stats();
    }

    /// Frames are timed by frameClockNs from now on, which only the test's work moves: the
    /// dynamic resolution tests then see exactly the frame times they model, on a busy machine too.
    void UseFrameClock() {
        service->SetFrameClock([this] { return frameClockNs; });
    }

    std::int64_t frameClockNs = 1;  // before the world, which times frames by it until it goes
    Engine::World world;
    Engine::RenderService* service = nullptr;
    std::shared_ptr<Engine::Mesh> cube = Engine::Mesh::Cube();
};

TEST_F(RenderServiceTest, OnlyWhatTheCameraSeesIsDrawn) {
    struct Case {
        const char* what;
        Vector3 position;
        bool visible;
    };
    const Case cases[] = {
        {"in front", {0, 0, 10}, true},
        {"behind", {0, 0, -10}, false},
        {"beyond the far plane", {0, 0, 600}, false},
        {"far off to the side", {60, 0, 10}, false},
        {"straddling the left edge", {-10.2f, 0, 10}, true},  // the view reaches x = -10.26 at z = 10
        {"above the view", {0, 8, 10}, false},
    };
    for (const Case& c : cases) {
        Engine::MeshRenderer* r = Add(c.position, cube);
        EXPECT_EQ(Frame().visible, c.visible ? 1 : 0) << c.what;
        EXPECT_EQ(service->Stats().renderers, 1) << c.what;
        world.DestroyImmediate(&r->GetNode());
    }
}

TEST_F(RenderServiceTest, InstancesShareOneBatchPerMeshAndMaterial) {
    auto crate = std::make_shared<Engine::Texture>(4, 4);
    for (int i = 0; i < 10; ++i) Add({static_cast<float>(i) - 5.0f, 0, 20}, cube);
    for (int i = 0; i < 3; ++i) Add({static_cast<float>(i), 2, 20}, cube, crate);
    Add({0, -2, 20}, Engine::Mesh::Sphere());
    // Colour is per instance: it does not split a batch.
    Add({3, -2, 20}, cube)->material.color = Engine::Color::Red();
    EXPECT_EQ(Frame().visible, 15);
    EXPECT_EQ(service->Stats().batches, 3);

    // Laid out in metres, boxes of any size share a batch; another repeat length is another batch.
    for (const float size : {1.0f, 3.0f}) {
        auto* wall = Add({size, 4, 20}, cube, crate);
        wall->GetNode().SetLocalScale({size, 1, 1});
        wall->material.worldTile = 2.0f;
    }
    Add({-3, 4, 20}, cube, crate)->material.worldTile = 1.0f;
    EXPECT_EQ(Frame().visible, 18);
    EXPECT_EQ(service->Stats().batches, 5);

    // Disabled renderers, inactive nodes and renderers without a mesh are not drawn.
    Add({0, 0, 20}, cube)->SetEnabled(false);
    Add({0, 0, 20}, cube)->GetNode().SetActive(false);
    Add({0, 0, 20}, nullptr);
    EXPECT_EQ(Frame().visible, 18);
    EXPECT_EQ(service->Stats().renderers, 18);
}

TEST_F(RenderServiceTest, ShadowCastersOutsideTheViewStillCastButOnlyNearTheView) {
    Engine::Node* sun = world.CreateNode("Sun");
    sun->SetEulerAngles({90, 0, 0});  // straight down
    auto* light = sun->AddComponent<Engine::Light>();
    Add({0, 0, 10}, cube);
    Add({0, 30, 10}, cube);   // above the view: its shadow falls into it
    Add({0, 0, -400}, cube);  // nowhere near
    Add({0, 0, 12}, cube)->castShadows = false;
    const auto& stats = Frame();
    EXPECT_TRUE(stats.shadowPass);
    EXPECT_EQ(stats.visible, 2);
    EXPECT_EQ(stats.shadowCasters, 2);

    light->shadows = Engine::LightShadows::None;
    EXPECT_FALSE(Frame().shadowPass);
    EXPECT_EQ(service->Stats().shadowCasters, 0);
}

// A caster outside the view is drawn into the shadow map only when its shadow, cast along the
// light's direction, can reach the view (the camera looks along +z from the origin).
TEST_F(RenderServiceTest, ACasterOutsideTheViewCastsOnlyWhenItsShadowCanFallIntoIt) {
    struct Case {
        const char* what;
        Vector3 sunAngles;
        Vector3 position;
        bool casts;
    };
    const Case cases[] = {
        {"behind, a low sun shining forward", {20, 0, 0}, {0, 0, -5}, true},
        // Falling more steeply than the bottom of the view, its shadow stays below it.
        {"behind, a high sun shining forward", {45, 0, 0}, {0, 0, -5}, false},
        {"behind, the sun straight down", {90, 0, 0}, {0, 0, -5}, false},
        {"behind, the sun shining back toward the camera", {45, 180, 0}, {0, 0, -5}, false},
        {"left of the view, the sun shining to the right", {45, 90, 0}, {-40, 0, 20}, true},
        {"left of the view, the sun shining to the left", {45, -90, 0}, {-40, 0, 20}, false},
        {"in the view, whatever the sun", {45, 180, 0}, {0, 0, 10}, true},
    };
    Engine::Node* sun = world.CreateNode("Sun");
    sun->AddComponent<Engine::Light>();
    for (const Case& c : cases) {
        sun->SetEulerAngles(c.sunAngles);
        Engine::MeshRenderer* r = Add(c.position, cube);
        EXPECT_EQ(Frame().shadowCasters, c.casts ? 1 : 0) << c.what;
        world.DestroyImmediate(&r->GetNode());
    }
}

// A renderer's coarser mesh is drawn beyond its LOD distance and always into the shadow map;
// one it cannot draw (no triangles, bones the renderer lacks) is passed over.
TEST_F(RenderServiceTest, TheCoarserMeshIsDrawnFarAwayAndIntoTheShadowMap) {
    Engine::Node* sun = world.CreateNode("Sun");
    sun->SetEulerAngles({50, 0, 0});
    sun->AddComponent<Engine::Light>();
    auto skinned = Engine::Mesh::Sphere(0.5f, 6, 4);
    skinned->bones.assign(skinned->vertices.size(), 0);
    struct Case {
        const char* what;
        std::shared_ptr<Engine::Mesh> lod;
        int batches;  // of a renderer 10 m away and one 40 m away, both with this coarser mesh
        int shadowBatches;
    };
    const Case cases[] = {
        {"none", nullptr, 1, 1},
        {"a coarser sphere", Engine::Mesh::Sphere(0.5f, 6, 4), 2, 1},
        {"one without triangles", std::make_shared<Engine::Mesh>(), 1, 1},
        {"one with bones the renderer lacks", skinned, 1, 1},
    };
    const auto fine = Engine::Mesh::Sphere();
    for (const Case& c : cases) {
        Engine::MeshRenderer* near = Add({0, 0, 10}, fine);
        Engine::MeshRenderer* far = Add({0, 0, 40}, fine);
        near->lodMesh = far->lodMesh = c.lod;
        const auto& stats = Frame();
        EXPECT_EQ(stats.visible, 2) << c.what;
        EXPECT_EQ(stats.batches, c.batches) << c.what;
        EXPECT_EQ(stats.shadowCasters, 2) << c.what;
        EXPECT_EQ(stats.shadowBatches, c.shadowBatches) << c.what;
        world.DestroyImmediate(&near->GetNode());
        world.DestroyImmediate(&far->GetNode());
    }

    // A mesh's own coarser mesh goes into the shadow map only: a renderer drawing the coarse
    // mesh itself shares its shadow batch, not its batch in view.
    auto withCoarse = Engine::Mesh::Sphere();
    withCoarse->coarse = Engine::Mesh::Sphere(0.5f, 6, 4);
    Add({0, 0, 10}, withCoarse);
    Add({1, 0, 40}, withCoarse->coarse);
    const auto& stats = Frame();
    EXPECT_EQ(stats.batches, 2);
    EXPECT_EQ(stats.shadowBatches, 1);
}

TEST_F(RenderServiceTest, WithoutAMainCameraNothingIsDrawnAndHeadlessHasNoScreenshot) {
    Engine::Node* cam = world.FindNode("Main Camera");
    ASSERT_TRUE(cam);
    cam->SetTag("Untagged");
    Add({0, 0, 10}, cube);
    EXPECT_FALSE(Frame().hasCamera);
    EXPECT_EQ(service->Stats().visible, 0);

    EXPECT_TRUE(service->IsHeadless());
    Engine::LogCapture capture;
    EXPECT_FALSE(Engine::SaveScreenshot(testing::TempDir() + "/headless.png"));
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("headless"), std::string::npos) << capture.Errors()[0];
}

TEST_F(RenderServiceTest, LitTestSceneIsCulledAndBatched) {
    world.DestroyImmediate(world.FindNode("Main Camera"));
    Engine::BuildLitTestScene(world, {.extraCubes = 2000});
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60.0);  // the smoke gets going
    const auto& stats = Frame();
    EXPECT_EQ(stats.renderers, 2000 + 1 + 3 + 4 + 3);
    EXPECT_GT(stats.visible, 100);
    EXPECT_LT(stats.visible, stats.renderers) << "part of the load grid lies outside the view";
    EXPECT_LE(stats.batches, 6) << "ground, cubes, crates, sphere, pillars";
    EXPECT_GT(stats.particles, 0);
}

}  // namespace

/// Makes every frame take a millisecond of work, by the test's frame clock.
struct SlowFrames : Engine::EngineService {
    explicit SlowFrames(std::int64_t& clockNs) : clock(clockNs) {}
    void Animate(float) override { clock += 1'000'000; }
    std::int64_t& clock;
};

/// Makes every frame take work in proportion to the pixels the renderer draws (3 ms at full
/// scale), by the test's frame clock.
struct PixelBoundFrames : Engine::EngineService {
    PixelBoundFrames(const Engine::RenderService& service, std::int64_t& clockNs)
        : render(service), clock(clockNs) {}
    void Animate(float) override {
        const float scale = render.RenderScale();
        clock += static_cast<std::int64_t>(3'000'000.0f * scale * scale);
    }
    const Engine::RenderService& render;
    std::int64_t& clock;
};

TEST_F(RenderServiceTest, DynamicResolutionStepsDownWhileFramesAreSlowAndStaysInItsRange) {
    UseFrameClock();
    world.AddService(std::make_unique<PixelBoundFrames>(*service, frameClockNs));
    auto& settings = service->GetSettings();
    settings.dynamicResolution = true;
    settings.renderScale = 0.9f;
    settings.minRenderScale = 0.6f;
    settings.targetFrameMs = 0.5f;  // every frame below is slower than this
    Frame();
    EXPECT_FLOAT_EQ(service->RenderScale(), 0.9f);
    float previous = service->RenderScale();
    int steps = 0;
    for (int i = 0; i < 200; ++i) {
        Frame();
        if (service->RenderScale() < previous) ++steps;
        EXPECT_LE(service->RenderScale(), previous);
        previous = service->RenderScale();
    }
    EXPECT_GE(steps, 2) << "in steps, not in one jump";
    EXPECT_FLOAT_EQ(service->RenderScale(), 0.6f) << "never below the lowest scale";
    settings.dynamicResolution = false;
    Frame();
    EXPECT_FLOAT_EQ(service->RenderScale(), 0.9f) << "off: the set scale";
}

TEST_F(RenderServiceTest, DynamicResolutionKeepsTheSetScaleWhenALowerOneIsNoFaster) {
    // Slow frames whose work does not shrink with the pixels: a lower scale would only cost the
    // scale-up. A look or two below is allowed (it checks whether a lower one helps); then the set scale.
    UseFrameClock();
    world.AddService(std::make_unique<SlowFrames>(frameClockNs));
    auto& settings = service->GetSettings();
    settings.dynamicResolution = true;
    settings.renderScale = 0.9f;
    settings.minRenderScale = 0.6f;
    settings.targetFrameMs = 0.5f;
    int atSetScale = 0;
    for (int i = 0; i < 12 * Engine::DynamicResolution::kWindow; ++i) {
        Frame();
        atSetScale += service->RenderScale() == 0.9f;
    }
    EXPECT_FLOAT_EQ(service->RenderScale(), 0.9f);
    EXPECT_GE(atSetScale, 6 * Engine::DynamicResolution::kWindow) << "most of the time";
}

TEST_F(RenderServiceTest, DynamicResolutionDoesNotCountTheWaitBetweenFrames) {
    // A frame cap sleeps between frames; fast frames with long waits are still fast frames.
    auto& settings = service->GetSettings();
    settings.dynamicResolution = true;
    settings.minRenderScale = 0.5f;
    settings.targetFrameMs = 2.0f;
    for (int i = 0; i < 3 * Engine::DynamicResolution::kWindow; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        Frame();
    }
    EXPECT_FLOAT_EQ(service->RenderScale(), 1.0f);
}
