/*
 * Checks pad mapping text and names what is wrong with it, without changing the text. Check cuts
 * the text into trimmed lines, passes over blanks and comments, and hands each remaining line to
 * Problem, whose empty result means the line is good. Problem splits at commas, then tests the
 * GUID, the name and every element:binding pair in turn, stopping at the first fault, so a line
 * yields at most one message.
 */
#include "platform/input/PadMappingFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "platform/core/Log.h"

namespace Engine {

namespace {

// The pad elements a mapping can bind, and the fields that describe the line itself.
constexpr std::array<std::string_view, 31> kElements = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "leftx",
    "lefty",
    "rightx",
    "righty",
    "lefttrigger",
    "righttrigger",
    "misc1",
    "misc2",
    "misc3",
    "misc4",
    "misc5",
    "misc6",
    "paddle1",
    "paddle2",
    "paddle3",
    "paddle4",
};
constexpr std::array<std::string_view, 6> kMetaFields = {"platform", "hint",  "crc",
                                                         "sdk>=",    "sdk<=", "touchpad"};

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "b3", "a2", "-a1", "+a5~", "a0~", "h0.4": a button, an axis (half, inverted), a hat direction.
bool IsBinding(std::string_view v) {
    // A leading sign picks half of an axis; it is accepted in front of any kind of binding.
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) v.remove_prefix(1);
    if (v.size() < 2) return false;
    const char kind = v.front();
    v.remove_prefix(1);
    if (kind == 'b') return IsDigits(v);
    if (kind == 'a') {
        if (!v.empty() && v.back() == '~') v.remove_suffix(1);
        return IsDigits(v);
    }
    if (kind == 'h') {
        const std::size_t dot = v.find('.');
        if (dot == std::string_view::npos) return false;
        // Just one direction bit is accepted, so "h0.4" passes while a combined mask such as
        // "h0.3" is refused.
        const std::string_view mask = v.substr(dot + 1);
        return IsDigits(v.substr(0, dot)) && (mask == "1" || mask == "2" || mask == "4" || mask == "8");
    }
    return false;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Runs one step past the last character so that the final field, which has no comma after it,
    // is stored too.
    for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == ',') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    // Only one empty field is dropped. "a,,b," keeps its middle empty field, which Problem then
    // refuses.
    if (!fields.empty() && fields.back().empty()) fields.pop_back();  // the usual trailing comma
    return fields;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string PadMappingFile::Problem(std::string_view line) {
    // The line is taken as already trimmed, which Check does; a leading space would count as part
    // of the GUID.
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() < 3) return "expected \"GUID,Name,element:binding,...\"";
    const std::string_view guid = fields[0];
    const bool hex = guid.size() == 32 && std::all_of(guid.begin(), guid.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                     });
    if (!hex && guid != "xinput")
        return "the GUID \"" + std::string(guid) + "\" is not 32 hexadecimal digits";
    if (Trim(fields[1]).empty()) return "the pad has no name";
    bool bindsSomething = false;
    for (std::size_t i = 2; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        const std::size_t colon = field.find(':');
        // The colon needs text on both sides, which also makes key.front() below valid.
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == field.size())
            return "\"" + std::string(field) + "\" is not element:binding";
        std::string_view key = field.substr(0, colon);
        const std::string_view value = field.substr(colon + 1);
        // These fields describe the line and bind nothing, so their values go unchecked and they
        // do not count towards bindsSomething.
        if (std::find(kMetaFields.begin(), kMetaFields.end(), key) != kMetaFields.end()) continue;
        if (key.front() == '+' || key.front() == '-') key.remove_prefix(1);  // half of an axis
        if (std::find(kElements.begin(), kElements.end(), key) == kElements.end())
            return "unknown pad element \"" + std::string(field.substr(0, colon)) + "\"";
        if (!IsBinding(value))
            return "\"" + std::string(value) + "\" of " + std::string(key) +
                   " is not a button (b3), axis (a2) or hat (h0.4)";
        bindsSomething = true;
    }
    if (!bindsSomething) return "the line binds no pad element";
    return {};
}

int PadMappingFile::Check(std::string_view text, const std::string& sourceName) {
    int good = 0;
    int bad = 0;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        // Blank and comment lines are counted too, so the number in a message matches what a text
        // editor shows.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const std::string problem = Problem(line);
        if (problem.empty()) {
            ++good;
            continue;
        }
        // Every bad line is counted but only the first ones are logged: 13 bad lines give 10
        // messages and a last one saying "3 more".
        if (++bad <= kMaxReportedLines)
            Log::Error("Pad mappings: " + sourceName + ":" + std::to_string(number) + ": " + problem +
                       "; line skipped");
    }
    if (bad > kMaxReportedLines)
        Log::Error("Pad mappings: " + sourceName + ": " + std::to_string(bad - kMaxReportedLines) +
                   " more bad lines skipped");
    return good;
}

}  // namespace Engine
