// Draws a player and an enemy soldier side by side in the poses gameplay asks for (walk, run,
// crouch, aim, reload, grenade throw, death) in a real window (under Xvfb) and checks
// that each soldier shows up where it stands, in its own colours. With HARNVIK_SCREENSHOT_DIR
// set, the sheet is also written there as soldier-poses.png (the README's picture).
#include <gtest/gtest.h>

#include <functional>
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

// Window size in pixels. The height is needed again to turn a screen position into an image row.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

/// Holds its animator's pose once `at` seconds have passed (speed 0 keeps the pose).
class PoseHold : public Component {
public:
    // Seconds of summed frame time, counted from the component's first update.
    float at = 1.0f;
    // Called in each update with the animator and the elapsed seconds, also after the pose is
    // held. May be empty.
    std::function<void(Animator&, float)> drive;

protected:
    void Update() override {
        auto* a = GetNode().GetComponent<Animator>();
        _elapsed += Time::DeltaTime();
        // Runs before the hold is checked, so the frame that reaches `at` still gets its
        // parameters.
        if (drive) drive(*a, _elapsed);
        if (_elapsed >= at) a->speed = 0.0f;
    }

private:
    float _elapsed = 0.0f;
};

// One figure of the sheet: `name` follows the palette in the node's name, while `hold` and `drive`
// go to its PoseHold.
struct Pose {
    const char* name;
    float hold;
    std::function<void(Animator&, float)> drive;
};

// One window serves the whole suite. The world is built in SetUp and dropped in TearDown, so it is
// gone before TearDownTestSuite lets go of the window.
class SoldierPoseSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = TestSupport::OpenTestWindow(kWidth, kHeight); }
    static void TearDownTestSuite() { window.reset(); }

    void SetUp() override {
        // The skip leaves SetUp with `world` still null, which the reset in TearDown accepts.
        if (!window) GTEST_SKIP() << "no display (run under xvfb-run)";
        RegisterAnimationTypes();
        world = std::make_unique<World>();
        service = TestSupport::AddWindowRenderer(*world, window);
    }
    void TearDown() override { world.reset(); }

    // Builds the node detached, so that palette, rifle, controller and hold are in place before
    // Attach hands it to the world. The world owns it from then on, and the returned pointer is
    // for access only.
    Node* Soldier(const char* controller, const char* palette, Vector3 at, float yaw, const Pose& pose) {
        auto node = std::make_unique<Node>(std::string(palette) + pose.name);
        node->SetPosition(at);
        node->SetEulerAngles({0.0f, yaw, 0.0f});
        auto* rig = node->AddComponent<SoldierRig>();
        rig->palette = palette;
        rig->rifle = true;
        auto* animator = node->AddComponent<Animator>();
        animator->controller = Assets::Load<AnimatorController>(controller);
        // With root motion on, the walking and running figures would leave their places in the
        // row.
        animator->applyRootMotion = false;
        auto* hold = node->AddComponent<PoseHold>();
        hold->at = pose.hold;
        hold->drive = pose.drive;
        return world->Attach(std::move(node));
    }

    static std::shared_ptr<Window> window;
    std::unique_ptr<World> world;
    RenderService* service = nullptr;
};
std::shared_ptr<Window> SoldierPoseSheet::window;

TEST_F(SoldierPoseSheet, PlayerAndEnemyInEveryPose) {
    // Makes a drive that sets one float in each update. It keeps the pointer `name` and not a copy
    // of the text, so it needs a string that outlives the pose, such as the literals used here.
    const auto set = [](const char* name, float value) {
        return [name, value](Animator& a, float) { a.SetFloat(name, value); };
    };
    const std::vector<Pose> player = {
        {"Walk", 1.3f, set("Forward", 1.0f)},
        {"Run", 1.2f,
         [](Animator& a, float) {
             a.SetFloat("Forward", 1.0f);
             a.SetBool("IsRun", true);
         }},
        {"Crouch", 1.6f,
         [](Animator& a, float) {
             a.SetBool("IsCrouch", true);
             a.SetBool("IsAiming", true);
             a.SetFloat("Forward", 0.6f);
         }},
        {"Aim", 1.0f, [](Animator& a, float) { a.SetBool("IsAiming", true); }},
        {"Reload", 1.15f,
         [](Animator& a, float t) {
             a.SetBool("IsAiming", true);
             // The window of 0.02 s is wider than a frame of 1/60 s (0.0167), so at least one
             // frame falls inside it, here the 19th at about 0.317 s. The other triggers use
             // windows of the same width.
             if (t > 0.3f && t < 0.32f) a.SetTrigger("Reload");
         }},
        {"Grenade", 1.95f,
         [](Animator& a, float t) {
             if (t > 0.1f && t < 0.12f) a.SetTrigger("StandGrenade");
             // Comes 1.3 s after the first trigger; the hold at 1.95 s then freezes the throw a
             // little over half a second in.
             if (t > 1.4f && t < 1.42f) a.SetTrigger("ThrowGrenade");
         }},
        {"Die", 2.2f,
         [](Animator& a, float t) {
             if (t > 0.3f && t < 0.32f) a.SetTrigger("Died");
         }},
    };
    const std::vector<Pose> enemy = {
        {"Walk", 1.4f, set("Forward", 0.5f)},
        {"Run", 1.1f, set("Forward", 1.0f)},
        {"Strafe", 1.2f, set("Strafe", 1.0f)},
        {"Aim", 1.0f, set("Forward", 0.0f)},
        {"Die", 2.2f,
         [](Animator& a, float t) {
             if (t > 0.3f && t < 0.32f) a.SetTrigger("Die");
         }},
    };

    Node* cameraNode = world->CreateNode("Main Camera");
    cameraNode->SetTag("MainCamera");
    // Centred on the front row: seven players 1.45 apart span x = 0 to 8.7, with the middle at
    // 4.35.
    cameraNode->SetPosition({4.35f, 2.9f, 8.8f});
    cameraNode->LookAt({4.35f, 0.75f, -1.3f});
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->fieldOfView = 38.0f;
    Node* sun = world->CreateNode("Sun");
    sun->SetEulerAngles({50.0f, 200.0f, 0.0f});
    sun->AddComponent<Light>();
    auto* ground = world->CreateNode("Ground")->AddComponent<MeshRenderer>();
    ground->mesh = Mesh::Plane(60.0f, 60.0f, 1);
    // The channels sum to 1.34 before lighting, just over the 1.3 that the vest check uses as its
    // limit.
    ground->material.color = {0.46f, 0.48f, 0.40f, 1.0f};

    std::vector<Node*> soldiers;
    for (std::size_t i = 0; i < player.size(); ++i)
        soldiers.push_back(Soldier("animation/player.json", "player",
                                   {1.45f * static_cast<float>(i), 0.0f, 0.0f}, -20.0f, player[i]));
    // The back row stands 3 m behind at x = 0.7, 2.7 and so on up to 8.7, which places the first
    // four enemies between two players.
    for (std::size_t i = 0; i < enemy.size(); ++i)
        soldiers.push_back(Soldier("animation/enemy.json", "enemy",
                                   {0.7f + 2.0f * static_cast<float>(i), 0.0f, -3.0f}, -15.0f, enemy[i]));
    // 150 frames make 2.5 s, past the longest hold of 2.2 s, so the poses are frozen when the
    // picture is taken. A longer hold needs more frames here.
    for (int i = 0; i < 150; ++i) world->Step(1.0 / 60.0);

    const auto image = TestSupport::CaptureFrame("soldier-poses", true);
    ASSERT_TRUE(image);

    // Each standing soldier's chest is drawn where the camera math puts it, and it is not the
    // ground or sky: the vest is darker and greener/browner than both.
    for (Node* s : soldiers) {
        // Names are palette plus pose, so this drops playerDie and enemyDie and leaves ten of the
        // twelve soldiers to check.
        if (s->Name().find("Die") != std::string::npos) continue;
        SCOPED_TRACE(s->Name());
        // Taken from the posed bone and not from the node, so the point follows a crouch or a
        // lean.
        const Vector3 chest = s->GetComponent<Animator>()
                                  ->GetBoneTransform(HumanBodyBones::Chest)
                                  ->TransformPoint({0, 0.12f, 0});
        const Vector3 screen = camera->WorldToScreenPoint(chest);
        // A point behind the camera would give an x and y that say nothing about where the chest
        // is drawn.
        ASSERT_GT(screen.z, 0.0f);
        // Screen y counts up from the bottom and image rows count down from the top: y = 500 reads
        // row 719 - 500 = 219.
        const Color c = image->GetPixel(static_cast<int>(screen.x), kHeight - 1 - static_cast<int>(screen.y));
        EXPECT_LT(c.r + c.g + c.b, 1.3f) << "a dark vest, not the light ground or sky";
        EXPECT_LT(c.b, c.r + 0.1f) << "olive or khaki, not sky blue";
    }
}

}  // namespace
}  // namespace HarnvikTest
