// The game killed at random moments while it writes the preference store, the settings file and
// the navigation cache: after every kill each file is whole (an old version or the new one), and
// the temporary files a kill leaves are swept by the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/menus/SaveLoad.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/store/DataFolder.h"
#include "platform/store/FileIO.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/TempDataFolder.h"

namespace {

namespace fs = std::filesystem;
using Engine::PlayerPrefs;
using Harnvik::SaveLoad;

constexpr std::uint64_t kCacheHash = 0x5eed;

// A payload that tells its version by its own bytes, large enough that a kill lands inside writes.
std::vector<std::uint8_t> CachePayload(int version) {
    std::vector<std::uint8_t> bytes(48 * 1024 + static_cast<std::size_t>(version % 97) * 64);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(version + i * 7);
    return bytes;
}

// What a run of the game does to its files, as fast as it can, until it is killed. It starts as
// the game does: resolving the data folder (which sweeps what a killed run left) and sweeping the
// cache folder at its first bake.
// It tells the parent through `ready` once its start-up is done.
[[noreturn]] void WriteUntilKilled(const fs::path& data, int first, int ready) {
    Engine::Log::SetEcho(false);
    Engine::DataFolder::SetOverride(data.string());
    PlayerPrefs::ResetForTests();
    SaveLoad::ResetForTests();
    const std::string cacheFolder = Engine::DataFolder::Path() + "/navmesh-cache";
    fs::create_directories(cacheFolder);
    Engine::File::RemoveStaleTemporaries(cacheFolder);
    const char byte = 1;
    static_cast<void>(::write(ready, &byte, 1));
    for (int n = first;; ++n) {
        PlayerPrefs::SetInt("Counter", n);
        PlayerPrefs::SetString("Padding", std::string(static_cast<std::size_t>(n % 4000), 'x'));
        PlayerPrefs::Save();
        SaveLoad::SetTouchpadSensitivity(static_cast<float>(n));
        SaveLoad::SavePlayerPreferences();
        Engine::NavMeshCache::Write(cacheFolder + "/level.navmesh", kCacheHash, CachePayload(n));
    }
}

std::vector<std::string> Temporaries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
}

TEST(KillMidWrite, EveryFileStaysWholeAndStaleTemporariesAreSwept) {
    TestSupport::TempDataFolder data;
    const fs::path cache = data.Path() / "navmesh-cache" / "level.navmesh";
    std::mt19937 random(20);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    constexpr int kKills = 300;
    int sawTemporary = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) WriteUntilKilled(data.Path(), kill * 100000, ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ::usleep(static_cast<useconds_t>(kill == 0 ? 50000 : delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        // What the killed run left: only its own temporaries; older ones were swept at its start.
        for (const std::string& name : Temporaries(data.Path())) {
            EXPECT_NE(name.find(".tmp-" + std::to_string(pid) + "-"), std::string::npos) << name;
            ++sawTemporary;
        }
        // Every file reads whole; none is refused (a refused file would be set aside).
        Engine::LogCapture log(false);
        PlayerPrefs::Load();
        if (fs::exists(data.Path() / "prefs.json")) {
            EXPECT_GE(PlayerPrefs::GetInt("Counter", -1), 0);
        }
        EXPECT_NE(SaveLoad::LoadPlayerPreferences(), SaveLoad::LoadResult::Failed);
        if (fs::exists(cache)) {
            const auto payload = Engine::NavMeshCache::Read(cache.string(), kCacheHash);
            ASSERT_TRUE(payload);
            const int version = static_cast<int>((*payload)[0]);  // low byte of the version written
            EXPECT_EQ(*payload, [&] {
                auto expected = *payload;
                for (std::size_t i = 0; i < expected.size(); ++i)
                    expected[i] = static_cast<std::uint8_t>(version + i * 7);
                return expected;
            }());
        }
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        PlayerPrefs::ResetForTests();
        SaveLoad::ResetForTests();
    }
    EXPECT_TRUE(fs::exists(data.Path() / "prefs.json"));
    EXPECT_TRUE(fs::exists(SaveLoad::FilePath()));
    EXPECT_TRUE(fs::exists(cache));
    EXPECT_GT(sawTemporary, 0) << "no kill landed inside a write: the test proves nothing";
    // The next start sweeps what the last kill left.
    Engine::DataFolder::SetOverride(data.Path().string());
    static_cast<void>(Engine::DataFolder::Path());
    Engine::File::RemoveStaleTemporaries((data.Path() / "navmesh-cache").string());
    EXPECT_TRUE(Temporaries(data.Path()).empty());
}

}  // namespace
