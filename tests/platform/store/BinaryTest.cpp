/*
 * Pins the binary record format from both sides. Writer cases compare exact bytes, then one sample
 * record with edge values is written and read back in the same order. That record is also cut at
 * each shorter length, and hand-made malformed inputs check which error the reader reports. Reader
 * and writer both keep a failure state, so a test can run a series of calls and check Ok at the
 * end.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "platform/store/FileIO.h"

namespace {

using Engine::BinaryReader;
using Engine::BinaryWriter;
using Engine::RecordHeader;
using Bytes = std::vector<std::uint8_t>;

// On disk this is the four magic characters followed by the version as a four-byte little-endian
// number: H S E T 2 0 0 0.
constexpr RecordHeader SettingsHeader = RecordHeader::Make("HSET", 2);

// The byte layout is part of the file format: a change here breaks files already on devices.
TEST(BinaryWriterTest, ByteLayout) {
    struct Case {
        const char* name;
        std::function<void(BinaryWriter&)> write;
        Bytes expected;
    };
    // Varints store seven bits per byte, lowest first, with the top bit set while more follow. For
    // 300 the low seven bits are 44 (0x2C), written as 0xAC, and 300 >> 7 leaves 0x02. The largest
    // 32-bit value takes four full bytes for 28 bits and 0x0F for the last four. The float 30 has
    // the bits 0x41F00000, stored lowest byte first.
    const Case cases[] = {
        {"int32 little-endian", [](BinaryWriter& w) { w.WriteI32(0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
        {"int32 -1", [](BinaryWriter& w) { w.WriteI32(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"int16", [](BinaryWriter& w) { w.WriteI16(-2); }, {0xFE, 0xFF}},
        {"uint64", [](BinaryWriter& w) { w.WriteU64(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"float 1", [](BinaryWriter& w) { w.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"float 30", [](BinaryWriter& w) { w.WriteFloat(30.0f); }, {0x00, 0x00, 0xF0, 0x41}},
        {"bools",
         [](BinaryWriter& w) {
             w.WriteBool(true);
             w.WriteBool(false);
         },
         {0x01, 0x00}},
        {"varint 0", [](BinaryWriter& w) { w.WriteVarU32(0); }, {0x00}},
        {"varint 127", [](BinaryWriter& w) { w.WriteVarU32(127); }, {0x7F}},
        {"varint 300", [](BinaryWriter& w) { w.WriteVarU32(300); }, {0xAC, 0x02}},
        {"varint max", [](BinaryWriter& w) { w.WriteVarU32(0xFFFFFFFF); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"string", [](BinaryWriter& w) { w.WriteString("ab"); }, {0x02, 'a', 'b'}},
        {"empty string", [](BinaryWriter& w) { w.WriteString(""); }, {0x00}},
        {"header", [](BinaryWriter& w) { w.WriteHeader(SettingsHeader); }, {'H', 'S', 'E', 'T', 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryWriter writer;
        c.write(writer);
        EXPECT_TRUE(writer.Ok());
        EXPECT_EQ(writer.Bytes(), c.expected);
    }
}

// A settings-like record with every kind of value, edge values included.
Bytes SampleRecord() {
    // The order and the types here must match ReadSampleRecord call for call, so a value added in
    // one place has to be added at the same position in the other.
    BinaryWriter w;
    w.WriteHeader(SettingsHeader);
    w.WriteBool(true);
    w.WriteFloat(30.0f);
    w.WriteFloat(-0.0f);
    w.WriteFloat(std::numeric_limits<float>::denorm_min());
    w.WriteFloat(std::bit_cast<float>(0x7FC01234u));  // NaN with a payload
    w.WriteI32(std::numeric_limits<std::int32_t>::min());
    w.WriteU32(std::numeric_limits<std::uint32_t>::max());
    w.WriteI64(-1234567890123456789ll);
    w.WriteDouble(0.1);
    w.WriteU8(0xAB);
    w.WriteU16(0xBEEF);
    w.WriteString("Harnvik.PlayerPreferences");
    w.WriteString(std::string(200, 'x'));  // two-byte length prefix
    w.WriteString("Größe ✓ 🎯");
    // This is the smallest value that needs five varint bytes, since four bytes carry 28 bits and
    // end at (1 << 28) - 1.
    w.WriteVarU32(1u << 28);
    w.WriteBytes(Bytes{0, 1, 2});
    EXPECT_TRUE(w.Ok());
    return w.Bytes();
}

// Reads SampleRecord back; returns true when every value matched.
bool ReadSampleRecord(BinaryReader& r) {
    // A failed read returns an empty optional, which compares unequal to the expected value. The
    // &= does not short-circuit, so the later reads still run after a mismatch and must cope with
    // a reader that has already failed.
    bool same = r.ReadHeader(SettingsHeader.magic, 2) == 2u;
    same &= r.ReadBool() == true;
    same &= r.ReadFloat() == 30.0f;
    const auto negativeZero = r.ReadFloat();
    // Negative zero compares equal to positive zero, so only the bits show that the sign survived.
    // The first operand keeps an empty optional from being dereferenced.
    same &= negativeZero && std::bit_cast<std::uint32_t>(*negativeZero) == 0x80000000u;
    same &= r.ReadFloat() == std::numeric_limits<float>::denorm_min();
    const auto nan = r.ReadFloat();
    // NaN is unequal even to itself, so the payload has to be compared as bits.
    same &= nan && std::bit_cast<std::uint32_t>(*nan) == 0x7FC01234u;
    same &= r.ReadI32() == std::numeric_limits<std::int32_t>::min();
    same &= r.ReadU32() == std::numeric_limits<std::uint32_t>::max();
    same &= r.ReadI64() == -1234567890123456789ll;
    same &= r.ReadDouble() == 0.1;
    same &= r.ReadU8() == std::uint8_t{0xAB};
    same &= r.ReadU16() == std::uint16_t{0xBEEF};
    same &= r.ReadString() == "Harnvik.PlayerPreferences";
    same &= r.ReadString() == std::string(200, 'x');
    same &= r.ReadString() == "Größe ✓ 🎯";
    same &= r.ReadVarU32() == (1u << 28);
    same &= r.ReadBytes(3) == Bytes{0, 1, 2};
    return same;
}

TEST(BinaryReaderTest, ReadsBackEveryValueExactly) {
    const Bytes bytes = SampleRecord();
    BinaryReader reader(bytes);
    EXPECT_TRUE(ReadSampleRecord(reader));
    // Reaching the end shows that the reads consumed exactly what was written, with no stray bytes
    // between or after the values.
    EXPECT_TRUE(reader.AtEnd()) << reader.Error();
}

// Every prefix of a valid record is a file cut short by a crash or a full disk. Each copy sits
// in its own heap block of exactly that size, so a read past the end would be caught by the
// sanitizers.
TEST(BinaryReaderTest, EveryTruncationFailsCleanly) {
    const Bytes full = SampleRecord();
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(::testing::Message() << "length " << length);
        // For length 0 one byte is allocated, but the span below still has length 0, so the reader
        // sees an empty input.
        const auto copy = std::make_unique<std::uint8_t[]>(length == 0 ? 1 : length);
        std::copy_n(full.begin(), length, copy.get());
        BinaryReader reader(std::span<const std::uint8_t>(copy.get(), length));
        EXPECT_FALSE(ReadSampleRecord(reader));
        EXPECT_FALSE(reader.Ok());
        EXPECT_NE(reader.Error().find("truncated"), std::string::npos) << reader.Error();
        // A cut inside a multi-byte value can leave unread bytes behind, and even a one-byte read
        // must not return them after the failure.
        EXPECT_EQ(reader.ReadU8(), std::nullopt);
    }
}

TEST(BinaryReaderTest, MalformedInputFails) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<bool(BinaryReader&)> read;  // true when the read produced a value
        const char* error;
    };
    const std::array<char, 4> magic = SettingsHeader.magic;
    // In the varint 0xFF 0xFF 0xFF 0xFF 0x1F the last byte holds five bits where only four still
    // fit, so bit 32 would be set. The huge string announces 4294967295 bytes with one present.
    // Among the UTF-8 rows, C0 80 spells U+0000 in two bytes, ED A0 80 is U+D800, and F4 90 80 80
    // is U+110000, one past the last code point.
    const Case cases[] = {
        {"bool byte 2", {2}, [](BinaryReader& r) { return r.ReadBool().has_value(); }, "bool"},
        {"varint of six bytes",
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
         [](BinaryReader& r) { return r.ReadVarU32().has_value(); },
         "32 bits"},
        {"varint beyond 32 bits",
         {0xFF, 0xFF, 0xFF, 0xFF, 0x1F},
         [](BinaryReader& r) { return r.ReadVarU32().has_value(); },
         "32 bits"},
        {"string longer than the input",
         {0x05, 'a', 'b'},
         [](BinaryReader& r) { return r.ReadString().has_value(); },
         "truncated"},
        {"huge string length",
         {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'},
         [](BinaryReader& r) { return r.ReadString().has_value(); },
         "truncated"},
        {"overlong UTF-8",
         {0x02, 0xC0, 0x80},
         [](BinaryReader& r) { return r.ReadString().has_value(); },
         "UTF-8"},
        {"lone continuation byte",
         {0x01, 0x80},
         [](BinaryReader& r) { return r.ReadString().has_value(); },
         "UTF-8"},
        {"UTF-16 surrogate",
         {0x03, 0xED, 0xA0, 0x80},
         [](BinaryReader& r) { return r.ReadString().has_value(); },
         "UTF-8"},
        {"cut multi-byte sequence",
         {0x02, 0xE2, 0x9C},
         [](BinaryReader& r) { return r.ReadString().has_value(); },
         "UTF-8"},
        {"beyond U+10FFFF",
         {0x04, 0xF4, 0x90, 0x80, 0x80},
         [](BinaryReader& r) { return r.ReadString().has_value(); },
         "UTF-8"},
        {"foreign file",
         {'P', 'K', 3, 4, 1, 0, 0, 0},
         [magic](BinaryReader& r) { return r.ReadHeader(magic, 2).has_value(); },
         "not a 'HSET' record"},
        {"version from a later build",
         {'H', 'S', 'E', 'T', 3, 0, 0, 0},
         [magic](BinaryReader& r) { return r.ReadHeader(magic, 2).has_value(); },
         "version 3"},
        {"version 0",
         {'H', 'S', 'E', 'T', 0, 0, 0, 0},
         [magic](BinaryReader& r) { return r.ReadHeader(magic, 2).has_value(); },
         "version 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryReader reader(c.bytes);
        EXPECT_FALSE(c.read(reader));
        EXPECT_FALSE(reader.Ok());
        EXPECT_NE(reader.Error().find(c.error), std::string::npos) << reader.Error();
    }
}

// After one failure nothing more is read, even where bytes remain that would parse.
TEST(BinaryReaderTest, FailureIsStickyAndAtEndNeedsEveryByte) {
    // The 7 is neither 0 nor 1, so it fails as a bool, while the four bytes after it would parse
    // as the uint32 value 1. The error must still point at byte 0 after the second read.
    const Bytes bytes{7, 1, 0, 0, 0};
    BinaryReader reader(bytes);
    EXPECT_EQ(reader.ReadBool(), std::nullopt);
    EXPECT_EQ(reader.ReadU32(), std::nullopt);
    EXPECT_NE(reader.Error().find("at byte 0"), std::string::npos) << reader.Error();

    BinaryReader trailing(bytes);
    EXPECT_EQ(trailing.ReadU8(), 7u);
    EXPECT_FALSE(trailing.AtEnd());
    EXPECT_EQ(trailing.Remaining(), 4u);
}

TEST(BinaryWriterTest, RefusesTextThatIsNotUtf8) {
    BinaryWriter writer;
    writer.WriteString("fine");
    EXPECT_TRUE(writer.Ok());
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. The good string written first shows
    // that it is this call that turns Ok false.
    writer.WriteString("\xff\xfe");
    EXPECT_FALSE(writer.Ok());
}

}  // namespace
