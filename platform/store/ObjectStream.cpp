/*
 * Turns one flat object into bytes and back, with a writer and a reader that walk the same fixed
 * sequence of records. Writing appends to a growing buffer and gives up at the first string it
 * cannot encode. Reading pulls fields through a cursor whose first error is kept, so the parser
 * can run on through several fields and test for failure afterwards. The two sides share the
 * constants below, and a change to the order or width of a field on one side needs the same change
 * on the other.
 */
#include "platform/store/ObjectStream.h"

#include <bit>
#include <cstdio>
#include <type_traits>

#include "platform/store/Utf8.h"

namespace Engine {
namespace {

// Record kinds and primitive type codes of the stream. They are part of the file format: files
// already on devices depend on them.
constexpr std::uint8_t kStreamHeader = 0x00;
constexpr std::uint8_t kClassWithMembersAndTypes = 0x05;
constexpr std::uint8_t kMessageEnd = 0x0B;
constexpr std::uint8_t kBinaryLibrary = 0x0C;
constexpr std::uint8_t kMemberKindPrimitive = 0x00;

constexpr std::uint8_t kBoolean = 0x01;
constexpr std::uint8_t kDouble = 0x06;
constexpr std::uint8_t kInt32 = 0x08;
// Has the same value as kMessageEnd. Only the position in the stream tells a type code from a
// record kind.
constexpr std::uint8_t kSingle = 0x0B;

// Used twice: the header names the root object by this id, and the class record must carry the
// same id.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kLibraryId = 2;

// Depends on the order of alternatives in StreamValue: bool, int32, float, double. Reordering them
// there without changing this switch would write type codes that do not match the values.
std::uint8_t TypeCode(const StreamValue& value) {
    switch (value.index()) {
        case 0:
            return kBoolean;
        case 1:
            return kInt32;
        case 2:
            return kSingle;
        default:
            return kDouble;
    }
}

class Out {
public:
    void U8(std::uint8_t v) { bytes.push_back(v); }
    template <typename U>
    void Le(U v) {
        // Signed values go through I32, which converts them first: -1 becomes FF FF FF FF and 2
        // becomes 02 00 00 00.
        static_assert(std::is_unsigned_v<U>);
        for (std::size_t i = 0; i < sizeof(U); ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { Le(static_cast<std::uint32_t>(v)); }
    bool String(std::string_view text) {
        // The size limit keeps the length within 31 bits, which is the most that five groups of
        // seven bits may carry in In::String.
        if (!StoreDetail::IsValidUtf8(text) || text.size() > 0x7FFFFFFFu) return false;
        auto n = static_cast<std::uint32_t>(text.size());
        // Writes seven bits per byte, lowest group first, with the high bit set while more follow.
        // A length of 300 gives AC 02. The body runs at least once, so an empty string still
        // writes a single 0 byte.
        do {
            const auto low = static_cast<std::uint8_t>(n & 0x7F);
            n >>= 7;
            U8(n != 0 ? static_cast<std::uint8_t>(low | 0x80) : low);
        } while (n != 0);
        bytes.insert(bytes.end(), text.begin(), text.end());
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

/// Bounded reader: the first failure sticks and every later read fails too.
class In {
public:
    explicit In(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }
    std::size_t Offset() const { return _offset; }
    std::size_t Remaining() const { return _bytes.size() - _offset; }

    void Fail(const std::string& reason, std::size_t at) {
        // Only the first reason is stored. Later failures are mostly consequences of it and would
        // hide the real position.
        if (_error.empty()) _error = reason + " at byte " + std::to_string(at);
    }
    // Returns 0 after a failure, which is also a legal byte, so callers check Ok() before they
    // judge the value.
    std::uint8_t U8() {
        if (!Ok()) return 0;
        if (Remaining() < 1) {
            Fail("truncated", _offset);
            return 0;
        }
        return _bytes[_offset++];
    }
    template <typename U>
    U Le() {
        if (!Ok()) return 0;
        if (Remaining() < sizeof(U)) {
            Fail("truncated", _offset);
            return 0;
        }
        U v = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i)
            v |= static_cast<U>(static_cast<U>(_bytes[_offset + i]) << (8 * i));
        _offset += sizeof(U);
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(Le<std::uint32_t>()); }
    /// Reads an int32 and fails unless it equals `expected`.
    void Expect(std::int32_t expected, const char* what) {
        const std::size_t at = _offset;
        const std::int32_t v = I32();
        // Without the Ok() test, the 0 that a failed read returns would be judged as if it came
        // from the stream.
        if (Ok() && v != expected) Fail(std::string("unexpected ") + what + " " + std::to_string(v), at);
    }
    std::string String() {
        const std::size_t at = _offset;
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t b = U8();
            if (!Ok()) return {};
            // The fifth byte may add only three bits and must end the length, since 28 + 3 = 31.
            // This also bounds the loop to five bytes.
            if (shift == 28 && (b & 0xF8) != 0) {
                Fail("bad string length", at);
                return {};
            }
            length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) break;
        }
        // Checked before the string is built, so a false length can neither read past the span nor
        // cause a huge allocation.
        if (length > Remaining()) {
            Fail("truncated string", at);
            return {};
        }
        std::string text(reinterpret_cast<const char*>(_bytes.data() + _offset), length);
        if (!StoreDetail::IsValidUtf8(text)) {
            Fail("string is not UTF-8", at);
            return {};
        }
        _offset += length;
        return text;
    }

private:
    // A view, not a copy: the caller's bytes must outlive the reader.
    std::span<const std::uint8_t> _bytes;
    // Never passes the end of _bytes, because each read checks Remaining() before advancing. The
    // subtraction in Remaining() relies on that.
    std::size_t _offset = 0;
    std::string _error;
};

// The type of each returned expression selects the alternative of StreamValue. The default case
// serves kDouble, and also codes seen after a failure, where Le yields 0.
StreamValue ReadValue(In& in, std::uint8_t type) {
    switch (type) {
        case kBoolean: {
            const std::size_t at = in.Offset();
            const std::uint8_t b = in.U8();
            if (in.Ok() && b > 1) in.Fail("boolean that is neither 0 nor 1", at);
            return b == 1;
        }
        case kInt32:
            return in.I32();
        case kSingle:
            return std::bit_cast<float>(in.Le<std::uint32_t>());
        default:
            return std::bit_cast<double>(in.Le<std::uint64_t>());
    }
}

}  // namespace

// Linear search; with duplicate names the first member wins. The pointer refers into `members` and
// is invalidated when that vector reallocates.
const StreamMember* StreamObject::Find(std::string_view name) const {
    for (const auto& m : members)
        if (m.name == name) return &m;
    return nullptr;
}

std::optional<std::vector<std::uint8_t>> ObjectStream::Write(const StreamObject& object) {
    Out out;
    out.U8(kStreamHeader);
    out.I32(kRootId);
    out.I32(kHeaderId);
    out.I32(1);  // major version
    out.I32(0);  // minor version

    out.U8(kBinaryLibrary);
    out.I32(kLibraryId);
    if (!out.String(object.libraryName)) return std::nullopt;

    out.U8(kClassWithMembersAndTypes);
    out.I32(kRootId);
    if (!out.String(object.typeName)) return std::nullopt;
    out.I32(static_cast<std::int32_t>(object.members.size()));
    for (const auto& m : object.members)
        if (!out.String(m.name)) return std::nullopt;
    // Member data is laid out in columns, not member by member. For a true bool and an int32 of 5,
    // the bytes from here are 00 00, then 01 08, then the library id, then 01 and 05 00 00 00.
    for (std::size_t i = 0; i < object.members.size(); ++i) out.U8(kMemberKindPrimitive);
    for (const auto& m : object.members) out.U8(TypeCode(m.value));
    out.I32(kLibraryId);

    for (const auto& m : object.members) {
        std::visit(
            [&out](auto v) {
                using V = decltype(v);
                // The final branch takes double. A new alternative needs its own branch here, a
                // case in TypeCode and support in Read.
                if constexpr (std::is_same_v<V, bool>)
                    out.U8(v ? 1 : 0);
                else if constexpr (std::is_same_v<V, std::int32_t>)
                    out.I32(v);
                else if constexpr (std::is_same_v<V, float>)
                    out.Le(std::bit_cast<std::uint32_t>(v));
                else
                    out.Le(std::bit_cast<std::uint64_t>(v));
            },
            m.value);
    }
    out.U8(kMessageEnd);
    // `bytes` is a member of a local, so without the move it would be copied into the optional.
    return std::move(out.bytes);
}

ObjectStream::ReadResult ObjectStream::Read(std::span<const std::uint8_t> bytes) {
    In in(bytes);
    ReadResult result;
    auto fail = [&](const std::string& reason, std::size_t at) {
        in.Fail(reason, at);
        result.error = in.Error();
        return result;
    };
    // Takes the offset before reading, so the message points at the record byte itself and not at
    // the one after it.
    auto record = [&](std::uint8_t expected, const char* what) {
        const std::size_t at = in.Offset();
        const std::uint8_t kind = in.U8();
        if (in.Ok() && kind != expected) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", kind);
            in.Fail(std::string("record ") + hex + " where " + what + " belongs", at);
        }
    };

    record(kStreamHeader, "the stream header");
    in.Expect(kRootId, "root object id");
    in.Expect(kHeaderId, "header id");
    in.Expect(1, "major version");
    in.Expect(0, "minor version");

    record(kBinaryLibrary, "the library record");
    // Any id is accepted here, and the class record must then repeat it.
    const std::int32_t libraryId = in.I32();
    StreamObject object;
    object.libraryName = in.String();

    record(kClassWithMembersAndTypes, "the class record");
    in.Expect(kRootId, "object id");
    object.typeName = in.String();
    const std::size_t countAt = in.Offset();
    const std::int32_t count = in.I32();
    // Every member costs at least three bytes (empty name, kind, type): a larger count is garbage.
    if (in.Ok() && (count < 0 || static_cast<std::size_t>(count) * 3 > in.Remaining()))
        return fail("impossible member count " + std::to_string(count), countAt);
    if (!in.Ok()) {
        result.error = in.Error();
        return result;
    }

    // The count comes from the stream, so the check above has to precede this allocation.
    object.members.resize(static_cast<std::size_t>(count));
    for (auto& m : object.members) m.name = in.String();
    for (int i = 0; i < count; ++i) {
        const std::size_t at = in.Offset();
        if (in.U8() != kMemberKindPrimitive && in.Ok()) in.Fail("member that is not a primitive", at);
    }
    std::vector<std::uint8_t> types(static_cast<std::size_t>(count));
    for (auto& type : types) {
        const std::size_t at = in.Offset();
        type = in.U8();
        if (in.Ok() && type != kBoolean && type != kInt32 && type != kSingle && type != kDouble)
            in.Fail("unsupported primitive type " + std::to_string(type), at);
    }
    const std::size_t classLibraryAt = in.Offset();
    const std::int32_t classLibrary = in.I32();
    if (in.Ok() && classLibrary != libraryId)
        return fail("class names library " + std::to_string(classLibrary) + ", stream defines " +
                        std::to_string(libraryId),
                    classLibraryAt);

    // Runs even after an earlier failure; the reads then return zeros and the object is discarded
    // below.
    for (std::size_t i = 0; i < types.size(); ++i) object.members[i].value = ReadValue(in, types[i]);
    record(kMessageEnd, "the end record");
    if (in.Ok() && in.Remaining() != 0) return fail("trailing bytes", in.Offset());
    if (!in.Ok()) {
        result.error = in.Error();
        return result;
    }
    // Set only once every check has passed, so a caller never sees a partly read object.
    result.object = std::move(object);
    return result;
}

}  // namespace Engine
