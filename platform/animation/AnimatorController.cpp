/*
 * Turns controller JSON into an AnimatorController whose names are already resolved to indices, so
 * playback needs no string lookups for blend parameters, conditions or transitions. A load goes
 * from the registered loader through LoadFile to Parse, which runs a Parser over the JSON tree.
 * The Parser fills one controller in a fixed order: parameters, then the states of every layer,
 * then the transitions, because later stages look up what earlier ones stored. The first content
 * error ends the whole parse, and the caller gets nullptr and one line of text instead of a
 * half-filled controller.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/animation/BlendTree.h"
#include "platform/animation/JsonRead.h"
#include "platform/core/Log.h"

namespace Engine {
namespace {

using namespace AnimationJson;

// Only a missing key gives the fallback. A present value of another type, such as 1 or "true", is
// an error, so a typing slip in the content can't pass as the default.
bool BoolOr(const Json& j, const char* key, bool fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_boolean()) Fail(where, std::string("'") + key + "' must be true or false");
    return j[key].get<bool>();
}

std::string StringOf(const Json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_string()) Fail(where, std::string("needs a string '") + key + "'");
    return j[key].get<std::string>();
}

// The key is tested before it is read because operator[] on a const JSON object has no defined
// result for a missing key. The size test likewise comes before the two element reads, so [1] or
// [1, 2, 3] fails without touching an absent element.
Vector2 Vector2Of(const Json& j, const char* key, const std::string& where) {
    const Json* v = j.contains(key) ? &j[key] : nullptr;
    if (!v || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        Fail(where, std::string("needs '") + key + "' as [x, y]");
    return {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

// Matching is exact and case-sensitive, so "Float" is rejected. The function ends in Fail without
// a return value, so it relies on Fail never returning, as do the two lookups below.
AnimatorParameterType ParameterType(const std::string& name, const std::string& where) {
    if (name == "float") return AnimatorParameterType::Float;
    if (name == "int") return AnimatorParameterType::Int;
    if (name == "bool") return AnimatorParameterType::Bool;
    if (name == "trigger") return AnimatorParameterType::Trigger;
    Fail(where, "unknown parameter type '" + name + "' (float, int, bool or trigger)");
}

AnimatorConditionMode ConditionMode(const std::string& name, const std::string& where) {
    if (name == "If") return AnimatorConditionMode::If;
    if (name == "IfNot") return AnimatorConditionMode::IfNot;
    if (name == "Greater") return AnimatorConditionMode::Greater;
    if (name == "Less") return AnimatorConditionMode::Less;
    if (name == "Equals") return AnimatorConditionMode::Equals;
    if (name == "NotEqual") return AnimatorConditionMode::NotEqual;
    Fail(where, "unknown condition mode '" + name + "' (If, IfNot, Greater, Less, Equals, NotEqual)");
}

BlendTreeType TreeType(const std::string& name, const std::string& where) {
    if (name == "1D") return BlendTreeType::Simple1D;
    if (name == "simpleDirectional2D") return BlendTreeType::SimpleDirectional2D;
    if (name == "freeformDirectional2D") return BlendTreeType::FreeformDirectional2D;
    if (name == "freeformCartesian2D") return BlendTreeType::FreeformCartesian2D;
    Fail(where, "unknown blend tree type '" + name +
                    "' (1D, simpleDirectional2D, freeformDirectional2D, freeformCartesian2D)");
}

// Accepts either a preset name or a list of bone names. An empty list is valid and gives a mask of
// 0, which holds no bone.
BoneMask ParseMask(const Json& j, const std::string& where) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (name == "FullBody") return kFullBodyMask;
        if (name == "UpperBody") return kUpperBodyMask;
        if (name == "LowerBody") return kLowerBodyMask;
        Fail(where, "unknown mask '" + name + "' (FullBody, UpperBody, LowerBody or a list of bones)");
    }
    if (!j.is_array()) Fail(where, "'mask' must be a name or a list of bones");
    BoneMask mask = 0;
    for (const Json& b : j) {
        HumanBodyBones bone{};
        if (!b.is_string() || !HumanBoneFromName(b.get<std::string>(), bone))
            Fail(where, "unknown bone " + b.dump() + " in 'mask'");
        // The enum value of a bone is its bit position: value 3 sets bit 3, which is 8. OR makes a
        // bone listed twice harmless. The shift is done on an unsigned int, so bone values must
        // stay below its width.
        mask |= 1u << static_cast<unsigned>(bone);
    }
    return mask;
}

// Holds the target controller by reference and the source name that starts its error texts. Each
// level appends its own part to that text, so a message can read: file, layer 'Base' state 'Walk'
// transition to 'Run' condition on 'speed'.
class Parser {
public:
    Parser(AnimatorController& controller, std::string source) : _c(controller), _source(std::move(source)) {}

    void Run(const Json& root) {
        if (!root.is_object()) Fail(_source, "the file must hold one JSON object");
        // Parameters must be complete before any layer is read: blend trees and conditions store
        // parameter indices found by name, and a name not yet in the list counts as unknown.
        for (const Json& p : ArrayOf(root, "parameters", _source)) ParseParameter(p);
        const Json& layers = ArrayOf(root, "layers", _source);
        if (layers.empty()) Fail(_source, "needs at least one layer");
        // States first, so transitions can name any state of their layer.
        for (const Json& l : layers) _c.layers.push_back(ParseLayerStates(l));
        // Each layer was appended in file order and none was skipped, so index i means the same
        // layer in the JSON and in the controller.
        for (std::size_t i = 0; i < layers.size(); ++i) ParseLayerTransitions(layers[i], _c.layers[i]);
    }

private:
    void ParseParameter(const Json& p) {
        const std::string where = _source + ": parameter";
        if (!p.is_object()) Fail(where, "must be an object");
        AnimatorParameter param;
        param.name = StringOf(p, "name", where);
        const std::string at = where + " '" + param.name + "'";
        // The parameter is appended only at the end of this function, so the search sees just the
        // earlier ones and a hit means a repeated name.
        if (_c.FindParameter(param.name) >= 0) Fail(at, "is declared twice");
        param.type = ParameterType(StringOf(p, "type", at), at);
        // Without a default the parameter keeps the zero or false of its type. Only the field that
        // matches the type is filled; the other two stay unused.
        if (p.contains("default")) {
            const Json& d = p["default"];
            switch (param.type) {
                case AnimatorParameterType::Float:
                    if (!d.is_number()) Fail(at, "default must be a number");
                    param.defaultFloat = d.get<float>();
                    break;
                case AnimatorParameterType::Int:
                    // Stricter than the float case: 2 is accepted here but 2.0 is not, while a
                    // float parameter takes both.
                    if (!d.is_number_integer()) Fail(at, "default must be an integer");
                    param.defaultInt = d.get<int>();
                    break;
                case AnimatorParameterType::Bool:
                // Triggers share the bool field, so a trigger with a default of true has a
                // starting value of set.
                case AnimatorParameterType::Trigger:
                    if (!d.is_boolean()) Fail(at, "default must be true or false");
                    param.defaultBool = d.get<bool>();
                    break;
            }
        }
        _c.parameters.push_back(std::move(param));
    }

    // Resolves a blend parameter name to its index. The type is checked here, once, so a state
    // never holds a blend index that points to an int, bool or trigger.
    int FloatParameter(const Json& j, const std::string& where) {
        if (!j.is_string()) Fail(where, "blend parameter must be a parameter name");
        const std::string name = j.get<std::string>();
        const int index = _c.FindParameter(name);
        if (index < 0) Fail(where, "unknown parameter '" + name + "'");
        if (_c.parameters[static_cast<std::size_t>(index)].type != AnimatorParameterType::Float)
            Fail(where, "blend parameter '" + name + "' must be a float");
        return index;
    }

    // For a single-clip state the JSON passed in is the state object itself, so "clip", "length"
    // and "velocity" stand beside its "name". For a blend tree it is one entry of "motions", and
    // the tree type decides which placement is required: a threshold for 1D, an [x, y] position
    // for the 2D types, none for a single clip.
    AnimatorMotion ParseMotion(const Json& m, const std::string& where, BlendTreeType type) {
        if (!m.is_object()) Fail(where, "motion must be an object");
        AnimatorMotion motion;
        motion.clip = StringOf(m, "clip", where);
        motion.length = NumberOr(m, "length", 1.0f, where);
        // Zero fails as well as negative lengths, so every stored motion has a positive duration.
        if (!(motion.length > 0.0f)) Fail(where, "motion '" + motion.clip + "' needs a length above 0");
        motion.velocity = Vector3Or(m, "velocity", {}, where);
        motion.angularSpeed = NumberOr(m, "angularSpeed", 0.0f, where);
        if (type == BlendTreeType::Simple1D) {
            if (!m.contains("threshold"))
                Fail(where, "motion '" + motion.clip + "' of a 1D tree needs a 'threshold'");
            motion.threshold = NumberOr(m, "threshold", 0.0f, where);
        } else if (type != BlendTreeType::Single) {
            motion.position = Vector2Of(m, "position", where + " motion '" + motion.clip + "'");
        }
        return motion;
    }

    // Reads everything of a state except its transitions, which ParseLayerTransitions adds once
    // the layer's states are all known. A state with neither "clip" nor "blendTree" is legal and
    // keeps an empty motion list.
    AnimatorState ParseState(const Json& s, const std::string& layerWhere) {
        if (!s.is_object()) Fail(layerWhere, "each state must be an object");
        AnimatorState state;
        state.name = StringOf(s, "name", layerWhere + " state");
        const std::string where = layerWhere + " state '" + state.name + "'";
        state.loop = BoolOr(s, "loop", true, where);
        state.speed = NumberOr(s, "speed", 1.0f, where);
        if (s.contains("clip") && s.contains("blendTree")) Fail(where, "has both 'clip' and 'blendTree'");
        if (s.contains("clip")) {
            state.motions.push_back(ParseMotion(s, where, BlendTreeType::Single));
        } else if (s.contains("blendTree")) {
            const Json& tree = s["blendTree"];
            const std::string treeWhere = where + " blend tree";
            if (!tree.is_object()) Fail(treeWhere, "must be an object");
            state.blendType = TreeType(StringOf(tree, "type", treeWhere), treeWhere);
            // A 1D tree names one parameter under "parameter" and leaves the Y index at -1. The 2D
            // types need exactly two under "parameters", in x, y order, the same order as the
            // motions' positions.
            if (state.blendType == BlendTreeType::Simple1D) {
                if (!tree.contains("parameter")) Fail(treeWhere, "needs a 'parameter'");
                state.blendParameterX = FloatParameter(tree["parameter"], treeWhere);
            } else {
                const Json* params = tree.contains("parameters") ? &tree["parameters"] : nullptr;
                if (!params || !params->is_array() || params->size() != 2)
                    Fail(treeWhere, "needs 'parameters' as [x parameter, y parameter]");
                state.blendParameterX = FloatParameter((*params)[0], treeWhere);
                state.blendParameterY = FloatParameter((*params)[1], treeWhere);
            }
            for (const Json& m : ArrayOf(tree, "motions", treeWhere))
                state.motions.push_back(ParseMotion(m, treeWhere, state.blendType));
            if (state.motions.empty()) Fail(treeWhere, "needs at least one motion");
            // The bound keeps per-state weight storage at a fixed size; Animator caches the blend
            // weights of a state in an array, not in a growing vector.
            if (state.motions.size() > kMaxBlendMotions)
                Fail(treeWhere, "holds more than " + std::to_string(kMaxBlendMotions) + " motions");
            // Puts 1D motions in ascending threshold order whatever order the file uses:
            // thresholds 1, 0, 0.5 become 0, 0.5, 1. Motions with equal thresholds keep their file
            // order. 2D motions are not sorted, as their positions have no single order.
            if (state.blendType == BlendTreeType::Simple1D)
                std::stable_sort(state.motions.begin(), state.motions.end(),
                                 [](const AnimatorMotion& a, const AnimatorMotion& b) {
                                     return a.threshold < b.threshold;
                                 });
        }
        for (const Json& e : ArrayOf(s, "events", where)) {
            const std::string eventWhere = where + " event";
            if (!e.is_object()) Fail(eventWhere, "must be an object");
            AnimationEventDef event;
            event.function = StringOf(e, "function", eventWhere);
            // The fallback of -1 lies outside the accepted range, so an event without a time fails
            // the same test as one with a time of 1.5. Both ends, 0 and 1, are allowed.
            event.time = NumberOr(e, "time", -1.0f, eventWhere + " '" + event.function + "'");
            if (event.time < 0.0f || event.time > 1.0f)
                Fail(eventWhere + " '" + event.function + "'", "needs a 'time' between 0 and 1");
            state.events.push_back(std::move(event));
        }
        // Establishes the order by time that AnimatorState::events promises. Being stable, it
        // keeps events at the same time in file order: A at 0.5, B at 0.2, C at 0.5 become B, A,
        // C.
        std::stable_sort(
            state.events.begin(), state.events.end(),
            [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
        return state;
    }

    AnimatorLayer ParseLayerStates(const Json& l) {
        if (!l.is_object()) Fail(_source, "each layer must be an object");
        AnimatorLayer layer;
        layer.name = StringOf(l, "name", _source + ": layer");
        const std::string where = _source + ": layer '" + layer.name + "'";
        // An out-of-range weight is clamped, not reported: 1.5 becomes 1 and -0.2 becomes 0.
        layer.weight = Mathf::Clamp01(NumberOr(l, "weight", 1.0f, where));
        layer.ikPass = BoolOr(l, "ikPass", false, where);
        if (l.contains("mask")) layer.mask = ParseMask(l["mask"], where);
        for (const Json& s : ArrayOf(l, "states", where)) {
            AnimatorState state = ParseState(s, where);
            // State names need to be unique only within their layer. The test runs before the
            // append, so a state is never compared with itself.
            if (layer.FindState(state.name) >= 0) Fail(where, "state '" + state.name + "' is declared twice");
            layer.states.push_back(std::move(state));
        }
        // Rejecting empty layers also makes the default index of 0 valid when the file names no
        // "defaultState".
        if (layer.states.empty()) Fail(where, "needs at least one state");
        if (l.contains("defaultState")) {
            const std::string name = StringOf(l, "defaultState", where);
            layer.defaultState = layer.FindState(name);
            if (layer.defaultState < 0) Fail(where, "default state '" + name + "' is not one of its states");
        }
        return layer;
    }

    // Builds one transition for both a state's own list and the any-state list. The layer must
    // already hold all its states, because the destination is stored as an index into them and
    // can't lead to another layer.
    AnimatorTransition ParseTransition(const Json& t, const AnimatorLayer& layer, const std::string& where) {
        if (!t.is_object()) Fail(where, "must be an object");
        AnimatorTransition transition;
        const std::string to = StringOf(t, "to", where);
        const std::string at = where + " to '" + to + "'";
        transition.destination = layer.FindState(to);
        if (transition.destination < 0) Fail(at, "names no state of the layer");
        // The presence of the key decides, not its value. An "exitTime" of 0 is therefore a real
        // exit time, while leaving it out stores 1.0 with the flag off.
        transition.hasExitTime = t.contains("exitTime");
        transition.exitTime = NumberOr(t, "exitTime", 1.0f, at);
        if (transition.exitTime < 0.0f) Fail(at, "'exitTime' must be 0 or more");
        transition.duration = NumberOr(t, "duration", 0.1f, at);
        if (transition.duration < 0.0f) Fail(at, "'duration' must be 0 or more");
        transition.offset = NumberOr(t, "offset", 0.0f, at);
        transition.canTransitionToSelf = BoolOr(t, "canTransitionToSelf", false, at);
        for (const Json& c : ArrayOf(t, "conditions", at)) {
            if (!c.is_object()) Fail(at, "each condition must be an object");
            AnimatorCondition condition;
            const std::string name = StringOf(c, "parameter", at + " condition");
            const std::string cat = at + " condition on '" + name + "'";
            condition.parameter = _c.FindParameter(name);
            if (condition.parameter < 0) Fail(cat, "unknown parameter");
            condition.mode = ConditionMode(StringOf(c, "mode", cat), cat);
            condition.threshold = NumberOr(c, "threshold", 0.0f, cat);
            const AnimatorParameterType type =
                _c.parameters[static_cast<std::size_t>(condition.parameter)].type;
            const bool boolean =
                type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            const bool logical =
                condition.mode == AnimatorConditionMode::If || condition.mode == AnimatorConditionMode::IfNot;
            // The mode and the parameter must be of the same kind. If on a float gives logical
            // true and boolean false, and Greater on a bool gives the reverse; both fail. Equals
            // on an int gives false twice and passes.
            if (logical != boolean)
                Fail(cat, logical ? "If/IfNot need a bool or trigger parameter"
                                  : "comparisons need a float or int parameter");
            if (type == AnimatorParameterType::Trigger && condition.mode == AnimatorConditionMode::IfNot)
                Fail(cat, "a trigger can only be tested with If");
            transition.conditions.push_back(condition);
        }
        // A transition with nothing to wait for would count as ready at every step, since an empty
        // list of conditions holds trivially.
        if (!transition.hasExitTime && transition.conditions.empty())
            Fail(at, "needs conditions or an 'exitTime'");
        return transition;
    }

    // Second pass over the same JSON array that ParseLayerStates read. Every entry there became
    // exactly one state, so states[i] and layer.states[i] match; skipping or sorting states in the
    // first pass would attach transitions to the wrong ones.
    void ParseLayerTransitions(const Json& l, AnimatorLayer& layer) {
        const std::string where = _source + ": layer '" + layer.name + "'";
        const Json& states = ArrayOf(l, "states", where);
        for (std::size_t i = 0; i < states.size(); ++i) {
            // The reference stays valid through the loop because adding transitions never changes
            // the size of the layer's state list.
            AnimatorState& state = layer.states[i];
            const std::string stateWhere = where + " state '" + state.name + "' transition";
            for (const Json& t : ArrayOf(states[i], "transitions", stateWhere))
                state.transitions.push_back(ParseTransition(t, layer, stateWhere));
        }
        for (const Json& t : ArrayOf(l, "anyState", where))
            layer.anyStateTransitions.push_back(ParseTransition(t, layer, where + " any-state transition"));
    }

    AnimatorController& _c;
    std::string _source;
};

}  // namespace

// Linear search that returns the first match. The index stays right only while the states keep
// their order, and transitions and defaultState store it.
int AnimatorLayer::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// Also used during parsing on the partly filled list, which is how repeated parameter names are
// found. Later reordering of the parameters would break the indices held by conditions and blend
// trees.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Exceptions carry errors up from any depth of the Parser and end here: content errors pass their
// text on, and JSON library errors get the source name in front. On success `error` is left as it
// was, so callers should test the returned pointer.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view json,
                                                              const std::string& source, std::string& error) {
    auto controller = std::make_shared<AnimatorController>();
    try {
        const Json root = Json::parse(json.begin(), json.end());
        Parser(*controller, source).Run(root);
    } catch (const ContentError& e) {
        error = e.what();
        return nullptr;
    } catch (const Json::exception& e) {
        error = source + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
    // The path is set only on a controller that parsed completely.
    controller->SetPath(source);
    return controller;
}

// Messages show the path as given, relative to the content folder, while the file is opened
// through the resolved one.
std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& path,
                                                                 std::string& error) {
    std::ifstream in(Assets::ContentPath(path), std::ios::binary);
    if (!in) {
        error = path + ": cannot read the file";
        return nullptr;
    }
    std::stringstream text;
    // An empty file inserts nothing and leaves an empty string, which Parse then reports as
    // invalid JSON.
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

void RegisterAnimatorControllerLoader() {
    // The loader has no way to return the error text, so it logs it here and hands back nullptr.
    // LoadFile itself doesn't log, which leaves other callers free to handle the text themselves.
    Assets::RegisterLoader<AnimatorController>([](const std::string& path) -> std::shared_ptr<Asset> {
        std::string error;
        auto controller = AnimatorController::LoadFile(path, error);
        if (!controller) Log::Error("AnimatorController: " + error);
        return controller;
    });
}

}  // namespace Engine
