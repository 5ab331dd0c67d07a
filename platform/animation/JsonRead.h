#pragma once

// Engine-internal: checked reads of the animation content files (controllers, the rig). A wrong
// value throws ContentError with where it was; the file's loader turns that into its one error line.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/core/Vector.h"

namespace Engine::AnimationJson {

using Json = nlohmann::json;

struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const std::string& where, const std::string& what) {
    throw ContentError(where + ": " + what);
}

inline float NumberOr(const Json& j, const char* key, float fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) Fail(where, std::string("'") + key + "' must be a number");
    return j[key].get<float>();
}

inline Vector3 Vector3Or(const Json& j, const char* key, Vector3 fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    const Json& v = j[key];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        Fail(where, std::string("'") + key + "' must be [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

/// The array under `key`, or an empty one when the key is absent.
inline const Json& ArrayOf(const Json& j, const char* key, const std::string& where) {
    static const Json empty = Json::array();
    if (!j.contains(key)) return empty;
    if (!j[key].is_array()) Fail(where, std::string("'") + key + "' must be a list");
    return j[key];
}

}  // namespace Engine::AnimationJson
