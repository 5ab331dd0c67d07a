// Camera projection: rays through screen points, the screen centre of odd sizes, round trips
// between screen and world, and which camera counts as the main one.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace {
using Engine::Vector3;

/// A world with one main camera; the screen size is restored afterwards.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size is static state, so it is read before the change below and restored in
        // TearDown.
        _savedWidth = Engine::Screen::Width();
        _savedHeight = Engine::Screen::Height();
        // With this size the screen centre is (640, 360), the numbers the axis test compares
        // against.
        Engine::Screen::SetResolution(1280, 720, false);
        Engine::Node* node = world.CreateNode("Main Camera");
        node->SetTag("MainCamera");
        camera = node->AddComponent<Engine::Camera>();
    }
    void TearDown() override { Engine::Screen::SetResolution(_savedWidth, _savedHeight, false); }

    // Sets the pose through the camera's node, with angles in degrees: x is pitch, y is yaw and z
    // is roll.
    void Place(Vector3 position, Vector3 euler) {
        camera->GetNode().SetPosition(position);
        camera->GetNode().SetEulerAngles(euler);
    }

    Engine::World world;
    // Not owned: the component belongs to its node in world and is valid only as long as that node
    // is.
    Engine::Camera* camera = nullptr;

private:
    int _savedWidth = 0;
    int _savedHeight = 0;
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(CameraTest, RayThroughTheWholePixelCentreOfAnOddScreenIsHalfAPixelOffAxis) {
    // Odd on purpose: 1281 / 2 and 721 / 2 truncate to 640 and 360, while the true centre is
    // (640.5, 360.5).
    Engine::Screen::SetResolution(1281, 721, false);
    ASSERT_EQ(camera->PixelWidth(), 1281);
    ASSERT_EQ(camera->PixelHeight(), 721);
    // What the aiming code asks for: width / 2 and height / 2 in integer division.
    const int halfWidth = camera->PixelWidth() / 2;    // NOLINT(bugprone-integer-division): the point
    const int halfHeight = camera->PixelHeight() / 2;  // NOLINT(bugprone-integer-division)
    const Vector3 centre{static_cast<float>(halfWidth), static_cast<float>(halfHeight), 0};
    ASSERT_EQ(centre.x, 640.0f);
    ASSERT_EQ(centre.y, 360.0f);

    const Engine::Ray ray = camera->ScreenPointToRay(centre);
    // Half of a 60 degree vertical field of view, in radians. The test never sets the field of
    // view, so it depends on the camera's default being 60.
    const float tanHalf = std::tan(30.0f * 0.017453292f);
    const float aspect = 1281.0f / 721.0f;
    // Maps the pixel to -1..1, then scales by the half-angle's tangent, with the aspect ratio on x
    // only. Both x and y come to about -1 / 721 * 0.577 = -0.0008, far more than the 1e-6
    // tolerance, so a ray wrongly sent along the axis would fail.
    const Vector3 expected = Vector3{(2.0f * 640.0f / 1281.0f - 1.0f) * tanHalf * aspect,
                                     (2.0f * 360.0f / 721.0f - 1.0f) * tanHalf, 1.0f}
                                 .Normalized();
    ExpectNear(ray.direction, expected, 1e-6f, "direction");
    EXPECT_LT(ray.direction.x, 0.0f) << "the whole-pixel centre lies left of the true centre";
    EXPECT_LT(ray.direction.y, 0.0f) << "and below it";
    // It starts on the near plane.
    EXPECT_NEAR(ray.origin.z, camera->nearClipPlane, 1e-6f);
    // The near plane is measured along z, not along the ray, so the direction is stretched until
    // its z equals nearClipPlane.
    ExpectNear(ray.origin, expected * (camera->nearClipPlane / expected.z), 1e-6f, "origin");

    // The true centre of the screen is half a pixel up and right of it.
    const Vector3 onAxis = camera->WorldToScreenPoint({0, 0, 10});
    // The third component is the depth in front of the camera, here the 10 that went in.
    ExpectNear(onAxis, {640.5f, 360.5f, 10.0f}, 1e-3f, "the optical axis");
}

TEST_F(CameraTest, ScreenPointsAndWorldPointsRoundTrip) {
    struct Pose {
        Vector3 position;
        Vector3 euler;
    };
    // The poses go from no transform to pitch, yaw and roll together, so an error in the order of
    // rotations shows up.
    const Pose poses[] = {{{0, 0, 0}, {0, 0, 0}}, {{5, 2, -3}, {20, 90, 0}}, {{-1, 7, 4}, {-35, 200, 15}}};
    // Includes two opposite corners, where the rays are farthest off axis, and a fractional
    // position that must not be rounded to a pixel.
    const Vector3 screenPoints[] = {
        {0, 0, 0}, {1280, 720, 0}, {17.25f, 600.5f, 0}, {640, 360, 0}, {1000, 3, 0}};
    for (const Pose& pose : poses) {
        Place(pose.position, pose.euler);
        const Engine::Node& node = camera->GetNode();
        for (const Vector3& p : screenPoints) {
            const Engine::Ray ray = camera->ScreenPointToRay(p);
            // Projects onto forward because the near plane is a depth: a ray through a corner
            // starts farther than nearClipPlane from the camera in a straight line.
            EXPECT_NEAR(Vector3::Dot(ray.origin - node.Position(), node.Forward()), camera->nearClipPlane,
                        1e-4f);
            // Measured from the ray's origin on the near plane, so 0 tests the near plane itself.
            // Every point along one ray has to land on the same pixel.
            for (const float distance : {0.0f, 3.0f, 250.0f}) {
                const Vector3 back = camera->WorldToScreenPoint(ray.GetPoint(distance));
                EXPECT_NEAR(back.x, p.x, 2e-2f) << "pose yaw " << pose.euler.y << " distance " << distance;
                EXPECT_NEAR(back.y, p.y, 2e-2f) << "pose yaw " << pose.euler.y << " distance " << distance;
            }
            // A screen point at a depth and back.
            const Vector3 worldPoint = camera->ScreenToWorldPoint({p.x, p.y, 12.0f});
            ExpectNear(camera->WorldToScreenPoint(worldPoint), {p.x, p.y, 12.0f}, 2e-2f,
                       "screen to world and back");
        }
        // The viewport centre looks straight along forward.
        ExpectNear(camera->ViewportPointToRay({0.5f, 0.5f, 0}).direction, node.Forward(), 1e-5f,
                   "viewport centre");
    }
}

TEST_F(CameraTest, ScreenAxesPointRightAndUpAndBehindIsNegative) {
    Place({0, 0, 0}, {0, 0, 0});
    EXPECT_GT(camera->WorldToScreenPoint({1, 0, 10}).x, 640.0f) << "+x is the right of the screen";
    EXPECT_GT(camera->WorldToScreenPoint({0, 1, 10}).y, 360.0f)
        << "+y is up, with the origin at the lower left";
    // Only the sign of z tells that a point is behind, so callers have to check it before using x
    // and y.
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -5}).z, 0.0f) << "a point behind the camera";
    Place({0, 0, 0}, {0, 90, 0});  // turned right: forward is +x
    EXPECT_NEAR(camera->WorldToScreenPoint({10, 0, 0}).x, 640.0f, 1e-3f);
    // After the turn, right is -z, so z = -1 is one unit to the right at depth 10.
    EXPECT_GT(camera->WorldToScreenPoint({10, 0, -1}).x, 640.0f) << "-z is now on the right";
}

TEST_F(CameraTest, MainIsTheEnabledCameraOnAnActiveNodeTaggedMainCamera) {
    EXPECT_EQ(Engine::Camera::Main(), camera);

    struct Case {
        const char* what;
        bool tagged, nodeActive, enabled;
    };
    // Each case breaks exactly one of the three conditions, so a missing check in Main shows up
    // under its own name.
    const Case cases[] = {{"untagged", false, true, true},
                          {"inactive node", true, false, true},
                          {"disabled", true, true, false}};
    // The fixture's camera would otherwise be found as Main in each case. It stays disabled to the
    // end of the test.
    camera->SetEnabled(false);
    for (const Case& c : cases) {
        Engine::Node* node = world.CreateNode(c.what);
        if (c.tagged) node->SetTag("MainCamera");
        auto* other = node->AddComponent<Engine::Camera>();
        other->SetEnabled(c.enabled);
        node->SetActive(c.nodeActive);
        EXPECT_EQ(Engine::Camera::Main(), nullptr) << c.what;
        // Removes the node at once, so that the next case starts without it.
        world.DestroyImmediate(node);
    }
    // Of two cameras on the main node, the enabled one.
    auto* second = camera->GetNode().AddComponent<Engine::Camera>();
    // The first camera is still disabled, so a lookup that stopped at the first camera on the
    // tagged node would fail here.
    EXPECT_EQ(Engine::Camera::Main(), second);
}

}  // namespace
