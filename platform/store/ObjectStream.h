#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

/// A value of a primitive member: boolean, 32-bit integer, 32-bit float or 64-bit float.
using StreamValue = std::variant<bool, std::int32_t, float, double>;

/// One member of a streamed object, in field order.
struct StreamMember {
    std::string name;   ///< the field's name as the class declares it ("_isAutoShoot")
    StreamValue value;  ///< its value; the alternative held decides the type written
};

/// A flat record as the binary object stream carries it: the root object of one class whose
/// members are all primitives. Enough for settings records; object graphs are not supported.
struct StreamObject {
    std::string libraryName;  ///< display name of the code module that defines the class
    std::string typeName;     ///< full class name with its namespace ("Harnvik.PlayerPreferences")
    std::vector<StreamMember> members;

    /// The member of that name, or nullptr.
    const StreamMember* Find(std::string_view name) const;
};

/// The binary object-graph stream (header, library record, class record with member names and
/// types, member values, end record), written and read for one flat root object. Integers are
/// little-endian; strings are UTF-8 behind a 7-bit variable-length byte count. Pure functions on
/// memory; the caller does the file I/O.
class ObjectStream {
public:
    /// The stream's bytes, or nullopt when a name is not valid UTF-8 (nothing then may be stored).
    static std::optional<std::vector<std::uint8_t>> Write(const StreamObject& object);

    /// What Read found: the object, or the reason it refused the bytes.
    struct ReadResult {
        std::optional<StreamObject> object;
        std::string error;  ///< "truncated at byte 12", "unknown record type 0x07 at byte 40", ...
    };
    /// Reads a stream as Write produces it (any library name, any flat primitive class). Refuses
    /// truncated or trailing bytes, records of other kinds, member types it does not know and
    /// ids that do not match; never reads outside `bytes` and never throws.
    static ReadResult Read(std::span<const std::uint8_t> bytes);
};

}  // namespace Engine
