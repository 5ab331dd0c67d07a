#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

/// A flat file of named settings (numbers, switches and texts) as a JSON object, for options
/// that a player may also edit by hand. Reads never half-apply: a file that cannot be parsed is
/// refused whole. Writes are atomic. Main thread only.
class SettingsFile {
public:
    using Value = std::variant<bool, double, std::string>;

    enum class LoadResult {
        Loaded,  ///< the file's values replaced memory
        NoFile,  ///< nothing at the path: memory is empty
        Failed,  ///< unreadable or not a flat JSON object: memory is empty, the file set aside
    };
    /// Reads `path`. A file that is not a JSON object of numbers, booleans and strings is
    /// reported in one error line starting with `owner`, renamed to "<name>.corrupt-<time>"
    /// beside it and memory starts empty.
    LoadResult Load(const std::string& path, std::string_view owner);
    /// Writes every value to `path` atomically; false with an error line on failure.
    bool Save(const std::string& path) const;

    /// The value under `key`, or nothing when it is missing or of another type.
    std::optional<double> Number(std::string_view key) const;
    std::optional<bool> Switch(std::string_view key) const;
    std::optional<std::string> Text(std::string_view key) const;
    void Set(std::string_view key, Value value);
    bool Has(std::string_view key) const;
    void Clear() { _values.clear(); }

private:
    std::map<std::string, Value, std::less<>> _values;
};

}  // namespace Engine
