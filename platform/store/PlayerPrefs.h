#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// One stored preference, as listed by PlayerPrefs::Keys(). Only the field of `kind` is meaningful.
struct PrefEntry {
    /// Which value the key holds.
    enum class Kind { Int, Float, String };
    std::string key;        ///< the key
    Kind kind = Kind::Int;  ///< the stored type
    int i = 0;              ///< the value when kind is Int
    float f = 0.0f;         ///< the value when kind is Float
    std::string s;          ///< the value when kind is String
};

/// The preference store: typed values under string keys that persist across runs, in
/// "prefs.json" in DataFolder::Path(). Reads and writes work on memory; the engine calls
/// FlushIfDirty() at the end of every frame and at exit, which writes the file atomically when
/// something changed. The file is loaded on first use, or by Load() once the data folder is set.
/// Each key holds one type: setting it with another type replaces the value, and reading it as
/// another type returns the default (GetFloat of an int key does not convert). Main thread only.
class PlayerPrefs {
public:
    /// Stores an int under `key`, replacing any value of any type. Keys must be UTF-8; any setter
    /// given one that is not logs one error line and changes nothing.
    static void SetInt(std::string_view key, int value);
    /// The int under `key`; `defaultValue` when the key is missing or holds another type.
    static int GetInt(std::string_view key, int defaultValue = 0);

    /// Stores a float under `key`; it reads back exactly after a reload (infinities and NaN too).
    static void SetFloat(std::string_view key, float value);
    /// The float under `key`; `defaultValue` when missing or of another type.
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);

    /// Stores a string under `key`; the text must be UTF-8 (else one error line, no change).
    static void SetString(std::string_view key, std::string_view value);
    /// The string under `key`; `defaultValue` (the empty string unless given) when missing or of
    /// another type.
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    /// True when `key` holds a value of any type.
    static bool HasKey(std::string_view key);
    /// Removes `key`; nothing happens if it is missing.
    static void DeleteKey(std::string_view key);
    /// Removes every key (the file is rewritten empty at the next flush).
    static void DeleteAll();

    /// Writes this run's changes to the file now. Another instance may share the data folder, so
    /// under an advisory lock on the folder the file is read again, the keys this process set or
    /// deleted since its last write are applied over it, and the result is written and becomes
    /// memory: keys the other instance stored are kept. False (with an error line) when the write
    /// failed; the old file then stays whole and the values stay in memory.
    static bool Save();
    /// Writes the file if a value changed since the last write. After a failed write it waits for
    /// the next change (or an explicit Save) before it tries again, so a full disk costs one
    /// error line, not one per frame.
    static void FlushIfDirty();
    /// True when memory holds changes the file does not have.
    static bool IsDirty();

    /// Every key with its value, sorted by key, for the engine's state dump.
    static std::vector<PrefEntry> Keys();

    /// Reads the file from the current data folder, dropping what memory held (unsaved changes
    /// included). A missing file means no keys. A file that cannot be parsed or holds values of
    /// the wrong shape is reported in one error line naming it, set aside as
    /// "prefs.json.corrupt-<time>", and the store starts empty. A file that cannot be read at all
    /// is left untouched and never overwritten in this run.
    static void Load();

    /// Forgets everything in memory without writing; the next access loads again.
    static void ResetForTests();

    /// The file name inside the data folder.
    static constexpr std::string_view FileName = "prefs.json";
};

}  // namespace Engine
