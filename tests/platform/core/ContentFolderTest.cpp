/*
 * Checks where the program looks for its content folder. Places turns the flag, the environment
 * variable's value and the executable's folder into an ordered list, and Find returns the first
 * place that holds content or fills in an error. The fixture gives each test a scratch tree of its
 * own, so that no real installation can affect the result.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/ContentFolder.h"

namespace {

namespace fs = std::filesystem;
using Engine::ContentFolder;

// A scratch tree: bin/ with an executable's folder, content beside it or installed under share/.
class ContentFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "harnvik-content-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the buffer must be writable and the
        // name is only usable afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _root = pattern;
        fs::create_directories(_root / "bin");
    }
    void TearDown() override { fs::remove_all(_root); }
    // The scenes subfolder is what makes a folder count as content here; a bare folder is refused,
    // as the last fixture test shows.
    fs::path MakeContent(const fs::path& relative) {
        fs::create_directories(_root / relative / "scenes");
        return _root / relative;
    }
    fs::path _root;
};

TEST_F(ContentFolderTest, PlacesAreTriedInOrderAndTheFirstWithContentWins) {
    struct Case {
        const char* name;
        std::string flag;
        std::string variable;
        std::vector<std::string> make;  // folders under the scratch root that hold content
        std::string expected;
    };
    const Case cases[] = {
        {"build tree", "", "", {"bin/content"}, "bin/content"},
        {"installed", "", "", {"share/harnvik"}, "share/harnvik"},
        {"beside wins over installed", "", "", {"bin/content", "share/harnvik"}, "bin/content"},
        {"variable wins", "", "mine", {"mine", "bin/content"}, "mine"},
        {"flag wins over the variable", "flag", "mine", {"flag", "mine", "bin/content"}, "flag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty tree. A bin/content left from the first case would
        // otherwise win over share/harnvik in the second.
        fs::remove_all(_root);
        fs::create_directories(_root / "bin");
        for (const std::string& folder : c.make) MakeContent(folder);
        // An empty name must stay empty: joined to the root it would become the root's own path
        // and count as a chosen folder.
        const std::string flag = c.flag.empty() ? "" : (_root / c.flag).string();
        const std::string variable = c.variable.empty() ? "" : (_root / c.variable).string();
        std::string error;
        const auto found = ContentFolder::Find(
            ContentFolder::Places(flag, variable.empty() ? nullptr : variable.c_str(), _root / "bin"), error);
        ASSERT_TRUE(found) << error;
        EXPECT_EQ(*found, (_root / c.expected).string());
    }
}

// The installed folder is named as a player reads it: /usr/share/harnvik, not /usr/bin/../share.
TEST_F(ContentFolderTest, NothingFoundNamesEveryPlaceLookedIn) {
    std::string error;
    // The variable is an empty string here, which counts as not set, just like null.
    EXPECT_FALSE(ContentFolder::Find(ContentFolder::Places("", "", _root / "bin"), error));
    EXPECT_NE(error.find("'" + (_root / "bin/content").string() + "' (beside the executable)"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("'" + (_root / "share/harnvik").string() + "' (installed data folder)"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("--content-dir"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// A folder the player named is never passed over for another one: the run would then quietly
// use different content than asked for.
TEST_F(ContentFolderTest, AChosenFolderWithoutContentIsRefused) {
    // Valid content lies beside the executable, so falling back to it would succeed and fail this
    // test.
    MakeContent("bin/content");
    fs::create_directories(_root / "empty");
    for (const bool byFlag : {true, false}) {
        SCOPED_TRACE(byFlag ? "flag" : "variable");
        const std::string chosen = (_root / "empty").string();
        std::string error;
        EXPECT_FALSE(ContentFolder::Find(
            ContentFolder::Places(byFlag ? chosen : "", byFlag ? nullptr : chosen.c_str(), _root / "bin"),
            error));
        EXPECT_NE(error.find("'" + chosen + "' (from " + (byFlag ? "--content-dir" : "HARNVIK_CONTENT_DIR")),
                  std::string::npos)
            << error;
    }
}

// Needs no scratch tree. The suite has its own name because gtest does not allow TEST and TEST_F
// in one suite.
TEST(ContentFolder, ExecutableDirIsThisProgramsFolder) {
    const fs::path dir = ContentFolder::ExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(dir.is_absolute());
}

}  // namespace
