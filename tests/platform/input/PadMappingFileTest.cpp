/*
 * Checks pad mapping lines by their results: Problem gives an empty string for a good line or a
 * message about what is wrong, and Check goes through a whole text and returns how many good lines
 * it found. Check reports bad lines to the log, so a LogCapture has to exist before it is called.
 * The last test sends the mapping file from the content folder through the same Check.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/input/PadMappingFile.h"

using namespace Engine;

namespace {

// Button, axis, half-axis, inverted-axis and hat bindings in one line, so a good result covers all
// these forms.
const std::string kGood =
    "030000005e0400008e02000000000000,Test Pad,a:b0,b:b1,leftx:a0,-lefty:-a1,righttrigger:a5~,dpup:h0.1,"
    "platform:Linux,";

TEST(PadMappingFile, ProblemsOfOneLine) {
    struct Case {
        std::string line;
        const char* problem;  // part of the message; "" for a good line
    };
    const Case cases[] = {
        {kGood, ""},
        {"xinput,XInput Controller,a:b0,b:b1", ""},
        {"030000005e0400008e02000000000000,Pad,a:b0", ""},  // no trailing comma
        {"030000005e0400008e020000000000,Pad,a:b0,", "32 hexadecimal"},
        {"030000005e0400008e0200000000000g,Pad,a:b0,", "32 hexadecimal"},
        {"030000005e0400008e02000000000000, ,a:b0,", "no name"},
        {"030000005e0400008e02000000000000,Pad", "GUID,Name"},
        {"030000005e0400008e02000000000000,Pad,a", "element:binding"},
        {"030000005e0400008e02000000000000,Pad,a:", "element:binding"},
        {"030000005e0400008e02000000000000,Pad,leftshoulde:b4,", "unknown pad element \"leftshoulde\""},
        {"030000005e0400008e02000000000000,Pad,a:k0,", "\"k0\" of a"},
        {"030000005e0400008e02000000000000,Pad,a:b,", "\"b\" of a"},
        {"030000005e0400008e02000000000000,Pad,dpup:h0.3,", "\"h0.3\" of dpup"},
        {"030000005e0400008e02000000000000,Pad,platform:Linux,", "binds no pad element"},
    };
    for (const Case& c : cases) {
        const std::string problem = PadMappingFile::Problem(c.line);
        // Searching for an empty text succeeds in any message, so a good line needs its own exact
        // comparison.
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "") << c.line;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.line << " -> " << problem;
    }
}

TEST(PadMappingFile, EachBadLineIsOneErrorLineNamingFileAndLine) {
    LogCapture capture;
    const std::string text = "# comment\n\n" + kGood + "\r\nnot a mapping\n  " + kGood + "  \n";
    EXPECT_EQ(PadMappingFile::Check(text, "user/gamecontrollerdb.txt"), 2);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(capture.Contains("Pad mappings: user/gamecontrollerdb.txt:4: "));
    EXPECT_TRUE(capture.Contains("line skipped"));
}

TEST(PadMappingFile, ManyBadLinesNeverFloodTheLog) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "junk " + std::to_string(i) + "\n";
    LogCapture capture;
    EXPECT_EQ(PadMappingFile::Check(text, "junk.txt"), 0);
    EXPECT_EQ(capture.Errors().size(), static_cast<std::size_t>(PadMappingFile::kMaxReportedLines) + 1);
    EXPECT_TRUE(capture.Contains("30 more bad lines skipped"));
}

TEST(PadMappingFile, TheBundledFileIsClean) {
    std::ifstream in(Assets::ContentPath("gamecontrollerdb.txt"));
    ASSERT_TRUE(in) << Assets::ContentPath("gamecontrollerdb.txt");
    std::ostringstream text;
    text << in.rdbuf();
    LogCapture capture;
    EXPECT_GT(PadMappingFile::Check(text.str(), "gamecontrollerdb.txt"), 3);
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors()[0];
}

}  // namespace
