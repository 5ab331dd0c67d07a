/*
 * Checks how the data folder and the state folder are chosen from an override and environment
 * variables, and that asking for the path also creates the folder. Both keep process-wide state,
 * so the table tests set the environment first, reset that state, and only then ask for the path.
 * Environment changes are scoped and undone after each case.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "platform/core/Log.h"
#include "platform/store/DataFolder.h"
#include "platform/store/StateFolder.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Engine::DataFolder;

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive the change. Only the pointer to the name is kept, so the name must outlive
    // this object; the callers pass literals.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    // A copy would restore the variable a second time, possibly after another scope had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    std::optional<std::string> _old;
};

using DataFolderTest = StoreTest::StoreFixture;

// HOME and XDG_DATA_HOME always point into the test's own folder, never the real home.
TEST_F(DataFolderTest, ChoosesTheFolderAndCreatesIt) {
    const std::string root = Dir().string();
    struct Case {
        const char* name;
        std::optional<std::string> override;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    // In the environment columns nullopt removes the variable, while an empty string leaves it set
    // but empty; both must lead to the HOME fallback. The nested override also shows that the path
    // is normalized, as a/b/../c becomes a/c.
    const Case cases[] = {
        {"override wins", root + "/cli", root + "/xdg", root + "/home", root + "/cli"},
        {"override with trailing slash", root + "/cli/", root + "/xdg", root + "/home", root + "/cli"},
        {"override in nested new folders", root + "/a/b/../c", std::nullopt, root + "/home", root + "/a/c"},
        {"XDG data home", std::nullopt, root + "/xdg", root + "/home", root + "/xdg/harnvik"},
        {"relative XDG data home is ignored", std::nullopt, "relative/xdg", root + "/home",
         root + "/home/.local/share/harnvik"},
        {"empty XDG data home is ignored", std::nullopt, "", root + "/home",
         root + "/home/.local/share/harnvik"},
        {"no XDG data home", std::nullopt, std::nullopt, root + "/home", root + "/home/.local/share/harnvik"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // Without the reset an override from an earlier row would still win in the rows that have
        // none.
        DataFolder::ResetForTests();
        if (c.override) DataFolder::SetOverride(*c.override);
        Engine::LogCapture log;
        EXPECT_EQ(DataFolder::Path(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        EXPECT_TRUE(log.Errors().empty());
    }
}

// The logs' folder follows XDG_STATE_HOME, else ~/.local/state, like the data folder its own.
TEST_F(DataFolderTest, StateFolderFollowsItsXdgVariable) {
    const std::string root = Dir().string();
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {root + "/state", root + "/state/harnvik"},
        {std::nullopt, root + "/home/.local/state/harnvik"},
    };
    for (const auto& [xdg, expected] : cases) {
        ScopedEnv state("XDG_STATE_HOME", xdg);
        ScopedEnv home("HOME", root + "/home");
        Engine::StateFolder::ResetForTests();
        EXPECT_EQ(Engine::StateFolder::Path(), expected);
        EXPECT_TRUE(fs::is_directory(expected));
    }
    // The scoped variables are restored by now, so this drops the path chosen from them before
    // other code asks for it.
    Engine::StateFolder::ResetForTests();
}

TEST_F(DataFolderTest, RelativeOverrideIsMadeAbsolute) {
    DataFolder::SetOverride("relative-data");
    EXPECT_EQ(DataFolder::Path(), (fs::current_path() / "relative-data").string());
    std::error_code ec;
    // The relative path resolves against the working directory, outside the test's own folder, so
    // it is removed here. The error_code overload keeps a failed removal from throwing.
    fs::remove(DataFolder::Path(), ec);
}

TEST_F(DataFolderTest, AFolderThatCannotBeCreatedIsReported) {
    // A regular file stands where a parent folder is needed, so creation must fail. Path still
    // returns the requested location.
    const std::string blocker = (Dir() / "file").string();
    StoreTest::WriteText(blocker, "not a folder");
    DataFolder::SetOverride(blocker + "/data");
    Engine::LogCapture log;
    EXPECT_EQ(DataFolder::Path(), blocker + "/data");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains(blocker));
}

}  // namespace
