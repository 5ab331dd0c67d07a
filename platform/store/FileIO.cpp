/*
 * Reads, replaces, deletes and sets aside whole files through POSIX calls, turning failures into a
 * logged line and a return value. A replacement is prepared in a hidden temporary file and becomes
 * visible through one rename, so readers see either the old bytes or the new. The temporary's name
 * carries the process id, which RemoveStaleTemporaries later parses to find leftovers of processes
 * that are gone; the two must agree on that format. The injected fault and the name counter are
 * process-wide and unsynchronised.
 */
#include "platform/store/FileIO.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

File::WriteFault g_writeFault = File::WriteFault::None;
unsigned g_tempCounter = 0;

// Takes the error number as an argument so that callers can save errno before another call
// overwrites it.
std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

bool FailWrite(const std::string& path, const std::string& reason) {
    Log::Error("File: cannot write '" + path + "': " + reason);
    return false;
}

// Writes everything or reports errno; retries short writes and interruptions.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write continues where it stopped: if 4096 of 10000 bytes were taken, the next
        // call gets the remaining 5904.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable. Some file systems refuse fsync on a folder; the data is
// already safe then, so errors are ignored.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

bool File::Exists(const std::string& path) {
    // The error_code overload does not throw; a lookup that fails counts as absent.
    std::error_code ec;
    return fs::exists(path, ec);
}

std::optional<std::vector<std::uint8_t>> File::ReadAllBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Log::Error("File: cannot read '" + path + "': " + ErrnoText(errno));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // Zero means end of file, so an empty file returns an empty vector, not nullopt.
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may change errno.
            const int error = errno;
            ::close(fd);
            Log::Error("File: cannot read '" + path + "': " + ErrnoText(error));
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return bytes;
}

bool File::WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
    const fs::path target(path);
    // Refuses an empty path or one that ends in a slash.
    if (!target.has_filename()) return FailWrite(path, "not a file name");
    std::string folder = target.parent_path().string();
    // A bare name such as "notes.txt" has no parent, so the current directory is used. The
    // temporary has to share the target's folder because rename cannot cross file systems.
    if (folder.empty()) folder = ".";

    // A hidden name unique to this process; O_EXCL never reuses a temporary left by a crash.
    std::string temp;
    int fd = -1;
    int error = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // For "data/save.json", process 412 and a counter of 1, this gives
        // "data/.save.json.tmp-412-1".
        temp = folder + "/." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(++g_tempCounter);
        if (g_writeFault == WriteFault::CreateTemp) {
            return FailWrite(path, "cannot create a temporary file (injected fault)");
        }
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = errno;
        // Only a name that is already taken is worth another try, with the next counter value;
        // other errors would simply repeat.
        if (fd < 0 && error != EEXIST) break;
    }
    if (fd < 0)
        return FailWrite(path, "cannot create a temporary file in '" + folder + "': " + ErrnoText(error));

    // Captures `fd` by reference, so it closes the descriptor only while it is still open. The
    // reason text is built before the call, so the cleanup here cannot alter the errno it reports.
    auto abandon = [&](const std::string& reason) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return FailWrite(path, reason);
    };

    if (g_writeFault == WriteFault::WriteData) {
        WriteFully(fd, bytes.data(), bytes.size() / 2);
        return abandon("write failed (injected fault)");
    }
    if (!WriteFully(fd, bytes.data(), bytes.size())) return abandon(ErrnoText(errno));
    // The data must reach the disk before the rename; otherwise a power loss could leave the final
    // name pointing at incomplete contents.
    if (::fsync(fd) != 0) return abandon("flush failed: " + ErrnoText(errno));
    const int closed = ::close(fd);
    // Cleared even if close failed, so `abandon` does not close a number that may already belong
    // to another file.
    fd = -1;
    if (closed != 0) return abandon("close failed: " + ErrnoText(errno));
    if (g_writeFault == WriteFault::BeforeRename) return abandon("rename failed (injected fault)");
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon("rename failed: " + ErrnoText(errno));
    SyncFolder(folder);
    return true;
}

bool File::Delete(const std::string& path) {
    // ENOENT is success, since the aim is that nothing remains at the path.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    Log::Error("File: cannot delete '" + path + "': " + ErrnoText(errno));
    return false;
}

bool File::SetAside(const std::string& path, std::string* setAsidePath) {
    const std::string base = path + ".corrupt-" + UtcStamp();
    std::string candidate = base;
    std::error_code ec;
    // Checks for a free name because rename would silently replace an existing file.
    // symlink_status does not follow links, so a dangling link also counts as taken. A second file
    // set aside within the same second gets "-1".
    for (int n = 1; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
        if (n > 9999) {
            Log::Error("File: cannot set aside '" + path + "': no free name beside it");
            return false;
        }
        candidate = base + "-" + std::to_string(n);
    }
    if (::rename(path.c_str(), candidate.c_str()) != 0) {
        Log::Error("File: cannot set aside '" + path + "': " + ErrnoText(errno));
        return false;
    }
    if (setAsidePath != nullptr) *setAsidePath = candidate;
    return true;
}

int File::RemoveStaleTemporaries(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that is missing or cannot be opened has nothing to remove, and no error is logged.
    if (ec) return 0;
    int removed = 0;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        // Searches from the end, so a target whose own name contains ".tmp-" is still split at the
        // mark the writer added.
        const std::size_t mark = name.rfind(".tmp-");
        if (name.size() < 2 || name[0] != '.' || mark == std::string::npos) continue;
        // ".<target>.tmp-<pid>-<counter>": the owner is stale when no process has its id.
        long pid = 0;
        std::size_t at = mark + 5;
        // The limit stops after nine digits, before `pid` can overflow. A longer number then fails
        // the '-' check below.
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < 100000000)
            pid = pid * 10 + (name[at++] - '0');
        // ".save.json.tmp-412-1" yields 412 and stops at the second '-'. Names without digits or
        // without that '-' are left alone, and so is id 0, which kill would take as the caller's
        // process group.
        if (at == mark + 5 || at >= name.size() || name[at] != '-' || pid <= 0) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. EPERM means it
        // exists but belongs to another user, so its file is kept.
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
        if (!entry.is_regular_file(ec)) continue;
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    if (removed > 0)
        Log::Info("File: removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
                  " left by an interrupted write in '" + folder + "'");
    return removed;
}

// The fault stays in force for later writes until this is called again with None.
void File::InjectWriteFaultForTests(WriteFault fault) { g_writeFault = fault; }

}  // namespace Engine
