/*
 * Checks that IK goals bring a soldier's limbs and head to where they are told, and that a bone
 * turned by hand after the animation keeps that turn until rendering. A component on the soldier's
 * node passes its public fields to the animator during the IK pass, so a test changes those
 * fields, steps a frame and measures the bones in world space. The fixture has already stepped
 * once with the goal weight at 0, so bone positions read before a test's first step are those of
 * the plain rest pose.
 */
#include <string>
#include <vector>

#include "tests/platform/animation/SoldierFixture.h"

using namespace Engine;

namespace HarnvikTest {
namespace {

/// Sets one limb goal (and optionally a look-at) in every IK pass of the base layer.
class GoalSetter : public Component {
public:
    AvatarIKGoal goal = AvatarIKGoal::LeftHand;
    Vector3 position;
    float weight = 1.0f;
    Quaternion rotation;
    float rotationWeight = 0.0f;
    bool lookAt = false;
    Vector3 lookAtPosition;

protected:
    // The goals are handed over again in each base layer pass, so a field changed between two
    // steps takes effect in the next one.
    void OnAnimatorIK(int layer) override {
        if (layer != 0) return;
        auto* a = GetNode().GetComponent<Animator>();
        a->SetIKPosition(goal, position);
        a->SetIKPositionWeight(goal, weight);
        a->SetIKRotation(goal, rotation);
        a->SetIKRotationWeight(goal, rotationWeight);
        if (lookAt) {
            a->SetLookAtPosition(lookAtPosition);
            a->SetLookAtWeight(1.0f, 0.5f, 1.0f, 0.0f, 0.0f);
        }
    }
};

// The rest pose (no clip) with an IK pass.
constexpr const char* kStill =
    R"({"layers": [{"name": "Base", "ikPass": true, "states": [{"name": "Still"}]}]})";

class InverseKinematics : public SoldierFixture {
protected:
    Animator* soldier = nullptr;
    GoalSetter* goals = nullptr;

    InverseKinematics() {
        // Standing off the origin and turned by 30 degrees, the soldier makes a mix-up of world
        // and local coordinates show in the measured distances.
        soldier = Soldier(Controller(kStill), {5.0f, 0.0f, -3.0f}, 30.0f);
        goals = soldier->GetNode().AddComponent<GoalSetter>();
        // Replaces the default of 1, with which the step below would already pull the left hand
        // toward a position no test has chosen yet.
        goals->weight = 0.0f;
        Step();
    }
    Vector3 Bone(HumanBodyBones bone) const { return soldier->GetBoneTransform(bone)->Position(); }
    // `local` is given in the soldier's own axes: at yaw 30 an offset of {0, 0, 1} becomes about
    // {0.5, 0, 0.87} in the world before `origin` is added.
    Vector3 Around(Vector3 origin, Vector3 local) const {
        return origin + soldier->GetNode().Rotation() * local;
    }
};

TEST_F(InverseKinematics, PutsTheHandOnReachableTargetsAllAroundTheShoulder) {
    const Vector3 shoulder = Bone(HumanBodyBones::LeftUpperArm);
    const std::vector<Vector3> offsets = {{0.1f, -0.3f, 0.3f},  {-0.3f, 0.0f, 0.2f}, {0.25f, 0.25f, 0.3f},
                                          {0.0f, -0.5f, 0.05f}, {-0.1f, 0.4f, 0.0f}, {0.3f, -0.1f, 0.1f}};
    goals->weight = 1.0f;
    // The offsets are 0.33 to 0.50 m long. One soldier takes them in turn, so a solve must also
    // work right after a different one.
    for (Vector3 offset : offsets) {
        SCOPED_TRACE(testing::Message() << offset.x << ", " << offset.y << ", " << offset.z);
        goals->position = Around(shoulder, offset);
        Step();
        EXPECT_LT(Vector3::Distance(Bone(HumanBodyBones::LeftHand), goals->position), 0.005f);
        EXPECT_LT(Vector3::Distance(Bone(HumanBodyBones::LeftUpperArm), shoulder), 1e-4f)
            << "the shoulder stays";
    }
}

TEST_F(InverseKinematics, WeightsBlendPositionAndRotation) {
    // Without a clip the animated hand stays put, so this reading still serves as the start of the
    // blend after the step.
    const Vector3 animated = Bone(HumanBodyBones::RightHand);
    goals->goal = AvatarIKGoal::RightHand;
    goals->position = Around(Bone(HumanBodyBones::RightUpperArm), {0.1f, -0.1f, 0.35f});
    goals->weight = 0.5f;
    goals->rotation = Quaternion::Euler(-60.0f, 20.0f, 10.0f);
    goals->rotationWeight = 1.0f;
    Step();
    EXPECT_LT(
        Vector3::Distance(Bone(HumanBodyBones::RightHand), Vector3::Lerp(animated, goals->position, 0.5f)),
        0.005f);
    EXPECT_LT(
        Quaternion::Angle(soldier->GetBoneTransform(HumanBodyBones::RightHand)->Rotation(), goals->rotation),
        0.5f);
}

TEST_F(InverseKinematics, AnOutOfReachTargetStretchesTheLimbTowardIt) {
    const Vector3 hip = Bone(HumanBodyBones::RightUpperLeg);
    goals->goal = AvatarIKGoal::RightFoot;
    // About 1.61 m from the hip, nearly twice the 0.83 m at which the foot is expected to end up.
    goals->position = Around(hip, {0.3f, -0.5f, 1.5f});
    goals->weight = 1.0f;
    Step();
    const Vector3 foot = Bone(HumanBodyBones::RightFoot);
    const Vector3 toward = (goals->position - hip).Normalized();
    // A dot product of 0.999 allows about 2.6 degrees between the leg and the direction of the
    // target.
    EXPECT_GT(Vector3::Dot((foot - hip).Normalized(), toward), 0.999f);
    EXPECT_NEAR(Vector3::Distance(foot, hip), 0.83f, 0.01f);
}

TEST_F(InverseKinematics, LookAtTurnsTheHeadToThePoint) {
    const Vector3 head = Bone(HumanBodyBones::Head);
    goals->lookAt = true;
    goals->lookAtPosition = Around(head, {2.0f, 1.0f, 2.0f});
    Step();
    const Vector3 forward = soldier->GetBoneTransform(HumanBodyBones::Head)->Forward();
    // Measured from where the head is after the step, since turning toward the point may move the
    // head as well.
    EXPECT_LT(Vector3::Angle(forward, goals->lookAtPosition - Bone(HumanBodyBones::Head)), 2.0f);
}

/// Turns the spine in LateUpdate; a later service reads it back at render time.
class SpineTurner : public Component {
public:
    Quaternion turn = Quaternion::Euler(0.0f, 40.0f, 0.0f);

protected:
    void LateUpdate() override {
        GetNode().GetComponent<Animator>()->GetBoneTransform(HumanBodyBones::Spine)->SetLocalRotation(turn);
    }
};

class SpineReader : public EngineService {
public:
    // Not owned. It has to be set before the first Step, because Render reads through it.
    Node* spine = nullptr;
    Quaternion atRender;
    void Render() override { atRender = spine->LocalRotation(); }
};

TEST_F(InverseKinematics, ABoneTurnedInLateUpdateIsWhatRenderSees) {
    soldier->GetNode().AddComponent<SpineTurner>();
    world.AddService(std::make_unique<SpineReader>());
    auto* reader = world.GetService<SpineReader>();
    reader->spine = soldier->GetBoneTransform(HumanBodyBones::Spine);
    // Repeated because the animator writes its pose anew as frames go by, and the turn has to win
    // each time.
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_EQ(reader->atRender, Quaternion::Euler(0.0f, 40.0f, 0.0f));
    }
    EXPECT_EQ(soldier->LastPose()[HumanBodyBones::Spine], Quaternion::Identity())
        << "the animation wrote its own pose";
}

}  // namespace
}  // namespace HarnvikTest
