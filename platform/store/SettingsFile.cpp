/*
 * Keeps named booleans, numbers and strings in one sorted map and moves them between memory and a
 * JSON object on disk. Load empties the map, fills it through Parse and empties it again if Parse
 * stops partway, so a refused file leaves nothing behind. The typed getters read that map and Set
 * changes it, but nothing reaches the disk until Save turns the whole map into text.
 */
#include "platform/store/SettingsFile.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/FileIO.h"

namespace Engine {
namespace {
using Json = nlohmann::json;

// Parses the whole object or says why it cannot be used.
std::optional<std::string> Parse(const std::vector<std::uint8_t>& bytes,
                                 std::map<std::string, SettingsFile::Value, std::less<>>& out) {
    // With exceptions off, a syntax error comes back as a discarded value, so that is tested
    // before anything else is done with root.
    const Json root = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return "not valid JSON";
    if (!root.is_object()) return "the top level is not an object";
    for (const auto& [key, value] : root.items()) {
        if (value.is_boolean()) {
            out.emplace(key, value.get<bool>());
        } else if (value.is_number()) {
            // Integers are widened as well: 3 in the file is held as 3.0, and integers beyond 2^53
            // can lose digits.
            out.emplace(key, value.get<double>());
        } else if (value.is_string()) {
            out.emplace(key, value.get<std::string>());
        } else {
            // Null, arrays and nested objects end here. Keys visited earlier are already in `out`,
            // so the caller has to clear it.
            return "\"" + key + "\" is not a number, true/false or a text";
        }
    }
    return std::nullopt;
}
}  // namespace

SettingsFile::LoadResult SettingsFile::Load(const std::string& path, std::string_view owner) {
    _values.clear();
    if (!File::Exists(path)) return LoadResult::NoFile;
    const auto bytes = File::ReadAllBytes(path);  // Logs its own line when it cannot read.
    std::optional<std::string> problem = bytes ? Parse(*bytes, _values) : std::string("cannot be read");
    if (!problem) return LoadResult::Loaded;
    _values.clear();
    std::string aside;
    // When the move succeeds, a later Save to the same path cannot overwrite what the player typed
    // into the bad file.
    if (File::SetAside(path, &aside))
        Log::Error(std::string(owner) + ": '" + path + "' is not a valid options file (" + *problem +
                   "); kept as '" + aside + "', using the defaults");
    else
        Log::Error(std::string(owner) + ": '" + path + "' is not a valid options file (" + *problem +
                   "); using the defaults");
    return LoadResult::Failed;
}

bool SettingsFile::Save(const std::string& path) const {
    Json root = Json::object();
    for (const auto& [key, value] : _values) {
        if (const bool* b = std::get_if<bool>(&value)) {
            root[key] = *b;
        } else if (const double* d = std::get_if<double>(&value)) {
            // JSON has no NaN or infinity and the library would write null, which Parse refuses,
            // so one such value would cost the whole file at the next Load.
            root[key] = std::isfinite(*d) ? Json(*d) : Json(0.0);
        } else {
            root[key] = std::get<std::string>(value);
        }
    }
    std::string text;
    // dump throws on a string that is not valid UTF-8. Catching it here returns before the file on
    // disk is touched.
    try {
        text = root.dump(2) + "\n";
    } catch (const Json::exception& error) {
        Log::Error(std::string("SettingsFile: cannot encode '") + path + "': " + error.what());
        return false;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    return File::WriteAllBytesAtomic(path, std::span<const std::uint8_t>(data, text.size()));
}

std::optional<double> SettingsFile::Number(std::string_view key) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    // get_if gives null on a type mismatch, so a key holding true yields nothing here, not 1.0.
    if (const double* d = std::get_if<double>(&it->second)) return *d;
    return std::nullopt;
}

std::optional<bool> SettingsFile::Switch(std::string_view key) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    if (const bool* b = std::get_if<bool>(&it->second)) return *b;
    return std::nullopt;
}

std::optional<std::string> SettingsFile::Text(std::string_view key) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
    return std::nullopt;
}

void SettingsFile::Set(std::string_view key, Value value) {
    _values.insert_or_assign(std::string(key), std::move(value));
}

bool SettingsFile::Has(std::string_view key) const { return _values.find(key) != _values.end(); }

}  // namespace Engine
