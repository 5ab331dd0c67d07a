// Draws an empty world's sky in a real window (under Xvfb) and checks what the player sees of
// it: the colour of a direction of view does not depend on where on the screen it shows, the
// gradient meets the scene's three colours, the sun's disc is round and sharp where the light
// comes from, and the clouds lie above the horizon and drift.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "tests/support/DisplayCapture.h"

namespace {
using Engine::Color;
using Engine::Vector3;

constexpr int kWidth = 480;
constexpr int kHeight = 270;

struct View {
    float pitch, yaw;  // the camera's, in degrees (pitch > 0 looks down)
};

/// Stripes of dense cloud an eighth of the texture apart, across u.
std::shared_ptr<Engine::Texture> StripedClouds() {
    constexpr int size = 64;
    auto t = std::make_shared<Engine::Texture>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dense = (x / 4) % 2 == 0 ? 1.0f : 0.0f;
            t->SetPixel(x, y, {dense, dense, dense, 1.0f});
        }
    return t;
}

class SkyDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = TestSupport::OpenTestWindow(kWidth, kHeight); }
    static void TearDownTestSuite() { window.reset(); }

    void SetUp() override {
        if (!window) GTEST_SKIP() << "no display (run under xvfb-run)";
        world = std::make_unique<Engine::World>();
        TestSupport::AddWindowRenderer(*world, window);
        Engine::Node* cam = world->CreateNode("Cam");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Engine::Camera>();
        sun = world->CreateNode("Sun");
        sun->AddComponent<Engine::Light>()->shadows = Engine::LightShadows::None;
        env = world->CreateNode("Environment")->AddComponent<Engine::RenderSettings>();
        env->cloudDrift = {0.0f, 0.0f};
    }
    void TearDown() override { world.reset(); }

    void Look(View v, float fieldOfView = 60.0f) {
        camera->fieldOfView = fieldOfView;
        camera->GetNode().SetEulerAngles({v.pitch, v.yaw, 0.0f});
    }
    Vector3 TowardSun() const { return -sun->Forward(); }

    std::shared_ptr<Engine::Texture> Shoot(const std::string& name) {
        for (int i = 0; i < 3; ++i) world->Step(1.0 / 60.0);
        auto image = TestSupport::CaptureFrame(name);
        EXPECT_TRUE(image);
        return image;
    }

    /// The pixel at a screen point (origin lower left), channels 0-255.
    static Vector3 At(const Engine::Texture& image, int x, int y) {
        const Color c = image.GetPixel(x, image.Height() - 1 - y);
        return {c.r * 255.0f, c.g * 255.0f, c.b * 255.0f};
    }
    static float Luma(Vector3 c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; }
    /// The screen point a direction of view shows at.
    Vector3 ScreenOf(Vector3 direction) const {
        return camera->WorldToScreenPoint(camera->GetNode().Position() + direction * 500.0f);
    }
    Vector3 DirectionAt(float x, float y) const {
        return camera->ScreenPointToRay({x, y, 0.0f}).direction.Normalized();
    }

    static std::shared_ptr<Engine::Window> window;
    std::unique_ptr<Engine::World> world;
    Engine::Camera* camera = nullptr;
    Engine::Node* sun = nullptr;
    Engine::RenderSettings* env = nullptr;
};
std::shared_ptr<Engine::Window> SkyDisplayTest::window;

// The sky is painted on directions: a direction seen in one view shows the colour it has in
// another view that sees it elsewhere on the screen (within the spread of the pixels around it),
// with the sun's glow and disc and the clouds in view.
TEST_F(SkyDisplayTest, ADirectionShowsTheSameColourWhereverItIsOnTheScreen) {
    struct Case {
        const char* name;
        View first, second;
        bool clouds;
    };
    const Case cases[] = {
        {"horizon", {0, 0}, {8, 17}, false},
        {"looking up at the sun", {-28, 30}, {-40, 46}, false},
        {"clouds near the horizon", {-5, 100}, {-14, 121}, true},
        {"clouds overhead", {-60, 200}, {-75, 181}, true},
        {"below the horizon", {25, 300}, {14, 318}, false},
    };
    sun->SetEulerAngles({36.0f, 210.0f, 0.0f});  // toward the sun: up 36 degrees, yaw 30
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env->cloudTexture = c.clouds ? StripedClouds() : nullptr;
        Look(c.first);
        const auto a = Shoot("sky-a");
        std::vector<Vector3> directions;
        for (int y = 8; y < kHeight - 8; y += 9)
            for (int x = 8; x < kWidth - 8; x += 9)
                directions.push_back(DirectionAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        Look(c.second);
        const auto b = Shoot("sky-b");
        ASSERT_TRUE(a && b);
        int compared = 0, off = 0;
        std::size_t i = 0;
        for (int y = 8; y < kHeight - 8; y += 9)
            for (int x = 8; x < kWidth - 8; x += 9, ++i) {
                const Vector3 s = ScreenOf(directions[i]);
                const int bx = static_cast<int>(std::floor(s.x)), by = static_cast<int>(std::floor(s.y));
                if (s.z <= 0.0f || bx < 1 || by < 1 || bx >= kWidth - 1 || by >= kHeight - 1) continue;
                const Vector3 seen = At(*a, x, y);
                Vector3 low{255, 255, 255}, high{0, 0, 0};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const Vector3 n = At(*b, bx + dx, by + dy);
                        low = {std::min(low.x, n.x), std::min(low.y, n.y), std::min(low.z, n.z)};
                        high = {std::max(high.x, n.x), std::max(high.y, n.y), std::max(high.z, n.z)};
                    }
                ++compared;
                constexpr float slack = 2.5f;  // steps of 1/255 on either side
                if (seen.x < low.x - slack || seen.x > high.x + slack || seen.y < low.y - slack ||
                    seen.y > high.y + slack || seen.z < low.z - slack || seen.z > high.z + slack) {
                    if (++off <= 3)
                        ADD_FAILURE() << "at (" << x << ", " << y << ") " << seen.x << " " << seen.y << " "
                                      << seen.z << ", the other view " << low.x << "-" << high.x << " "
                                      << low.y << "-" << high.y << " " << low.z << "-" << high.z;
                }
            }
        EXPECT_GT(compared, 200) << "the two views share most of their sky";
        EXPECT_EQ(off, 0) << "of " << compared << " directions";
    }
}

// Straight up the sky has its top colour, at the horizon the horizon's and straight down the
// bottom's; from the horizon up the colour moves toward the top's row by row without a step.
TEST_F(SkyDisplayTest, TheGradientMeetsItsColoursAndRisesSmoothlyFromTheHorizon) {
    // All below the tone map's knee, where what the screen shows is the colour itself.
    env->skyTopColor = {0.10f, 0.25f, 0.75f, 1.0f};
    env->skyHorizonColor = {0.78f, 0.74f, 0.55f, 1.0f};
    env->skyBottomColor = {0.30f, 0.20f, 0.10f, 1.0f};
    sun->GetComponent<Engine::Light>()->intensity = 0.0f;
    const auto near = [](Vector3 got, Color want, const char* where, float steps = 2.5f) {
        EXPECT_NEAR(got.x, want.r * 255.0f, steps) << where;
        EXPECT_NEAR(got.y, want.g * 255.0f, steps) << where;
        EXPECT_NEAR(got.z, want.b * 255.0f, steps) << where;
    };
    Look({-90, 0});
    auto image = Shoot("sky-up");
    ASSERT_TRUE(image);
    near(At(*image, kWidth / 2, kHeight / 2), env->skyTopColor, "straight up");
    Look({90, 0});
    image = Shoot("sky-down");
    ASSERT_TRUE(image);
    near(At(*image, kWidth / 2, kHeight / 2), env->skyBottomColor, "straight down");

    for (const float yaw : {0.0f, 73.0f, 151.0f}) {
        SCOPED_TRACE("yaw " + std::to_string(yaw));
        Look({-25, yaw});
        image = Shoot("sky-rise");
        ASSERT_TRUE(image);
        // No roll: the horizon is a row of the screen.
        const Vector3 ahead = camera->GetNode().Forward();
        const float horizon = ScreenOf(Vector3{ahead.x, 0.0f, ahead.z}.Normalized()).y;
        const int row = static_cast<int>(std::floor(horizon));  // the row the horizon crosses
        ASSERT_GT(row, 1);
        ASSERT_LT(row, kHeight / 2) << "the horizon is in the lower half";
        const int first = row + 1;
        for (const int x : {3, kWidth / 2, kWidth - 4}) {
            SCOPED_TRACE("column " + std::to_string(x));
            // Within half a pixel of the horizon the gradient is at its steepest.
            near(At(*image, x, row), env->skyHorizonColor, "at the horizon", 6.0f);
            // Blue rises and red falls from the horizon up, by less each row the higher it is.
            Vector3 previous = At(*image, x, first);
            float largestStep = 0.0f;
            for (int y = first + 1; y < kHeight; ++y) {
                const Vector3 c = At(*image, x, y);
                EXPECT_GE(c.z, previous.z - 1.0f) << "row " << y;
                EXPECT_LE(c.x, previous.x + 1.0f) << "row " << y;
                if (y > first + 6) largestStep = std::max(largestStep, std::abs(c.x - previous.x));
                previous = c;
            }
            EXPECT_LE(largestStep, 3.0f)
                << "away from the horizon a row differs from the next by a step or so";
        }
    }
}

// Looking at the sun with a narrow view: its disc is centred where the light comes from, round
// (as far across in every direction), a little over three degrees across, and its rim falls from the
// disc's brightness to the glow's within a few pixels.
TEST_F(SkyDisplayTest, TheSunsDiscIsRoundSharpAndWhereTheLightComesFrom) {
    struct Case {
        float elevation, azimuth;  // of the sun, degrees
        float offsetX, offsetY;    // the camera looks this far beside it, degrees
    };
    const Case cases[] = {{30, 40, 0, 0}, {62, -120, 5, -3}, {9, 200, -7, 4}};
    constexpr float fieldOfView = 20.0f;
    const float pixelsPerRadian = kHeight / 2.0f / std::tan(fieldOfView / 2.0f * Engine::Mathf::Deg2Rad);
    for (const Case& c : cases) {
        SCOPED_TRACE("sun at " + std::to_string(c.elevation) + ", " + std::to_string(c.azimuth));
        sun->SetEulerAngles({c.elevation, c.azimuth + 180.0f, 0.0f});
        Look({-c.elevation + c.offsetY, c.azimuth + c.offsetX}, fieldOfView);
        const auto image = Shoot("sun");
        ASSERT_TRUE(image);
        const Vector3 centre = ScreenOf(TowardSun());
        ASSERT_GT(centre.z, 0.0f);
        const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
        ASSERT_TRUE(cx > 40 && cx < kWidth - 40 && cy > 40 && cy < kHeight - 40) << "the sun is in view";
        const float core = Luma(At(*image, cx, cy));
        EXPECT_GT(core, 245.0f) << "the disc is near white";
        // Along each of 16 spokes: where the brightness falls below half way from the disc to the
        // glow beyond it, and over how many pixels it falls from 90 % to 10 % of that.
        std::vector<float> radii;
        float widest = 0.0f;
        for (int k = 0; k < 16; ++k) {
            const float angle = static_cast<float>(k) * 2.0f * Engine::Mathf::PI / 16.0f;
            const float dx = std::cos(angle), dy = std::sin(angle);
            std::vector<float> profile;
            for (float r = 0.0f; r < 36.0f; r += 0.25f)
                profile.push_back(Luma(
                    At(*image, static_cast<int>(centre.x + dx * r), static_cast<int>(centre.y + dy * r))));
            const float glow = profile.back();
            const auto crossing = [&](float share) {
                const float level = glow + (core - glow) * share;
                for (std::size_t i = 0; i < profile.size(); ++i)
                    if (profile[i] < level) return static_cast<float>(i) * 0.25f;
                return 36.0f;
            };
            radii.push_back(crossing(0.5f));
            widest = std::max(widest, crossing(0.1f) - crossing(0.9f));
        }
        const auto [low, high] = std::minmax_element(radii.begin(), radii.end());
        EXPECT_LE(*high - *low, 2.0f) << "round";
        const float degreesAcross = 2.0f * (*low + *high) / 2.0f / pixelsPerRadian * Engine::Mathf::Rad2Deg;
        EXPECT_GT(degreesAcross, 2.8f);
        EXPECT_LT(degreesAcross, 3.8f);
        EXPECT_LE(widest, 5.0f) << "a sharp rim";
    }
}

// With clouds the sky above the horizon changes as they drift, the sky below it does not.
TEST_F(SkyDisplayTest, CloudsDriftAboveTheHorizonOnly) {
    env->cloudTexture = StripedClouds();
    env->cloudDrift = {2.0f, 0.5f};
    Look({0, 35});
    const auto before = Shoot("clouds-before");
    const auto after = Shoot("clouds-after");
    ASSERT_TRUE(before && after);
    const float horizon = ScreenOf({0.0f, 0.0f, 1.0f}).y;  // yaw aside, the horizon is level
    int changedAbove = 0, changedBelow = 0, above = 0;
    for (int y = 2; y < kHeight - 2; y += 3)
        for (int x = 2; x < kWidth - 2; x += 3) {
            const Vector3 d = At(*before, x, y) - At(*after, x, y);
            const bool changed = std::abs(d.x) + std::abs(d.y) + std::abs(d.z) > 6.0f;
            if (static_cast<float>(y) > horizon + 30.0f) {
                ++above;
                changedAbove += changed;
            } else if (static_cast<float>(y) < horizon - 1.0f) {
                changedBelow += changed;
            }
        }
    EXPECT_GT(changedAbove, above / 10) << "the clouds moved";
    EXPECT_EQ(changedBelow, 0) << "no clouds below the horizon";
}

}  // namespace
