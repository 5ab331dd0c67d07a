// The player and the two enemy looks side by side in a real window (under Xvfb), in the play
// world's light and fog: close up, and at 40 m at low and high quality, where each must still be
// told apart from the other two by its colours. With HARNVIK_SCREENSHOT_DIR set the frames are
// also written there as soldiers-close.png, soldiers-40m-low.png and soldiers-40m-high.png.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SoldierRig.h"
#include "platform/core/Asset.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "tests/support/DisplayCapture.h"

namespace HarnvikTest {
namespace {

using namespace Engine;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr std::array<const char*, 3> kPalettes = {"player", "enemy", "enemy_urban"};

class SoldierLook : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = TestSupport::OpenTestWindow(kWidth, kHeight); }
    static void TearDownTestSuite() { window.reset(); }

    void SetUp() override {
        if (!window) GTEST_SKIP() << "no display (run under xvfb-run)";
        RegisterAnimationTypes();
        world = std::make_unique<World>();
        service = TestSupport::AddWindowRenderer(*world, window);
        // The play world's sky, fog and sun.
        auto* env = world->CreateNode("World")->AddComponent<RenderSettings>();
        env->ambientLight = {0.48f, 0.50f, 0.55f, 1.0f};
        env->fog = true;
        env->fogColor = {0.72f, 0.77f, 0.82f, 1.0f};
        env->fogStartDistance = 40.0f;
        env->fogEndDistance = 160.0f;
        Node* sun = world->CreateNode("Sun");
        sun->SetEulerAngles({48.0f, -35.0f, 0.0f});
        auto* light = sun->AddComponent<Light>();
        light->color = {1.0f, 0.95f, 0.86f, 1.0f};
        light->intensity = 1.15f;
        auto* ground = world->CreateNode("Ground")->AddComponent<MeshRenderer>();
        ground->mesh = Mesh::Plane(200.0f, 200.0f, 1);
        ground->material.color = {0.42f, 0.46f, 0.32f, 1.0f};
        Node* cameraNode = world->CreateNode("Main Camera");
        cameraNode->SetTag("MainCamera");
        camera = cameraNode->AddComponent<Camera>();
        camera->fieldOfView = 60.0f;
    }
    void TearDown() override { world.reset(); }

    /// The three looks in a row across x at `z`, facing the camera (which looks along +z), standing
    /// as enemies do while they aim.
    std::vector<Node*> Soldiers(float z, float spacing, float yaw = 160.0f) {
        std::vector<Node*> out;
        for (std::size_t i = 0; i < kPalettes.size(); ++i) {
            auto node = std::make_unique<Node>(kPalettes[i]);
            node->SetPosition({(static_cast<float>(i) - 1.0f) * spacing, 0.0f, z});
            node->SetEulerAngles({0.0f, yaw, 0.0f});
            auto* rig = node->AddComponent<SoldierRig>();
            rig->palette = kPalettes[i];
            rig->rifle = true;
            auto* animator = node->AddComponent<Animator>();
            animator->controller = Assets::Load<AnimatorController>("animation/enemy.json");
            animator->applyRootMotion = false;
            out.push_back(world->Attach(std::move(node)));
        }
        return out;
    }

    /// Mean colour of the pixels round where a point of a bone is drawn.
    Color Around(const Texture& image, Node* soldier, HumanBodyBones bone, Vector3 local, int radius) const {
        const Vector3 p = soldier->GetComponent<Animator>()->GetBoneTransform(bone)->TransformPoint(local);
        const Vector3 screen = camera->WorldToScreenPoint(p);
        Color sum{0, 0, 0, 0};
        int count = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const Color c = image.GetPixel(static_cast<int>(screen.x) + dx,
                                               kHeight - 1 - static_cast<int>(screen.y) + dy);
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1.0f};
                ++count;
            }
        return {sum.r / static_cast<float>(count), sum.g / static_cast<float>(count),
                sum.b / static_cast<float>(count), 1.0f};
    }

    static float Distance(Color a, Color b) {
        return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
    }

    static std::shared_ptr<Window> window;
    std::unique_ptr<World> world;
    RenderService* service = nullptr;
    Camera* camera = nullptr;
};
std::shared_ptr<Window> SoldierLook::window;

TEST_F(SoldierLook, CloseUpShowsTheirFacesAndGear) {
    camera->GetNode().SetPosition({0.0f, 1.45f, 0.0f});
    camera->GetNode().LookAt({0.0f, 1.0f, 2.6f});
    const auto soldiers = Soldiers(2.6f, 0.85f, 195.0f);
    for (int i = 0; i < 60; ++i) world->Step(1.0 / 60.0);
    const auto image = TestSupport::CaptureFrame("soldiers-close", true);
    ASSERT_TRUE(image);
    // The face is skin with darker eyes and mouth in it: the pixels across it are not one colour.
    for (Node* s : soldiers) {
        SCOPED_TRACE(s->Name());
        const Color cheek =
            Around(*image, s, HumanBodyBones::Head, {-0.05f, 0.08f, 0.11f}, 1);  // away from the stock
        EXPECT_GT(cheek.r, cheek.b + 0.08f) << "skin, not cloth or sky";
        float darkest = 1.0f;
        float lightest = 0.0f;
        for (float y = 0.05f; y <= 0.13f; y += 0.005f) {
            const Color c = Around(*image, s, HumanBodyBones::Head, {0.0f, y, 0.125f}, 0);
            darkest = std::min(darkest, c.r + c.g + c.b);
            lightest = std::max(lightest, c.r + c.g + c.b);
        }
        EXPECT_GT(lightest - darkest, 0.25f) << "eyes, nose and mouth drawn on the face";
    }
}

TEST_F(SoldierLook, TheThreeLooksAreToldApartAt40MetresAtLowAndHighQuality) {
    camera->GetNode().SetPosition({0.0f, 1.7f, 0.0f});
    camera->GetNode().LookAt({0.0f, 1.0f, 40.0f});
    const auto soldiers = Soldiers(40.0f, 2.2f);
    for (const auto& [quality, name] : {std::pair{RenderQuality::Low, "soldiers-40m-low"},
                                        std::pair{RenderQuality::High, "soldiers-40m-high"}}) {
        SCOPED_TRACE(name);
        service->GetSettings().quality = quality;
        for (int i = 0; i < 30; ++i) world->Step(1.0 / 60.0);
        const auto image = TestSupport::CaptureFrame(name, true);
        ASSERT_TRUE(image);
        // Torso and legs: a couple of pixels each at this distance, averaged over a few.
        std::vector<std::pair<Color, Color>> looks;
        for (Node* s : soldiers)
            looks.emplace_back(Around(*image, s, HumanBodyBones::Chest, {0.0f, 0.12f, 0.0f}, 1),
                               Around(*image, s, HumanBodyBones::LeftUpperLeg, {0.0f, -0.2f, 0.0f}, 0));
        for (std::size_t a = 0; a < looks.size(); ++a)
            for (std::size_t b = a + 1; b < looks.size(); ++b) {
                SCOPED_TRACE(std::string(kPalettes[a]) + " against " + kPalettes[b]);
                const float torso = Distance(looks[a].first, looks[b].first);
                const float legs = Distance(looks[a].second, looks[b].second);
                EXPECT_GT(torso + legs, 0.12f) << "the two looks blur into one at 40 m";
            }
    }
}

}  // namespace
}  // namespace HarnvikTest
