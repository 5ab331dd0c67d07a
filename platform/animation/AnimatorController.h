#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/HumanBones.h"
#include "platform/core/Asset.h"
#include "platform/core/Vector.h"

namespace Engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

/// A named parameter of a controller and its starting value.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

/// If / IfNot test a bool or trigger; Greater / Less compare a float or int with the
/// threshold; Equals / NotEqual compare an int (or a float, exactly) with it.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameter = -1;  ///< index into AnimatorController::parameters
    float threshold = 0.0f;
};

/// A transition from one state (or from any state) to another. It is taken when all its
/// conditions hold and, with an exit time, once the source state's normalised time has
/// reached it (every loop for looping states). The crossfade lasts `duration` seconds.
struct AnimatorTransition {
    int destination = -1;  ///< state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.1f;
    /// Normalised time at which the destination starts.
    float offset = 0.0f;
    /// Any-state transitions only: may restart the state that is already playing.
    bool canTransitionToSelf = false;
};

/// One clip of a state: which rig clip plays, how long it lasts, how it moves the root, and
/// where it sits in the state's blend tree.
struct AnimatorMotion {
    std::string clip;
    float length = 1.0f;
    /// Root-motion velocity in the character's own axes, metres per second.
    Vector3 velocity{};
    /// Root-motion turn about the vertical axis, degrees per second (positive turns right).
    float angularSpeed = 0.0f;
    float threshold = 0.0f;  ///< 1D trees
    Vector2 position{};      ///< 2D trees (x parameter, y parameter)
};

enum class BlendTreeType {
    Single,
    Simple1D,
    SimpleDirectional2D,
    FreeformDirectional2D,
    FreeformCartesian2D
};

/// An event at a normalised time of a state: calls the named method on every component of
/// the animator's node that has it.
struct AnimationEventDef {
    float time = 0.0f;
    std::string function;
};

/// A state: a single clip or a blend tree of clips over one or two float parameters, or
/// nothing at all (an empty state lets lower layers show through).
struct AnimatorState {
    std::string name;
    BlendTreeType blendType = BlendTreeType::Single;
    int blendParameterX = -1;
    int blendParameterY = -1;
    std::vector<AnimatorMotion> motions;
    bool loop = true;
    float speed = 1.0f;
    std::vector<AnimationEventDef> events;  ///< sorted by time
    std::vector<AnimatorTransition> transitions;
};

/// A layer of states. Layers above the first override the bones in their mask, by weight.
struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    BoneMask mask = kFullBodyMask;
    /// The animator calls the IK pass of its node's components for this layer.
    bool ikPass = false;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;

    /// Index of a state by name, -1 when absent.
    int FindState(std::string_view stateName) const;
};

/// An animation controller: parameters and layers of state machines. Loaded from a JSON file
/// in content/animation/ and shared by every animator that uses it (runtime state lives in the
/// Animator).
class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    /// Index of a parameter by name, -1 when absent.
    int FindParameter(std::string_view name) const;

    /// Parses a controller from JSON text. On bad content returns nullptr and sets `error` to
    /// one line naming what is wrong (`source` names the file in it).
    static std::shared_ptr<AnimatorController> Parse(std::string_view json, const std::string& source,
                                                     std::string& error);
    /// Reads and parses a content file (path relative to content/); nullptr and `error` set
    /// when the file is missing or broken.
    static std::shared_ptr<AnimatorController> LoadFile(const std::string& path, std::string& error);
};

/// Registers the JSON loader of AnimatorController with Assets.
void RegisterAnimatorControllerLoader();

}  // namespace Engine
