/*
 * Exercises copying a listed asset tree into a second folder through real files in a temporary
 * directory. The fixture writes two assets and a list whose first line is a stamp, and Run mirrors
 * them and returns the result. The tests depend on the stamp kept beside the copy, which decides
 * whether the next run copies again.
 */
#include "platform/core/Log.h"
#include "platform/store/AssetMirror.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {
using Engine::AssetMirror;
using StoreTest::ReadText;
using StoreTest::WriteText;
namespace fs = std::filesystem;

// An asset tree (as a package would carry it) and an empty place to mirror it to.
struct Mirror : ::testing::Test {
    TestSupport::TempDataFolder temp;
    fs::path assets = temp.Path() / "assets";
    fs::path copy = temp.Path() / "copy";

    void SetUp() override {
        fs::create_directories(assets / "scenes" / "deep");
        WriteText(assets / "scenes" / "play.json", "{\"nodes\": []}");
        // The explicit length is needed because the data starts with a zero byte; built from the
        // bare literal the string would be empty.
        WriteText(assets / "scenes" / "deep" / "a.bin", std::string("\0\1\2", 3));
        List("v1", {"scenes/play.json", "scenes/deep/a.bin"});
    }
    void List(const std::string& stamp, std::initializer_list<std::string> files) {
        std::string text = stamp + "\n";
        // Entries end in CRLF while the stamp ends in a plain newline, so a carriage return left
        // on a name would make the listed file impossible to find.
        for (const auto& f : files) text += f + "\r\n";
        WriteText(assets / AssetMirror::ListName, text);
    }
    AssetMirror::Result Run() { return AssetMirror::Mirror(assets.string(), copy.string()); }
};

TEST_F(Mirror, CopiesTheListedTreeOnceAndAgainWhenTheStampChanges) {
    ASSERT_EQ(Run(), AssetMirror::Result::Copied);
    EXPECT_EQ(ReadText(copy / "scenes" / "play.json"), "{\"nodes\": []}");
    EXPECT_EQ(ReadText(copy / "scenes" / "deep" / "a.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(ReadText(copy / AssetMirror::StampName), "v1");

    WriteText(assets / "scenes" / "play.json", "changed");
    EXPECT_EQ(Run(), AssetMirror::Result::UpToDate) << "same stamp: the copy is kept";
    EXPECT_EQ(ReadText(copy / "scenes" / "play.json"), "{\"nodes\": []}");

    List("v2", {"scenes/play.json"});
    EXPECT_EQ(Run(), AssetMirror::Result::Copied);
    EXPECT_EQ(ReadText(copy / "scenes" / "play.json"), "changed");
}

// Each broken tree fails with one error line and leaves no stamp, so the next start copies again.
TEST_F(Mirror, ABrokenTreeFailsWithOneLineAndIsRetriedNextTime) {
    ASSERT_EQ(Run(), AssetMirror::Result::Copied);
    struct Case {
        const char* what;
        std::string list;  // "" removes the list
        const char* error;
    };
    // The rows that have a stamp use v3, which differs from the v1 of the finished copy, so the
    // run cannot stop early as up to date.
    const Case cases[] = {
        {"no list", "", "cannot read"},
        {"no stamp", "\nscenes/play.json\n", "no stamp"},
        {"a missing file", "v3\nscenes/gone.json\n", "scenes/gone.json"},
        {"a climb out", "v3\n../outside.txt\n", "outside the tree"},
        {"an absolute path", "v3\n/etc/passwd\n", "outside the tree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.list.empty())
            fs::remove(assets / AssetMirror::ListName);
        else
            WriteText(assets / AssetMirror::ListName, c.list);
        Engine::LogCapture capture;
        EXPECT_EQ(Run(), AssetMirror::Result::Failed);
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_NE(capture.Errors()[0].find(c.error), std::string::npos) << capture.Errors()[0];
    }
    EXPECT_FALSE(fs::exists(temp.Path() / "outside.txt"));
    // This is the stamp of the first good copy. Had a failed run left it in place, the result
    // would be UpToDate.
    List("v1", {"scenes/play.json"});
    EXPECT_EQ(Run(), AssetMirror::Result::Copied) << "the stamp of the cut-short copy is gone";
}

}  // namespace
