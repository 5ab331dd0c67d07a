#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/HumanBones.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace Engine {

class AnimationRig;
class CharacterController;

/// Plays an AnimatorController on its node. Every frame, in the animation phase (after the
/// frame ticks, timed calls and tasks, before the late frame ticks) the AnimationService calls
/// Advance, which in this order: runs the state machines of all layers, blends the pose and
/// writes it onto the rig's bones, applies root motion to the node (through its
/// CharacterController when it has an enabled one, so walls stop it), raises the events that
/// the frame passed in time order, then runs the IK pass (OnAnimatorIK of every component of
/// the node, for each layer with an IK pass) and solves the goals it set.
///
/// The pose is written only there: a component that turns a bone (GetBoneTransform) in its
/// LateUpdate sees its change kept until the next frame's animation phase, so it is what the
/// renderer shows.
class Animator : public Component {
public:
    /// The controller asset (designer field "controller", a path in content/).
    std::shared_ptr<AnimatorController> controller;
    /// Moves the node by the states' root motion; off, the motion is only reported (Velocity).
    bool applyRootMotion = true;
    /// Playback speed of every layer (0 holds the pose; the IK pass still runs).
    float speed = 1.0f;

    /// Designer fields: "controller", "applyRootMotion", "speed".
    static void Reflect(TypeBuilder<Animator>& t);

    // ---- parameters ----
    // A name the controller lacks, or a parameter of another type, logs one error line per
    // name and animator and changes nothing; getters then return 0 / false.
    /// Sets a float parameter; blend trees and conditions read it at the next animation step.
    void SetFloat(std::string_view name, float value);
    /// The value of a float parameter.
    float GetFloat(std::string_view name) const;
    /// Sets a bool parameter.
    void SetBool(std::string_view name, bool value);
    /// The value of a bool parameter.
    bool GetBool(std::string_view name) const;
    /// Sets an int parameter.
    void SetInteger(std::string_view name, int value);
    /// The value of an int parameter.
    int GetInteger(std::string_view name) const;
    /// Sets a trigger; it stays set until a transition that tests it is taken.
    void SetTrigger(std::string_view name);
    /// Clears a trigger that no transition has used yet.
    void ResetTrigger(std::string_view name);
    /// Whether a trigger is set (still waiting for its transition).
    bool GetTrigger(std::string_view name) const;
    /// True when the controller has a parameter of that name (no error line).
    bool HasParameter(std::string_view name) const;

    // ---- state ----
    /// Layers of the controller (0 before one is set).
    int LayerCount() const { return static_cast<int>(_layers.size()); }
    /// Name of the playing state of a layer (the source while a crossfade runs); "" if none.
    std::string_view CurrentStateName(int layer = 0) const;
    /// The state a running crossfade leads to; "" when none runs.
    std::string_view NextStateName(int layer = 0) const;
    /// Normalised time of the playing state: loops count up (2.25 = a quarter into the third).
    float CurrentNormalizedTime(int layer = 0) const;
    /// True while a crossfade runs on the layer.
    bool IsInTransition(int layer = 0) const;
    /// True when the layer's current state has that name.
    bool IsInState(std::string_view state, int layer = 0) const;
    /// Jumps to a state at once, without crossfade (unknown names: one error line).
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    /// Starts a crossfade of `duration` seconds to a state.
    void CrossFade(std::string_view state, float duration, int layer = 0);
    /// How strongly a layer above the base overrides the bones of its mask, 0..1.
    float GetLayerWeight(int layer) const;
    /// Changes a layer's weight (clamped to 0..1) for this animator only.
    void SetLayerWeight(int layer, float weight);

    // ---- root motion ----
    /// The root-motion velocity of the last frame in world space, metres per second (reported
    /// also when applyRootMotion is off).
    Vector3 Velocity() const { return _velocity; }
    /// What root motion asked to move the node by in the last frame (world metres).
    Vector3 DeltaPosition() const { return _deltaPosition; }

    // ---- IK (set in OnAnimatorIK; goals are in world space and persist until changed) ----
    /// Where a hand or foot should be (world space).
    void SetIKPosition(AvatarIKGoal goal, Vector3 position);
    /// The position goal last set.
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    /// 0 leaves the animated limb, 1 puts the hand or foot on the goal.
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    /// The position weight last set.
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    /// The world rotation a hand or foot should take.
    void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
    /// The rotation goal last set.
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    /// 0 keeps the animated rotation of the hand or foot, 1 takes the goal's.
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    /// The rotation weight last set.
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    /// The world point the head (and with a body weight, the upper body) turns to.
    void SetLookAtPosition(Vector3 position);
    /// Overall weight, then how much the spine and chest (body), the neck and head (head) take
    /// part; `clampWeight` 0 lets the turn go to 180 degrees, 1 allows none, 0.5 up to 90.
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                         float eyesWeight = 0.0f, float clampWeight = 0.5f);

    /// The node of a bone of the rig, nullptr without a rig. The pose is written in the
    /// animation phase; turn bones in LateUpdate to override it for this frame.
    Node* GetBoneTransform(HumanBodyBones bone) const;
    /// The rig this animator poses (found on its node, else below it, once), or nullptr.
    AnimationRig* Rig() const;
    /// Looks for the rig again (after one was added or replaced) and re-resolves its clips.
    void Rebind();

    /// The pose written in the last frame (before IK), for tools and tests.
    const HumanPose& LastPose() const { return _pose; }

    /// Runs one animation step of `deltaTime` seconds (the service calls it; tests may too).
    void Advance(float deltaTime);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class AnimationService;

    struct ParamValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Playing {
        int state = -1;
        float time = 0.0f;  // normalised, counting loops
    };
    struct LayerRuntime {
        Playing current;
        Playing next;
        bool inTransition = false;
        float elapsed = 0.0f;
        float duration = 0.0f;
        float weight = 1.0f;
        std::vector<int> consumed;  // triggers this layer used during the present step
    };
    struct PendingEvent {
        float at;  // seconds into the frame
        int order;
        const std::string* function;
    };
    struct WeightCache {
        const AnimatorState* state = nullptr;
        std::array<float, 32> weights{};
    };
    struct IKGoalState {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };

    bool Bind();
    void BindRig();
    int Parameter(std::string_view name, AnimatorParameterType type, bool report) const;
    void Report(std::string_view name, const char* what) const;
    bool ConditionsHold(int layer, const AnimatorTransition& t) const;
    float StateLength(const AnimatorState& state) const;
    float StateRate(const AnimatorState& state) const;
    void Weights(const AnimatorState& state, float* out) const;
    void StepLayer(int layer, float deltaTime);
    void StartTransition(int layer, const AnimatorTransition& t, float atSeconds);
    void AdvanceState(int layer, Playing& playing, float deltaNormalized, float atSeconds, float rate,
                      bool inclusiveEnd);
    const AnimatorTransition* ReadyTransition(int layer) const;
    void BuildPose();
    void ApplyRootMotion(float deltaTime);
    void RaiseEvents();
    void RunIKPass();
    void SolveIK();

    // Bound controller and its runtime.
    const AnimatorController* _bound = nullptr;
    std::shared_ptr<AnimatorController> _boundOwner;
    std::vector<ParamValue> _params;
    std::vector<LayerRuntime> _layers;
    mutable std::unordered_set<std::string> _reported;
    bool _reportedNoController = false;

    // Rig and the clip index of every motion (per layer, per state, per motion).
    Ref<AnimationRig> _rig;
    std::int64_t _rigSearchFrame = -1;
    const AnimationRig* _rigBound = nullptr;
    std::vector<std::vector<std::vector<int>>> _clipIds;

    // Per-frame results.
    HumanPose _pose;
    std::vector<PendingEvent> _events;
    int _eventOrder = 0;
    Vector3 _velocity;
    Vector3 _deltaPosition;
    float _angularSpeed = 0.0f;

    mutable std::vector<WeightCache> _weightCache;
    std::array<IKGoalState, kIKGoalCount> _ik{};
    Vector3 _lookAtPosition;
    float _lookAtWeight = 0.0f, _lookAtBody = 0.0f, _lookAtHead = 1.0f, _lookAtEyes = 0.0f,
          _lookAtClamp = 0.5f;
};

}  // namespace Engine
