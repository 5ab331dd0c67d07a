/*
 * Plays a controller's layered state machines on a character rig. Each frame Advance steps every
 * layer through its states and transitions, blends the sampled clips into one pose, moves the node
 * by root motion, raises the events passed on the way and solves IK. Parameter and IK setters
 * store values that the next Advance reads. Bind mirrors the controller's parameters and layers in
 * runtime arrays with the same indexes, and BindRig adds matching clip ids, so both must have run
 * before those arrays are indexed.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationRig.h"
#include "platform/animation/AnimationService.h"
#include "platform/animation/BlendTree.h"
#include "platform/animation/PoseMath.h"
#include "platform/animation/TwoBoneIK.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"

namespace Engine {

static_assert(kMaxBlendMotions == 32, "Animator::WeightCache holds kMaxBlendMotions weights");

// Bumped whenever an animator joins or leaves a world; the service rescans on a change.
std::uint64_t& AnimatorListGeneration() {
    // A function-local static is initialised on first use, so the counter is ready whichever file
    // asks for it first. The service starts from the largest 64-bit value, so its first comparison
    // fails and it scans.
    static std::uint64_t generation = 0;
    return generation;
}

namespace {

// Indexes are ints because -1 means none. Check for that before converting, since -1 would turn
// into a huge array index.
constexpr std::size_t U(int i) { return static_cast<std::size_t>(i); }

// Weighted sum of poses; rotations are summed in one hemisphere and normalised at the end.
struct PoseAccumulator {
    std::array<Quaternion, kHumanBoneCount> sum{};
    Vector3 hips{};
    float total = 0.0f;

    // The sums have to start at all zeros: starting from identity rotations would mix an extra
    // share of the rest pose into each average.
    PoseAccumulator() {
        for (auto& q : sum) q = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    void Add(const HumanPose& pose, float w) {
        for (std::size_t b = 0; b < sum.size(); ++b) {
            const Quaternion& q = pose.rotations[b];
            // q and -q are the same rotation, so a quaternion pointing away from the running sum
            // is added negated. Without this, two nearly equal rotations with opposite signs would
            // cancel out.
            const float s = Quaternion::Dot(sum[b], q) < 0.0f ? -w : w;
            sum[b] = {sum[b].x + q.x * s, sum[b].y + q.y * s, sum[b].z + q.z * s, sum[b].w + q.w * s};
        }
        hips += pose.hipsOffset * w;
        total += w;
    }
    // The average pose, moved toward the rest pose by `rest` (the share of empty states).
    void Resolve(HumanPose& out, float rest) const {
        // Dividing by the total makes up for motions that were skipped. With clips adding up to
        // 0.72 and an empty share of 0.25, the scale is 0.75 / 0.72, so clips and rest pose
        // together weigh 1 again.
        const float scale = total > 0.0f ? (1.0f - rest) / total : 0.0f;
        for (std::size_t b = 0; b < sum.size(); ++b) {
            Quaternion q{sum[b].x * scale, sum[b].y * scale, sum[b].z * scale, sum[b].w * scale};
            // Adding to w alone mixes in the identity rotation, which is the rest pose of a bone;
            // the sign follows w so that the blend takes the short way. With `rest` at 1 the scale
            // is 0 and each bone ends up exactly at rest.
            q.w += q.w < 0.0f ? -rest : rest;
            out.rotations[b] = PoseMath::Normalize(q);
        }
        out.hipsOffset = hips * scale;
    }
};

const char* TypeWord(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "a float";
        case AnimatorParameterType::Int:
            return "an int";
        case AnimatorParameterType::Bool:
            return "a bool";
        case AnimatorParameterType::Trigger:
            return "a trigger";
    }
    return "?";
}

}  // namespace

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("speed", &Animator::speed);
}

// The raised counter makes the service rescan at its next Animate and pick this animator up.
// Ensure adds the service if this is the first animator in the world.
void Animator::Awake() {
    ++AnimatorListGeneration();
    if (World* world = GetNode().GetWorld()) AnimationService::Ensure(*world);
}
void Animator::OnDestroy() { ++AnimatorListGeneration(); }

// ---------------------------------------------------------------------------------------------
// Binding

bool Animator::Bind() {
    // Comparing pointers makes repeated calls cheap, so methods that need a binding call this
    // freely. A different controller starts afresh: parameters return to its defaults and layers
    // to their default states, so values set under the old one are lost. With no controller the
    // arrays stay empty and the result is false.
    if (controller.get() == _bound) return _bound != nullptr;
    _boundOwner = controller;
    _bound = controller.get();
    _params.clear();
    _layers.clear();
    _clipIds.clear();
    // Clip ids are laid out by the controller's layers, states and motions. Forgetting the rig
    // makes BindRig look them up again even though the rig itself is the same.
    _rigBound = nullptr;
    if (!_bound) return false;
    for (const AnimatorParameter& p : _bound->parameters) {
        ParamValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        _params.push_back(v);
    }
    for (const AnimatorLayer& l : _bound->layers) {
        LayerRuntime r;
        r.current.state = l.defaultState;
        r.weight = l.weight;
        _layers.push_back(std::move(r));
    }
    return true;
}

AnimationRig* Animator::Rig() const {
    if (AnimationRig* rig = _rig.Get()) return rig;
    // While there is none, looked for at most once a frame (a rig may be added after us).
    const std::int64_t frame = Time::FrameCount();
    // A failed search is remembered by frame number, so several callers in one frame do not walk
    // the children again and again. The const_casts only update this cache.
    if (frame == _rigSearchFrame || !NodePtr()) return nullptr;
    auto* self = const_cast<Animator*>(this);
    self->_rigSearchFrame = frame;
    AnimationRig* found = GetNode().GetComponent<AnimationRig>();
    if (!found) found = GetNode().GetComponentInChildren<AnimationRig>(true);
    self->_rig = Ref<AnimationRig>(found);
    return found;
}

void Animator::Rebind() {
    _rig.Reset();
    // Also forgetting the search frame lets the next Rig() call search at once, even if one
    // already failed this frame.
    _rigSearchFrame = -1;
    _rigBound = nullptr;
}

void Animator::BindRig() {
    AnimationRig* rig = Rig();
    if (rig == _rigBound || !_bound) return;
    _rigBound = rig;
    // The ids are indexed by layer, state and motion in the controller's own order, which is how
    // BuildPose reads them. A missing clip still pushes -1; leaving it out would shift the ids of
    // the motions after it.
    _clipIds.assign(_bound->layers.size(), {});
    for (std::size_t l = 0; l < _bound->layers.size(); ++l) {
        const AnimatorLayer& layer = _bound->layers[l];
        _clipIds[l].resize(layer.states.size());
        for (std::size_t s = 0; s < layer.states.size(); ++s) {
            for (const AnimatorMotion& m : layer.states[s].motions) {
                const int id = rig ? rig->FindClip(m.clip) : -1;
                // One line per controller and clip, however many soldiers share them.
                static std::unordered_set<std::string> reported;
                if (rig && id < 0 && reported.insert(_bound->Path() + "|" + m.clip).second)
                    Log::Error("Animator: the rig of '" + GetNode().Name() + "' has no clip '" + m.clip +
                               "' (state '" + layer.states[s].name + "' of '" + _bound->Path() +
                               "'); it holds the rest pose");
                _clipIds[l][s].push_back(id);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Parameters

void Animator::Report(std::string_view name, const char* what) const {
    // The key joins problem and name, so a wrong call repeated each frame logs one line per
    // animator, while a second kind of mistake with the same name is still reported.
    std::string key = std::string(what) + "|" + std::string(name);
    if (!_reported.insert(key).second) return;
    const std::string node = NodePtr() ? GetNode().Name() : std::string("?");
    Log::Error("Animator: parameter '" + std::string(name) + "' " + what + " (node '" + node +
               "', controller '" + (_bound ? _bound->Path() : std::string("none")) + "')");
}

// Binds first, so parameters can be set before the first Advance. The index returned is good for
// both the controller's definitions and _params. An unknown name or a wrong type gives -1, on
// which setters do nothing and getters return zero or false.
int Animator::Parameter(std::string_view name, AnimatorParameterType type, bool report) const {
    const_cast<Animator*>(this)->Bind();
    const int index = _bound ? _bound->FindParameter(name) : -1;
    if (index < 0) {
        if (report) Report(name, "does not exist");
        return -1;
    }
    if (_bound->parameters[U(index)].type != type) {
        if (report) {
            std::string what = std::string("is not ") + TypeWord(type);
            Report(name, what.c_str());
        }
        return -1;
    }
    return index;
}

bool Animator::HasParameter(std::string_view name) const {
    const_cast<Animator*>(this)->Bind();
    return _bound && _bound->FindParameter(name) >= 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (const int i = Parameter(name, AnimatorParameterType::Float, true); i >= 0) _params[U(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Float, true);
    return i >= 0 ? _params[U(i)].f : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (const int i = Parameter(name, AnimatorParameterType::Bool, true); i >= 0) _params[U(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Bool, true);
    return i >= 0 && _params[U(i)].b;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (const int i = Parameter(name, AnimatorParameterType::Int, true); i >= 0) _params[U(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Int, true);
    return i >= 0 ? _params[U(i)].i : 0;
}
void Animator::SetTrigger(std::string_view name) {
    // A trigger shares the bool slot and stays set over any number of frames until a transition
    // consumes it, ResetTrigger clears it or another controller is bound.
    if (const int i = Parameter(name, AnimatorParameterType::Trigger, true); i >= 0) _params[U(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (const int i = Parameter(name, AnimatorParameterType::Trigger, true); i >= 0) _params[U(i)].b = false;
}
bool Animator::GetTrigger(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Trigger, true);
    return i >= 0 && _params[U(i)].b;
}

// ---------------------------------------------------------------------------------------------
// State queries and direct control

std::string_view Animator::CurrentStateName(int layer) const {
    // This query does not bind, so before the first binding, or for a layer out of range, the name
    // is empty. The view points into the controller's own string and must not outlive it.
    if (!_bound || layer < 0 || layer >= LayerCount()) return {};
    return _bound->layers[U(layer)].states[U(_layers[U(layer)].current.state)].name;
}

std::string_view Animator::NextStateName(int layer) const {
    if (!_bound || layer < 0 || layer >= LayerCount() || !_layers[U(layer)].inTransition) return {};
    return _bound->layers[U(layer)].states[U(_layers[U(layer)].next.state)].name;
}

float Animator::CurrentNormalizedTime(int layer) const {
    if (!_bound || layer < 0 || layer >= LayerCount()) return 0.0f;
    // Time counts state lengths and is not wrapped: 2.25 in a looping state means a quarter of the
    // way through the third round.
    return _layers[U(layer)].current.time;
}

bool Animator::IsInTransition(int layer) const {
    return _bound && layer >= 0 && layer < LayerCount() && _layers[U(layer)].inTransition;
}

// While a crossfade runs, the source is still the current state; a different destination matches
// only once the fade has ended.
bool Animator::IsInState(std::string_view state, int layer) const { return CurrentStateName(layer) == state; }

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    Bind();
    if (!_bound || layer < 0 || layer >= LayerCount()) {
        Log::Error("Animator: no layer " + std::to_string(layer) + " to play '" + std::string(state) +
                   "' on");
        return;
    }
    const int s = _bound->layers[U(layer)].FindState(state);
    if (s < 0) {
        Log::Error("Animator: no state '" + std::string(state) + "' in layer " + std::to_string(layer) +
                   " of '" + _bound->Path() + "'");
        return;
    }
    LayerRuntime& L = _layers[U(layer)];
    // The time is set rather than advanced, so events before it are not raised. One lying exactly
    // on it is raised by the next step that moves time forward. Any running crossfade is dropped.
    L.current = {s, normalizedTime};
    L.inTransition = false;
}

void Animator::CrossFade(std::string_view state, float duration, int layer) {
    Bind();
    if (!_bound || layer < 0 || layer >= LayerCount()) return;
    const int s = _bound->layers[U(layer)].FindState(state);
    if (s < 0) {
        Log::Error("Animator: no state '" + std::string(state) + "' in layer " + std::to_string(layer) +
                   " of '" + _bound->Path() + "'");
        return;
    }
    // A transition built by hand takes the same path as the controller's own. It may live on the
    // stack because StartTransition copies the values it needs and keeps no pointer. The duration
    // is in seconds; zero or less switches at once.
    AnimatorTransition t;
    t.destination = s;
    t.duration = std::fmax(0.0f, duration);
    StartTransition(layer, t, 0.0f);
}

float Animator::GetLayerWeight(int layer) const {
    return (layer >= 0 && layer < LayerCount()) ? _layers[U(layer)].weight : 0.0f;
}

// Binds first, since a later first Bind would overwrite the weight with the controller's value.
// BuildPose reads the weight only for layers above the base, so on layer 0 it does not change the
// pose.
void Animator::SetLayerWeight(int layer, float weight) {
    Bind();
    if (layer >= 0 && layer < LayerCount()) _layers[U(layer)].weight = Mathf::Clamp01(weight);
}

// ---------------------------------------------------------------------------------------------
// IK goals

void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 position) {
    // Goals are given in world space and kept from frame to frame; SolveIK converts them each time
    // it runs. A position has no effect while its weight is 0.
    _ik[U(static_cast<int>(goal))].position = position;
}
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const { return _ik[U(static_cast<int>(goal))].position; }
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    _ik[U(static_cast<int>(goal))].positionWeight = Mathf::Clamp01(weight);
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return _ik[U(static_cast<int>(goal))].positionWeight;
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion rotation) {
    _ik[U(static_cast<int>(goal))].rotation = rotation.Normalized();
}
Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const {
    return _ik[U(static_cast<int>(goal))].rotation;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    _ik[U(static_cast<int>(goal))].rotationWeight = Mathf::Clamp01(weight);
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return _ik[U(static_cast<int>(goal))].rotationWeight;
}
void Animator::SetLookAtPosition(Vector3 position) { _lookAtPosition = position; }
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
    _lookAtWeight = Mathf::Clamp01(weight);
    _lookAtBody = Mathf::Clamp01(bodyWeight);
    _lookAtHead = Mathf::Clamp01(headWeight);
    _lookAtEyes = Mathf::Clamp01(eyesWeight);
    _lookAtClamp = Mathf::Clamp01(clampWeight);
}

Node* Animator::GetBoneTransform(HumanBodyBones bone) const {
    AnimationRig* rig = Rig();
    return rig ? rig->Bone(bone) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// State machine

bool Animator::ConditionsHold(int layer, const AnimatorTransition& t) const {
    // All conditions must hold, so a transition without conditions passes. Stepping must not
    // change the parameters, because the layers are tested one after another against the same
    // values.
    const LayerRuntime& L = _layers[U(layer)];
    for (const AnimatorCondition& c : t.conditions) {
        const AnimatorParameter& def = _bound->parameters[U(c.parameter)];
        const ParamValue& v = _params[U(c.parameter)];
        float value = def.type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool flag = v.b;
        // A trigger this layer has already used in the current step counts as unset here, so one
        // trigger cannot fire two transitions in a row. Other layers still see it as set, because
        // the parameter itself is cleared only after all layers have stepped.
        if (def.type == AnimatorParameterType::Trigger && flag &&
            std::find(L.consumed.begin(), L.consumed.end(), c.parameter) != L.consumed.end())
            flag = false;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = flag;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !flag;
                break;
            case AnimatorConditionMode::Greater:
                ok = value > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = value < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = value == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = value != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// `out` needs room for one weight per motion. The cache is keyed by the state's address and must
// be emptied before parameters can differ, which Advance does at its start and end. Once eight
// states are cached, further ones are simply computed each time.
void Animator::Weights(const AnimatorState& state, float* out) const {
    const std::size_t n = state.motions.size();
    // Parameters hold still during a step, so each state's weights are worked out once.
    for (const WeightCache& c : _weightCache) {
        if (c.state == &state) {
            std::copy(c.weights.begin(), c.weights.begin() + static_cast<std::ptrdiff_t>(n), out);
            return;
        }
    }
    const float x = state.blendParameterX >= 0 ? _params[U(state.blendParameterX)].f : 0.0f;
    const float y = state.blendParameterY >= 0 ? _params[U(state.blendParameterY)].f : 0.0f;
    ComputeBlendWeights(state, x, y, out);
    if (_weightCache.size() < 8) {
        WeightCache c;
        c.state = &state;
        std::copy(out, out + n, c.weights.begin());
        _weightCache.push_back(c);
    }
}

// Length in seconds of one round of the state, averaged by blend weight so that mixed clips stay
// in step. Weights 0.25 and 0.75 on clips of 1.0 and 0.6 seconds give 0.25 + 0.45 = 0.7. A state
// without motions counts as one second long, so its time still runs and exit times work.
float Animator::StateLength(const AnimatorState& state) const {
    if (state.motions.empty()) return 1.0f;
    if (state.motions.size() == 1) return state.motions[0].length;
    std::array<float, kMaxBlendMotions> w{};
    Weights(state, w.data());
    float length = 0.0f;
    for (std::size_t i = 0; i < state.motions.size() && i < w.size(); ++i)
        length += w[i] * state.motions[i].length;
    return length > 1e-4f ? length : 1.0f;
}

// Rounds per second: total speed 1.5 over a length of 0.75 gives 2. A negative speed counts as 0,
// so states never play backwards.
float Animator::StateRate(const AnimatorState& state) const {
    return std::fmax(0.0f, speed * state.speed) / StateLength(state);
}

// Finds a transition that can start without any time passing. Those from any state are tried
// before the state's own, each list in its stored order, and the first match wins.
const AnimatorTransition* Animator::ReadyTransition(int layer) const {
    const AnimatorLayer& def = _bound->layers[U(layer)];
    const LayerRuntime& L = _layers[U(layer)];
    const AnimatorState& s = def.states[U(L.current.state)];
    // A state that does not loop stays past its exit time, so a plain comparison is enough. For a
    // looping state it would hold in every round after the first, at any point of the loop;
    // StepLayer looks for the moment of crossing instead.
    const auto exitReached = [&](const AnimatorTransition& t) {
        return !t.hasExitTime || (!s.loop && L.current.time >= t.exitTime);
    };
    for (const AnimatorTransition& t : def.anyStateTransitions) {
        if (t.destination == L.current.state && !t.canTransitionToSelf) continue;
        if (exitReached(t) && ConditionsHold(layer, t)) return &t;
    }
    for (const AnimatorTransition& t : s.transitions)
        if (exitReached(t) && ConditionsHold(layer, t)) return &t;
    return nullptr;
}

// Moves one playing state forward and queues the events it passes. `deltaNormalized` is in state
// lengths, `atSeconds` is the time within the frame at which this piece starts, and `rate`
// converts between the two. The range is half open so that an event on the border of two steps is
// raised once; `inclusiveEnd` adds the border when the state is being left and no later step will
// cover it.
void Animator::AdvanceState(int layer, Playing& playing, float deltaNormalized, float atSeconds, float rate,
                            bool inclusiveEnd) {
    const AnimatorState& s = _bound->layers[U(layer)].states[U(playing.state)];
    const float t0 = playing.time;
    const float t1 = t0 + std::fmax(0.0f, deltaNormalized);
    // Invariant: every event before `time` has been raised, none at or after it.
    const auto passes = [&](float et) { return et >= t0 && (et < t1 || (inclusiveEnd && et <= t1)); };
    const auto push = [&](float et, const std::string& fn) {
        const float at = rate > 0.0f ? atSeconds + (et - t0) / rate : atSeconds;
        // The queue keeps a pointer to the name inside the controller, so the controller has to
        // live until RaiseEvents has run. The running number settles the order of events with
        // equal times.
        _events.push_back({at, _eventOrder++, &fn});
    };
    for (const AnimationEventDef& e : s.events) {
        if (!s.loop) {
            if (passes(e.time)) push(e.time, e.function);
            continue;
        }
        // k is the first round in which the event is not yet past. From 0.9 to 1.1 with an event
        // at 0.05, ceil(0.85) gives 1, so it lies at 1.05; at rate 2 that is 0.075 seconds into
        // the step. Rounding can still put it just before t0, in which case the loop goes on to
        // the next round.
        float k = std::fmax(0.0f, std::ceil(t0 - e.time));
        for (int guard = 0; guard < 64; ++guard, k += 1.0f) {
            const float et = e.time + k;
            if (!passes(et)) {
                if (et >= t0) break;
                continue;
            }
            push(et, e.function);
        }
    }
    playing.time = t1;
}

void Animator::StartTransition(int layer, const AnimatorTransition& t, float atSeconds) {
    LayerRuntime& L = _layers[U(layer)];
    // Triggers are only noted here and not cleared, so that layers stepped later can react to the
    // same one. Advance clears them afterwards.
    for (const AnimatorCondition& c : t.conditions)
        if (_bound->parameters[U(c.parameter)].type == AnimatorParameterType::Trigger)
            L.consumed.push_back(c.parameter);
    if (L.inTransition) {
        // A crossfade started by code over a running one: the nearer state becomes the source.
        if (L.elapsed >= L.duration * 0.5f) L.current = L.next;
        L.inTransition = false;
    }
    L.next = {t.destination, t.offset};
    L.elapsed = 0.0f;
    L.duration = t.duration;
    L.inTransition = true;
    if (t.duration <= 0.0f) {
        // Nothing will advance the source again, so a step of zero length with an inclusive end
        // raises an event lying exactly at its current time.
        AdvanceState(layer, L.current, 0.0f, atSeconds, 0.0f, true);
        L.current = L.next;
        L.inTransition = false;
    }
}

// Spends the frame's time piece by piece: start a ready transition, play up to an exit time, or
// run a crossfade, then go round again with what remains. One long frame can thus pass through
// several states. `at` tells how far into the frame the layer is and gives events their time. The
// limit of eight rounds ends cycles of instant transitions; time still left then is dropped.
void Animator::StepLayer(int layer, float deltaTime) {
    LayerRuntime& L = _layers[U(layer)];
    const AnimatorLayer& def = _bound->layers[U(layer)];
    float remaining = std::fmax(0.0f, deltaTime);
    float at = 0.0f;
    for (int guard = 0; guard < 8; ++guard) {
        if (!L.inTransition) {
            // Checked before looking at the time left, so a trigger or bool can start a transition
            // even when the delta time is 0. No transition is looked for during a crossfade, so a
            // trigger set meanwhile waits until the fade is over.
            if (const AnimatorTransition* t = ReadyTransition(layer)) {
                StartTransition(layer, *t, at);
                continue;
            }
            const AnimatorState& s = def.states[U(L.current.state)];
            const float rate = StateRate(s);
            if (rate <= 0.0f || remaining <= 0.0f) break;
            const float step = remaining * rate;
            // The earliest exit time this step passes, among transitions whose conditions hold.
            const AnimatorTransition* best = nullptr;
            float bestAt = 0.0f;
            for (const AnimatorTransition& t : s.transitions) {
                if (!t.hasExitTime || !ConditionsHold(layer, t)) continue;
                float crossing;
                if (!s.loop) {
                    if (L.current.time >= t.exitTime) continue;
                    crossing = t.exitTime;
                } else {
                    // For a loop this is the first crossing strictly after the current time. At
                    // 2.3 with exit time 0.9, floor(1.4) is 1, so the result is 0.9 + 1 + 1 = 2.9.
                    crossing = L.current.time < t.exitTime
                                   ? t.exitTime
                                   : t.exitTime + std::floor(L.current.time - t.exitTime) + 1.0f;
                }
                if (crossing <= L.current.time + step && (!best || crossing < bestAt)) {
                    best = &t;
                    bestAt = crossing;
                }
            }
            if (!best) {
                AdvanceState(layer, L.current, step, at, rate, false);
                break;
            }
            // Plays exactly up to the exit time and leaves the rest to the transition. At time 0.8
            // with exit 0.9, rate 2 and 0.1 seconds to go, d is 0.1, which takes 0.05 seconds; the
            // other 0.05 already belongs to the crossfade.
            const float d = bestAt - L.current.time;
            AdvanceState(layer, L.current, d, at, rate, false);
            remaining = std::fmax(0.0f, remaining - d / rate);
            at += d / rate;
            StartTransition(layer, *best, at);
            continue;
        }
        // Crossfade: both states play on; the source raises its events until it is left.
        const float adv = std::fmin(remaining, std::fmax(0.0f, L.duration - L.elapsed));
        // The two states keep their own rates, so clips of different lengths are not synchronised
        // while they fade.
        const float rateFrom = StateRate(def.states[U(L.current.state)]);
        const float rateTo = StateRate(def.states[U(L.next.state)]);
        AdvanceState(layer, L.current, adv * rateFrom, at, rateFrom, false);
        AdvanceState(layer, L.next, adv * rateTo, at, rateTo, false);
        L.elapsed += adv;
        remaining -= adv;
        at += adv;
        // The small tolerance keeps rounding in the summed time from holding a finished fade open
        // for another frame.
        if (L.elapsed + 1e-6f < L.duration) break;
        // The source is left here, so an event exactly at its end is raised now. The destination
        // keeps the time it gained during the fade, and the loop goes on with whatever remains of
        // the frame.
        AdvanceState(layer, L.current, 0.0f, at, rateFrom, true);
        L.current = L.next;
        L.inTransition = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Pose, root motion, events, IK

void Animator::BuildPose() {
    // Builds the pose from the bottom layer up: layer 0 sets the whole body, and each later layer
    // is blended over it where its mask allows. The rig is written once at the end. Without a
    // skeleton nothing is sampled, while states, root motion and events carry on.
    AnimationRig* rig = Rig();
    if (!rig || !rig->HasSkeleton()) return;
    BindRig();
    HumanPose scratch;
    std::array<float, kMaxBlendMotions> w{};
    for (int li = 0; li < LayerCount(); ++li) {
        const AnimatorLayer& def = _bound->layers[U(li)];
        const LayerRuntime& L = _layers[U(li)];
        PoseAccumulator acc;
        float empty = 0.0f;  // share of states without motions: lower layers show through
        const float nextWeight =
            L.inTransition && L.duration > 0.0f ? Mathf::Clamp01(L.elapsed / L.duration) : 0.0f;
        const Playing* plays[2] = {&L.current, L.inTransition ? &L.next : nullptr};
        const float stateWeights[2] = {1.0f - nextWeight, nextWeight};
        for (int k = 0; k < 2; ++k) {
            if (!plays[k] || stateWeights[k] <= 0.0f) continue;
            const AnimatorState& s = def.states[U(plays[k]->state)];
            if (s.motions.empty()) {
                empty += stateWeights[k];
                continue;
            }
            // A looping state uses only the fraction of its time, so 2.25 samples at 0.25; one
            // that does not loop holds its last frame.
            const float t =
                s.loop ? plays[k]->time - std::floor(plays[k]->time) : Mathf::Clamp01(plays[k]->time);
            Weights(s, w.data());
            const std::vector<int>& ids = _clipIds[U(li)][U(plays[k]->state)];
            for (std::size_t m = 0; m < s.motions.size() && m < w.size(); ++m) {
                // Motions with a sliver of weight are left out; the others share their part.
                const float weight = w[m] * stateWeights[k];
                if (weight < 0.02f) continue;
                // The scratch pose is reused, so it is reset before each sample. A motion whose
                // clip is missing therefore adds the rest pose at its weight.
                scratch = HumanPose::Rest();
                if (ids[m] >= 0) {
                    const AnimatorMotion& motion = s.motions[m];
                    rig->SampleClip(ids[m], {t, motion.length, motion.velocity, motion.angularSpeed},
                                    scratch);
                }
                acc.Add(scratch, weight);
            }
        }
        if (li == 0) {
            // Nothing lies below the base layer, so its empty share leans toward the rest pose.
            // When all playing states are empty, the rest share is 1 and the body goes fully to
            // rest.
            if (acc.total > 0.0f || empty > 0.0f) acc.Resolve(_pose, acc.total > 0.0f ? empty : 1.0f);
            continue;
        }
        if (acc.total <= 0.0f) continue;
        HumanPose layerPose;
        acc.Resolve(layerPose, 0.0f);
        // In upper layers an empty state weakens the whole layer instead of pulling toward rest.
        // Layer weight 0.8 with an empty share of 0.25 gives 0.6, so fading to an empty state
        // uncovers the layers below.
        const float f = Mathf::Clamp01(L.weight * (1.0f - empty));
        for (int b = 0; b < kHumanBoneCount; ++b)
            if (def.mask & (1u << b))
                _pose.rotations[U(b)] = PoseMath::NLerp(_pose.rotations[U(b)], layerPose.rotations[U(b)], f);
        // Bit b of the mask stands for bone b, and bit 0 also decides whether the layer may shift
        // the hips.
        if (def.mask & 1u) _pose.hipsOffset = Vector3::Lerp(_pose.hipsOffset, layerPose.hipsOffset, f);
    }
    rig->WritePose(_pose);
}

// Derives the movement from the base layer alone, with the same fade and blend weights as the
// pose. Equal weights on speeds 1.4 and 4.0 give 2.7. Empty states add nothing, so the character
// slows down as it fades into one.
void Animator::ApplyRootMotion(float deltaTime) {
    Vector3 local{};
    float turn = 0.0f;
    if (LayerCount() > 0) {
        const AnimatorLayer& def = _bound->layers[0];
        const LayerRuntime& L = _layers[0];
        const float nextWeight =
            L.inTransition && L.duration > 0.0f ? Mathf::Clamp01(L.elapsed / L.duration) : 0.0f;
        const Playing* plays[2] = {&L.current, L.inTransition ? &L.next : nullptr};
        const float stateWeights[2] = {1.0f - nextWeight, nextWeight};
        std::array<float, kMaxBlendMotions> w{};
        for (int k = 0; k < 2; ++k) {
            if (!plays[k] || stateWeights[k] <= 0.0f) continue;
            const AnimatorState& s = def.states[U(plays[k]->state)];
            if (s.motions.empty()) continue;
            Weights(s, w.data());
            const float rate = std::fmax(0.0f, speed * s.speed) * stateWeights[k];
            for (std::size_t m = 0; m < s.motions.size() && m < w.size(); ++m) {
                local += s.motions[m].velocity * (w[m] * rate);
                turn += s.motions[m].angularSpeed * (w[m] * rate);
            }
        }
    }
    Node& node = GetNode();
    // The clip velocity is local to the character and is turned into world space with the rotation
    // held before this frame's turn. Velocity, turn rate and displacement are stored even when
    // root motion is not applied, so they stay up to date either way.
    _velocity = node.Rotation() * local;
    _angularSpeed = turn;
    _deltaPosition = _velocity * deltaTime;
    if (!applyRootMotion || deltaTime <= 0.0f) return;
    if (turn != 0.0f)
        node.SetRotation(Quaternion::AngleAxis(turn * deltaTime, Vector3::Up()) * node.Rotation());
    if (_deltaPosition.SqrMagnitude() <= 0.0f) return;
    // An enabled character controller gets the displacement through its own Move, because setting
    // the node's position directly would go around it.
    CharacterController* mover = node.GetComponent<CharacterController>();
    if (mover && mover->IsActiveAndEnabled())
        mover->Move(_deltaPosition);
    else
        node.SetPosition(node.Position() + _deltaPosition);
}

void Animator::RaiseEvents() {
    if (_events.empty()) return;
    std::stable_sort(_events.begin(), _events.end(), [](const PendingEvent& a, const PendingEvent& b) {
        return a.at < b.at || (a.at == b.at && a.order < b.order);
    });
    // Collected before the first handler runs, since a handler may add or remove components and so
    // disturb a walk over the live list. Each reference is resolved again at every event, which
    // skips components that are gone by then.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : GetNode().Components()) receivers.emplace_back(c.get());
    // Handlers may change parameters or remove things; the list is fixed for this frame.
    const std::vector<PendingEvent> events = std::move(_events);
    _events.clear();
    for (const PendingEvent& e : events) {
        for (const Ref<Component>& ref : receivers) {
            Component* c = ref.Get();
            if (c && c->HasMethod(*e.function)) c->SendMessage(*e.function);
        }
    }
}

// Gives components their chance to set goals, once for each layer that asks for an IK pass and in
// layer order. It has to come right before SolveIK so that the goals are used in the same frame.
void Animator::RunIKPass() {
    World* world = GetNode().GetWorld();
    if (!world) return;
    std::vector<Ref<Component>> receivers;
    for (int li = 0; li < LayerCount(); ++li) {
        if (!_bound->layers[U(li)].ikPass) continue;
        // The receivers are gathered only when the first such layer is found, then reused for the
        // others.
        if (receivers.empty())
            for (const auto& c : GetNode().Components()) receivers.emplace_back(c.get());
        for (const Ref<Component>& ref : receivers)
            if (Component* c = ref.Get()) world->CallAnimatorIK(*c, li);
    }
}

void Animator::SolveIK() {
    AnimationRig* rig = Rig();
    if (!rig || !rig->HasSkeleton()) return;
    // With all weights at 0 the pose BuildPose has written already stands, so the solve and the
    // second write are skipped.
    bool any = _lookAtWeight > 0.0f;
    for (const IKGoalState& g : _ik) any = any || g.positionWeight > 0.0f || g.rotationWeight > 0.0f;
    if (!any) return;

    // Goals are in world space and the pose is relative to the rig's pose root. The matrix is read
    // after root motion has moved the node, so a hand or foot goal stays where it is in the world.
    Node* root = rig->PoseRoot();
    const Matrix4x4 toPose = root ? root->WorldToLocalMatrix() : Matrix4x4::Identity();
    const Quaternion toPoseRotation = root ? root->Rotation().Inverse() : Quaternion::Identity();
    const HumanSkeleton& skeleton = rig->Skeleton();
    // Works on a copy, so _pose keeps the purely animated result and corrections do not build up
    // from frame to frame.
    HumanPose pose = _pose;
    HumanPoseSpace space;
    ComputePoseSpace(skeleton, pose, space);

    if (_lookAtWeight > 0.0f) {
        static constexpr HumanBodyBones chain[] = {HumanBodyBones::Spine, HumanBodyBones::Chest,
                                                   HumanBodyBones::Neck, HumanBodyBones::Head};
        // Shares go to spine, chest, neck and head in that order. With look weight 1, body 0.5 and
        // head 0.8 they are 0.2, 0.3, 0.32 and 0.8.
        const float shares[] = {_lookAtWeight * _lookAtBody * 0.4f, _lookAtWeight * _lookAtBody * 0.6f,
                                _lookAtWeight * _lookAtHead * 0.4f, _lookAtWeight * _lookAtHead};
        // The clamp weight sets the largest angle: 0 allows 180 degrees, 0.5 allows 90 and 1
        // allows none. Looking comes before the limbs because turning the spine and chest carries
        // the arms along, which would pull solved hands off their goals.
        LookAtChain(skeleton, pose, space, chain, shares, 4, HumanBodyBones::Head,
                    toPose.MultiplyPoint3x4(_lookAtPosition), (1.0f - _lookAtClamp) * 180.0f);
    }

    struct Limb {
        AvatarIKGoal goal;
        HumanBodyBones upper;
        HumanBodyBones end;
        Vector3 pole;
    };
    // The pole hints at the direction in which the middle joint bends. Both legs share one, while
    // the arms mirror theirs in x.
    static constexpr Limb limbs[] = {
        {AvatarIKGoal::LeftFoot, HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftFoot, {0.0f, 0.0f, 1.0f}},
        {AvatarIKGoal::RightFoot,
         HumanBodyBones::RightUpperLeg,
         HumanBodyBones::RightFoot,
         {0.0f, 0.0f, 1.0f}},
        {AvatarIKGoal::LeftHand,
         HumanBodyBones::LeftUpperArm,
         HumanBodyBones::LeftHand,
         {-0.4f, -0.6f, -0.7f}},
        {AvatarIKGoal::RightHand,
         HumanBodyBones::RightUpperArm,
         HumanBodyBones::RightHand,
         {0.4f, -0.6f, -0.7f}},
    };
    for (const Limb& limb : limbs) {
        const IKGoalState& g = _ik[U(static_cast<int>(limb.goal))];
        if (g.positionWeight > 0.0f)
            SolveTwoBone(skeleton, pose, space, limb.upper, toPose.MultiplyPoint3x4(g.position), limb.pole,
                         g.positionWeight);
        // Done after the position, since bending the limb also turns its end bone. The blend
        // starts from the rotation found in pose space at that point, and the goal is brought into
        // the same space first.
        if (g.rotationWeight > 0.0f) {
            const auto e = U(static_cast<int>(limb.end));
            const Quaternion goal = (toPoseRotation * g.rotation).Normalized();
            SetPoseSpaceRotation(skeleton, pose, space, limb.end,
                                 Quaternion::Slerp(space.rotations[e], goal, g.rotationWeight));
        }
    }
    // The rig receives the corrected pose together with the animated one it was made from.
    rig->WritePose(pose, &_pose);
}

// Runs one frame of the animator; the order of the calls matters. Without a controller it does
// nothing and the bones stay as they are.
void Animator::Advance(float deltaTime) {
    if (!Bind()) {
        return;
    }
    _events.clear();
    _eventOrder = 0;
    _weightCache.clear();
    for (int li = 0; li < LayerCount(); ++li) StepLayer(li, deltaTime);
    // A trigger is used up once every layer has had its step.
    for (LayerRuntime& L : _layers) {
        // Clearing waits until here so that several layers can answer one trigger. A trigger that
        // no transition has used stays set for later frames.
        for (int p : L.consumed) _params[U(p)].b = false;
        L.consumed.clear();
    }
    // IK starts from the pose built here and needs the node in its final place, so it comes last.
    // Events go out before the IK pass, which lets their handlers still influence this frame's
    // goals.
    BuildPose();
    ApplyRootMotion(deltaTime);
    RaiseEvents();
    RunIKPass();
    SolveIK();
    _weightCache.clear();
}

}  // namespace Engine
