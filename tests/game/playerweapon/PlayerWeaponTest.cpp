// The player's gun: its rate of fire through held fire input, the magazine and the reserve, the
// re-arm timer against reloads, the bullet it places, and the close-up scope pose.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Mathf.h"
#include "platform/render/MeshRenderer.h"
#include "tests/game/player/PlayerYardFixture.h"

using Engine::Vector3;

namespace HarnvikTest {
namespace {

// Tests the gun in two settings: alone in a small range made by BuildGun, where the tests call
// Fire, Reload and the scope methods themselves, and in the full yard, where FireRate holds the
// mouse button and the player does the firing. Time passes only in stepped frames, so the re-arm,
// the dry-fire block and the bullet's lifetime are checked as frame counts. A reload has two
// halves, Reload and ReloadFinished, and the tests call both. Fired bullets turn up as roots of
// the world, which is where Bullets counts them.
class Gun : public PlayerYard {
protected:
    /// A gun on its own (no player) beside an input controller; `fields` are its designer values.
    Harnvik::PlayerWeapon* BuildGun(const std::string& fields) {
        // `fields` is pasted in right after the "_bulletPosition" value, so a non-empty string has
        // to begin with a comma or the JSON will not parse. Holder and ScopeParent are separate
        // branches, which lets the scope test see the gun change parents.
        const std::string text = R"({ "root": { "name": "Range", "children": [
          { "name": "InputController", "tag": "InputController", "components": [
              { "type": "DesktopInputController", "_showInputInformation": false }] },
          { "name": "ScopeParent", "position": [0, 2, 0], "children": [
              { "name": "Pose", "position": [0, -0.1, 0.3] },
              { "name": "Hands", "active": false }] },
          { "name": "Holder", "position": [1, 1, 1], "children": [
              { "name": "Gun", "position": [0.2, 0.3, 0.4], "rotation": [0, 10, 0],
                "components": [{ "type": "PlayerWeapon", "_bulletPosition": "Muzzle" )" +
                                 fields + R"( }, { "type": "MeshRenderer", "mesh": "primitive:cube" }],
                "children": [{ "name": "Muzzle", "position": [0, 0, 0.5] }] }] }
        ] } })";
        auto prefab = Engine::Prefab::FromString(text, "tests/range");
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer, hence the EXPECT followed by an explicit return.
        EXPECT_NE(prefab, nullptr);
        if (!prefab) return nullptr;
        root = Engine::Instantiate(*prefab, {}, Engine::Quaternion::Identity());
        bullet = Engine::Prefab::FromString(R"({ "root": { "name": "TestBullet" } })", "tests/bullet");
        auto* gun = root->FindChild("Holder/Gun")->GetComponent<Harnvik::PlayerWeapon>();
        // Set before the step below, so the template is in place when the gun's set-up runs.
        SetField(*gun, "_bulletTemplate", bullet);
        Steps(1);  // the gun's set-up runs before its first frame
        return gun;
    }
    int Bullets() const {
        int n = 0;
        for (const auto& r : world.Roots())
            if (r->Name() == "TestBullet") ++n;
        return n;
    }
};

// Held fire through the player. Each interval is the shot interval rounded up to whole frames:
// a re-arm that falls due by a frame's time is seen by that frame's fire check.
struct FireRateCase {
    const char* name;
    double frameRate;
    const char* weaponKey;  // "" keeps the rifle
    int shots;
    // Counts intervals and not shots: 30 shots have 29 intervals between them, so at 9 frames each
    // this is 261.
    int frames;  // from the first shot to the last
    // Frames of tolerance for the whole burst, not for each shot.
    int slack;
};
void PrintTo(const FireRateCase& c, std::ostream* os) { *os << c.name; }

class FireRate : public Gun, public ::testing::WithParamInterface<FireRateCase> {};

TEST_P(FireRate, HeldFireShootsOnceEveryIntervalRoundedUpToFrames) {
    const FireRateCase& c = GetParam();
    Build();
    ArmRifle();
    Harnvik::PlayerWeapon* pistol = Part("Pistol")->GetComponent<Harnvik::PlayerWeapon>();
    ASSERT_NE(pistol, nullptr);
    // One case switches to the pistol, so it needs a bullet as well as the rifle.
    SetField(*pistol, "_bulletTemplate", bullet);
    Settle();
    const double dt = 1.0 / c.frameRate;
    std::string replay;
    if (*c.weaponKey)
        replay += std::string("F 1 key down ") + c.weaponKey + "\nF 2 key up " + c.weaponKey + "\n";
    // The weapon key is tapped in frames 1 and 2, which leaves the switch until frame 20 to finish
    // before fire is held.
    replay += "F 20 mouse down 0\n";
    Replay(replay);
    Harnvik::PlayerWeapon* gun = *c.weaponKey ? pistol : rifle;
    std::vector<int> shots;
    int last = gun->BulletsInMag();
    // The limit ends the loop if the gun stops firing. The longest case needs 2030 frames after
    // its first shot, so a larger case may need a higher limit.
    for (int frame = 0; frame < 4000 && static_cast<int>(shots.size()) < c.shots; ++frame) {
        world.Step(dt);
        // A shot is recognised by the magazine going down, so the loop must end before a reload
        // could raise the count and be taken for a shot.
        if (gun->BulletsInMag() != last) {
            EXPECT_EQ(gun->BulletsInMag(), last - 1) << "at most one shot per frame";
            last = gun->BulletsInMag();
            shots.push_back(frame);
        }
    }
    // Makes sure the gun being counted is the one in the player's hand, so a failed switch is told
    // apart from a wrong rate of fire.
    ASSERT_EQ(player->CurrentWeaponBehaviour(), gun);
    ASSERT_EQ(static_cast<int>(shots.size()), c.shots);
    EXPECT_NEAR(shots.back() - shots.front(), c.frames, c.slack);
}

INSTANTIATE_TEST_SUITE_P(Guns, FireRate,
                         ::testing::Values(
                             // 29 intervals of 0.14 s: 9 frames each at 60 fps, 4.35 s.
                             FireRateCase{"Rifle30RoundsAt60Fps", 60.0, "", 30, 261, 1},
                             // 70 frames each at 500 fps, 4.06 s.
                             FireRateCase{"Rifle30RoundsAt500Fps", 500.0, "", 30, 2030, 1},
                             // 0.3 s is exactly 18 frames at 60 fps.
                             FireRateCase{"PistolAt60Fps", 60.0, "Alpha2", 2, 18, 0}),
                         [](const ::testing::TestParamInfo<FireRateCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(Gun, LastBulletThenTheNextPressClicksAndBlocksForFourTenths) {
    Harnvik::PlayerWeapon* gun = BuildGun(R"(, "_bulletsInMag": 1, "_bulletsAmount": 0)");
    ASSERT_TRUE(gun->CanShoot());
    gun->Fire({0.0f, 1.0f, 20.0f});
    EXPECT_EQ(gun->BulletsInMag(), 0);
    EXPECT_EQ(Bullets(), 1);
    Steps(10);  // 0.14 s have passed: ready again, with an empty magazine
    // CanShoot says that the timer allows another press, not that a bullet is left. Firing now is
    // what starts the longer block.
    ASSERT_TRUE(gun->CanShoot());
    gun->Fire({0.0f, 1.0f, 20.0f});
    EXPECT_EQ(gun->BulletsInMag(), 0);
    EXPECT_EQ(Bullets(), 1) << "a dry fire makes no bullet";
    EXPECT_FALSE(gun->CanShoot());
    Steps(23);  // 0.383 s
    EXPECT_FALSE(gun->CanShoot());
    // 0.4 s is exactly 24 frames. The test looks after 23 and after 25 and leaves out the frame on
    // the boundary, where rounding could decide.
    Steps(2);  // past 0.4 s
    EXPECT_TRUE(gun->CanShoot());
}

TEST_F(Gun, AnEmptyMagazineAtSetUpWaitsForAReload) {
    Harnvik::PlayerWeapon* gun = BuildGun(R"(, "_bulletsInMag": 0, "_bulletsAmount": 5)");
    EXPECT_FALSE(gun->CanShoot());
    // A full second changes nothing: a gun that starts empty has no re-arm pending, unlike one
    // that has just fired its last bullet.
    Steps(60);
    EXPECT_FALSE(gun->CanShoot());
    gun->Reload();
    gun->ReloadFinished();
    EXPECT_TRUE(gun->CanShoot());
    EXPECT_EQ(gun->BulletsInMag(), 5);
}

struct ReloadCase {
    const char* name;
    int capacity, inMag, reserve;
    int expectMag, expectReserve;
};
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class Reload : public Gun, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(Reload, MovesWhatFitsFromTheReserve) {
    const ReloadCase& c = GetParam();
    Harnvik::PlayerWeapon* gun = BuildGun(", \"_magCapacity\": " + std::to_string(c.capacity) +
                                          ", \"_bulletsInMag\": " + std::to_string(c.inMag) +
                                          ", \"_bulletsAmount\": " + std::to_string(c.reserve));
    gun->Reload();
    EXPECT_FALSE(gun->CanShoot());
    EXPECT_FALSE(gun->CanReload());
    EXPECT_TRUE(gun->IsReloading());
    // No frame is stepped between the two calls, so the reload ends through this call and not
    // through time passing.
    gun->ReloadFinished();
    EXPECT_EQ(gun->BulletsInMag(), c.expectMag);
    EXPECT_EQ(gun->BulletsAmount(), c.expectReserve);
    EXPECT_TRUE(gun->CanShoot());
    // Holds in the NoReserve case too, so CanReload does not promise that a reload would add
    // bullets.
    EXPECT_TRUE(gun->CanReload());
    EXPECT_FALSE(gun->IsReloading());
}

// Magazine and reserve together keep their sum. FullRefill moves 30 - 12 = 18, leaving 90 - 18 =
// 72. ShortReserve can move just 10 and ends at 22. AboveCapacityIsCutBack moves 30 - 35 = -5, so
// five bullets go back and the reserve grows from 5 to 10.
INSTANTIATE_TEST_SUITE_P(Gun, Reload,
                         ::testing::Values(ReloadCase{"ShortReserve", 30, 12, 10, 22, 0},
                                           ReloadCase{"FullRefill", 30, 12, 90, 30, 72},
                                           ReloadCase{"AboveCapacityIsCutBack", 30, 35, 5, 30, 10},
                                           ReloadCase{"NoReserve", 30, 3, 0, 3, 0}),
                         [](const ::testing::TestParamInfo<ReloadCase>& c) {
                             return std::string(c.param.name);
                         });

TEST_F(Gun, ReArmThatFallsInsideAReloadIsSwallowed) {
    Harnvik::PlayerWeapon* gun = BuildGun("");
    gun->Fire({0.0f, 1.0f, 20.0f});
    // Has to follow the shot at once, while its 0.14 s re-arm is still pending; the 30 frames
    // below then carry the timer past its end in the middle of the reload.
    gun->Reload();
    Steps(30);  // the "CanShootNow" of the shot came and went
    EXPECT_FALSE(gun->CanShoot());
    gun->ReloadFinished();
    // The shot's timer is already spent, so finishing the reload has to make the gun ready by
    // itself.
    EXPECT_TRUE(gun->CanShoot());
}

TEST_F(Gun, BulletStartsAtTheMuzzleFacingTheAimPointAndIsRemovedAfterItsLifetime) {
    Harnvik::PlayerWeapon* gun = BuildGun(R"(, "_bulletLifeTime": 0.5)");
    const Vector3 target{-4.0f, 3.0f, 25.0f};
    const Vector3 muzzle = root->FindChild("Holder/Gun/Muzzle")->Position();
    gun->Fire(target);
    Engine::Node* shot = nullptr;
    for (const auto& r : world.Roots())
        if (r->Name() == "TestBullet") shot = r.get();
    ASSERT_NE(shot, nullptr);
    // Without a parent the bullet does not follow the gun's later movements.
    EXPECT_EQ(shot->Parent(), nullptr);
    EXPECT_LT(Vector3::Distance(shot->Position(), muzzle), 1e-4f);
    EXPECT_LT(Vector3::Distance(shot->Forward(), (target - muzzle).Normalized()), 1e-4f);
    // A lifetime of 0.5 s is 30 frames. The bullet must still be there after 29 and gone after 31,
    // which avoids the frame on the boundary.
    Steps(29);  // 0.483 s
    EXPECT_EQ(Bullets(), 1);
    Steps(2);
    EXPECT_EQ(Bullets(), 0);
}

TEST_F(Gun, ShotWithoutAnAimPointPointsTheMuzzleStraightUp) {
    Harnvik::PlayerWeapon* gun = BuildGun("");
    // The zero vector means no aim point here, not the world's origin: the muzzle is 1.3 m up, so
    // aiming at the origin would turn it downwards.
    gun->Fire(Vector3::Zero());
    EXPECT_LT(Vector3::Distance(root->FindChild("Holder/Gun/Muzzle")->Forward(), Vector3::Up()), 1e-4f);
}

TEST_F(Gun, DeviationsTheWrongWayRoundAreReported) {
    // Opened before BuildGun, whose single step already runs the gun's set-up and with it this
    // check.
    Engine::LogCapture capture;
    BuildGun(R"(, "_minDeviationAlongY": 0.5, "_maxDeviationAlongY": 0.2)");
    EXPECT_TRUE(
        capture.Contains("PlayerWeapon Gun: minDeviationAlongY has to be less than maxDeviationAlongY"));
    EXPECT_EQ(capture.Errors().size(), 1u);
}

// Custom scope hands: the gun moves into the pose, kicks up by (3, 0, 0) per scoped shot, eases
// back by a tenth of the angle per frame, and returns to its designed place when the scope closes.
TEST_F(Gun, ScopePoseKicksEasesBackAndIsLeftWhereItWasDesigned) {
    Harnvik::PlayerWeapon* gun = BuildGun(
        R"(, "_scopeSettings": { "_isScopeAvailable": true, "_useCustomHands": true, "_hands": "/Range/ScopeParent/Hands",
             "_weaponParent": "/Range/ScopeParent", "_weaponLocalPositionRotation": "/Range/ScopeParent/Pose",
             "_renderers": [{ "node": ".", "type": "MeshRenderer" }] })");
    Engine::Node& node = gun->GetNode();
    Engine::Node* holder = root->FindChild("Holder");
    Engine::Node* scopeParent = root->FindChild("ScopeParent");
    auto* renderer = node.GetComponent<Engine::MeshRenderer>();

    gun->ScopeActive();
    EXPECT_EQ(node.Parent(), scopeParent);
    // The gun takes over the local position of Pose, which is also a child of ScopeParent.
    EXPECT_LT(Vector3::Distance(node.LocalPosition(), {0.0f, -0.1f, 0.3f}), 1e-5f);
    EXPECT_TRUE(scopeParent->FindChild("Hands")->ActiveSelf());
    EXPECT_FALSE(renderer->castShadows);

    // The return task takes its first step at once, in the frame of the shot: 3 -> 2.7 -> 2.43.
    gun->Fire({0.0f, 2.0f, 30.0f});
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(0.0f, node.LocalEulerAngles().x), 2.7f, 1e-3f);
    Steps(1);
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(0.0f, node.LocalEulerAngles().x), 2.43f, 1e-3f);
    Steps(120);
    // Taking off a tenth per frame would still leave about 0.00001 degrees here, so an exact zero
    // shows that the return finishes by landing on the rest angle.
    EXPECT_EQ(node.LocalEulerAngles().x, 0.0f);

    gun->ScopeDisactivate();
    EXPECT_EQ(node.Parent(), holder);
    // Position and yaw are the gun's values under Holder from before the scope opened, so the kick
    // and the pose must leave no trace in them.
    EXPECT_LT(Vector3::Distance(node.LocalPosition(), {0.2f, 0.3f, 0.4f}), 1e-5f);
    EXPECT_NEAR(node.LocalEulerAngles().y, 10.0f, 1e-3f);
    EXPECT_FALSE(scopeParent->FindChild("Hands")->ActiveSelf());
    EXPECT_TRUE(renderer->castShadows);
}

}  // namespace
}  // namespace HarnvikTest
