#include "platform/store/PlayerPrefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "platform/core/Log.h"
#include "platform/store/DataFolder.h"
#include "platform/store/FileIO.h"
#include "platform/store/Utf8.h"

namespace Engine {
namespace {

using Json = nlohmann::json;
using Value = std::variant<int, float, std::string>;

// File layout: {"format": "harnvik-prefs", "version": 1, "entries": {"key": {"int": 3}, ...}}.
// Each entry names its type so an int and a float of the same value stay distinct.
constexpr const char* FormatName = "harnvik-prefs";
constexpr std::int64_t FormatVersion = 1;

struct Store {
    std::map<std::string, Value, std::less<>> values;
    bool loaded = false;
    std::string path;
    // Change counting: dirty when `changes` differs from `saved`; `failedAt` remembers the
    // change count of the last failed write so the frame-end flush does not retry it every frame.
    std::uint64_t changes = 0;
    std::uint64_t saved = 0;
    std::optional<std::uint64_t> failedAt;
    // Set when the file on disk could be neither used nor set aside: it must not be overwritten.
    bool keepFileUntouched = false;
    // This process's changes since its last write (nullopt: deleted), replayed over what is on
    // disk at the next write, so keys that another process stored meanwhile are kept.
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    bool clearedAll = false;
};

Store g_store;

Store& Loaded() {
    if (!g_store.loaded) PlayerPrefs::Load();
    return g_store;
}

void Assign(std::string_view key, Value value) {
    // Only UTF-8 can be written as JSON; refusing it here keeps every later save possible.
    const auto* text = std::get_if<std::string>(&value);
    if (!StoreDetail::IsValidUtf8(key) || (text != nullptr && !StoreDetail::IsValidUtf8(*text))) {
        Log::Error("PlayerPrefs: value not stored: key or text is not valid UTF-8");
        return;
    }
    Store& store = Loaded();
    auto it = store.values.find(key);
    if (it == store.values.end()) {
        store.values.emplace(std::string(key), value);
    } else {
        // Floats compare by bits: setting NaN again is no change, 0 and -0 are different values.
        const bool same = it->second.index() == value.index() &&
                          (std::holds_alternative<float>(value)
                               ? std::bit_cast<std::uint32_t>(std::get<float>(it->second)) ==
                                     std::bit_cast<std::uint32_t>(std::get<float>(value))
                               : it->second == value);
        if (same) return;
        it->second = value;
    }
    store.pending.insert_or_assign(std::string(key), std::optional<Value>(std::move(value)));
    ++store.changes;
}

template <typename T>
const T* Find(std::string_view key) {
    const Store& store = Loaded();
    const auto it = store.values.find(key);
    if (it == store.values.end()) return nullptr;
    return std::get_if<T>(&it->second);
}

Json FloatToJson(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return static_cast<double>(value);  // A double holds every float exactly and prints it back exactly.
}

std::optional<float> FloatFromJson(const Json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (text == "inf") return std::numeric_limits<float>::infinity();
        if (text == "-inf") return -std::numeric_limits<float>::infinity();
        return std::nullopt;
    }
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(number);
}

std::optional<int> IntFromJson(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(number);
    }
    return std::nullopt;
}

// Parses the whole file or says why it cannot be used; a partly valid file is not used at all.
std::optional<std::string> Parse(const std::vector<std::uint8_t>& bytes,
                                 std::map<std::string, Value, std::less<>>& out) {
    const Json root = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return "not valid JSON";
    if (!root.is_object()) return "the top level is not an object";
    const auto format = root.find("format");
    if (format == root.end() || *format != FormatName)
        return "no \"format\": \"" + std::string(FormatName) + "\"";
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer()) return "no version number";
    if (*version != FormatVersion) return "unsupported version " + version->dump();
    const auto entries = root.find("entries");
    if (entries == root.end() || !entries->is_object()) return "\"entries\" is not an object";

    for (const auto& [key, entry] : entries->items()) {
        if (!entry.is_object() || entry.size() != 1)
            return "entry \"" + key + "\" is not {\"<type>\": value}";
        const auto only = entry.begin();
        const std::string& kind = only.key();
        const Json& value = only.value();
        if (kind == "int") {
            const auto number = IntFromJson(value);
            if (!number) return "entry \"" + key + "\" is not a 32-bit int";
            out.emplace(key, *number);
        } else if (kind == "float") {
            const auto number = FloatFromJson(value);
            if (!number) return "entry \"" + key + "\" is not a float";
            out.emplace(key, *number);
        } else if (kind == "string") {
            if (!value.is_string()) return "entry \"" + key + "\" is not a string";
            out.emplace(key, value.get<std::string>());
        } else {
            return "entry \"" + key + "\" has unknown type \"" + kind + "\"";
        }
    }
    return std::nullopt;
}

std::optional<std::string> Serialize(const Store& store) {
    Json entries = Json::object();
    for (const auto& [key, value] : store.values) {
        if (const int* i = std::get_if<int>(&value)) {
            entries[key] = Json{{"int", *i}};
        } else if (const float* f = std::get_if<float>(&value)) {
            entries[key] = Json{{"float", FloatToJson(*f)}};
        } else {
            entries[key] = Json{{"string", std::get<std::string>(value)}};
        }
    }
    const Json root{{"format", FormatName}, {"version", FormatVersion}, {"entries", std::move(entries)}};
    try {
        return root.dump(2) + "\n";
    } catch (const Json::exception& error) {
        // Unreachable while keys and strings are checked as UTF-8 when set; never let it escape.
        Log::Error(std::string("PlayerPrefs: cannot encode preferences: ") + error.what());
        return std::nullopt;
    }
}

// An exclusive advisory lock on the data folder while a write reads, merges and replaces the
// file. Waits up to two seconds for another instance's write to finish.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) {
        _fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (_fd < 0) {
            // No folder to lock means no folder to write into either; the write reports that.
            _held = true;
            return;
        }
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (::flock(_fd, LOCK_EX | LOCK_NB) == 0) {
                _held = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                _held = true;  // a file system without locks: write as before
                return;
            }
            ::usleep(10000);
        }
        Log::Error("PlayerPrefs: '" + folder +
                   "' stays locked by another running instance; preferences not saved this time");
    }
    ~FolderLock() {
        if (_fd >= 0) ::close(_fd);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return _held; }

private:
    int _fd = -1;
    bool _held = false;
};

// What the file holds now, for a merging write. A missing file holds nothing; one that another
// process left unusable is reported and set aside like at load; false when it cannot be read.
bool ReadCurrent(const std::string& path, std::map<std::string, Value, std::less<>>& out) {
    if (!File::Exists(path)) return true;
    const auto bytes = File::ReadAllBytes(path);  // Logs its own error line on failure.
    if (!bytes) return false;
    if (const auto problem = Parse(*bytes, out)) {
        out.clear();
        std::string setAsidePath;
        if (!File::SetAside(path, &setAsidePath)) return false;
        Log::Error("PlayerPrefs: '" + path + "' is not a valid preferences file (" + *problem +
                   "); set aside as '" + setAsidePath + "', writing this run's preferences");
    }
    return true;
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) { Assign(key, value); }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const int* value = Find<int>(key);
    return value != nullptr ? *value : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) { Assign(key, value); }

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const float* value = Find<float>(key);
    return value != nullptr ? *value : defaultValue;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Assign(key, std::string(value)); }

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* value = Find<std::string>(key);
    return value != nullptr ? *value : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) { return Loaded().values.contains(key); }

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& store = Loaded();
    const auto it = store.values.find(key);
    if (it == store.values.end()) return;
    store.values.erase(it);
    store.pending.insert_or_assign(std::string(key), std::nullopt);
    ++store.changes;
}

void PlayerPrefs::DeleteAll() {
    Store& store = Loaded();
    if (store.values.empty() && store.pending.empty()) return;
    store.values.clear();
    store.pending.clear();
    store.clearedAll = true;
    ++store.changes;
}

bool PlayerPrefs::Save() {
    Store& store = Loaded();
    if (store.keepFileUntouched) {
        Log::Error("PlayerPrefs: not writing '" + store.path +
                   "': the file there could not be loaded and is kept");
        store.failedAt = store.changes;
        return false;
    }
    // Another instance on the same data folder may have written since this one loaded: under the
    // folder's lock, read the file again and replay only this process's changes over it.
    const FolderLock lock(std::filesystem::path(store.path).parent_path().string());
    if (!lock.Held()) {
        store.failedAt = store.changes;
        return false;
    }
    Store merged;
    if (!ReadCurrent(store.path, merged.values)) {
        store.failedAt = store.changes;
        return false;
    }
    if (store.clearedAll) merged.values.clear();
    for (const auto& [key, change] : store.pending) {
        if (change)
            merged.values.insert_or_assign(key, *change);
        else
            merged.values.erase(key);
    }
    const auto text = Serialize(merged);
    const auto* data = text ? reinterpret_cast<const std::uint8_t*>(text->data()) : nullptr;
    if (!text || !File::WriteAllBytesAtomic(store.path, std::span<const std::uint8_t>(data, text->size()))) {
        store.failedAt = store.changes;
        return false;
    }
    store.values = std::move(merged.values);
    store.pending.clear();
    store.clearedAll = false;
    store.saved = store.changes;
    store.failedAt.reset();
    return true;
}

void PlayerPrefs::FlushIfDirty() {
    // Never loads: a run that did not touch the store has nothing to write.
    if (!g_store.loaded || !IsDirty() || g_store.keepFileUntouched || g_store.failedAt == g_store.changes)
        return;
    Save();
}

bool PlayerPrefs::IsDirty() { return g_store.loaded && g_store.changes != g_store.saved; }

std::vector<PrefEntry> PlayerPrefs::Keys() {
    std::vector<PrefEntry> entries;
    for (const auto& [key, value] : Loaded().values) {
        PrefEntry entry;
        entry.key = key;
        if (const int* i = std::get_if<int>(&value)) {
            entry.kind = PrefEntry::Kind::Int;
            entry.i = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            entry.kind = PrefEntry::Kind::Float;
            entry.f = *f;
        } else {
            entry.kind = PrefEntry::Kind::String;
            entry.s = std::get<std::string>(value);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void PlayerPrefs::Load() {
    g_store = Store{};
    g_store.loaded = true;
    g_store.path = DataFolder::Path() + "/" + std::string(FileName);
    const std::string& path = g_store.path;
    if (!File::Exists(path)) return;

    const auto bytes = File::ReadAllBytes(path);  // Logs its own error line on failure.
    if (!bytes) {
        g_store.keepFileUntouched = true;
        Log::Info("PlayerPrefs: leaving '" + path +
                  "' untouched; preference changes in this run are not saved");
        return;
    }
    std::map<std::string, Value, std::less<>> values;
    const auto problem = Parse(*bytes, values);
    if (!problem) {
        g_store.values = std::move(values);
        return;
    }
    std::string setAsidePath;
    if (File::SetAside(path, &setAsidePath)) {
        Log::Error("PlayerPrefs: '" + path + "' is not a valid preferences file (" + *problem +
                   "); set aside as '" + setAsidePath + "', starting with no preferences");
    } else {
        g_store.keepFileUntouched = true;
        Log::Error("PlayerPrefs: '" + path + "' is not a valid preferences file (" + *problem +
                   "); it is kept and not overwritten, starting with no preferences");
    }
}

void PlayerPrefs::ResetForTests() { g_store = Store{}; }

}  // namespace Engine
