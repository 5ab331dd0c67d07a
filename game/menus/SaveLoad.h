#pragma once

#include <string>
#include <string_view>

#include "game/menus/PlayerPreferences.h"

namespace Harnvik {

/// Owns the one in-memory PlayerPreferences of the process and its settings file,
/// "playerPreferences.tpsn" in the data folder. The record exists from first use with the
/// defaults, so every reader gets valid values; setting a property changes memory only, until
/// SavePlayerPreferences writes the file. The game loads the file once at start (so stored
/// settings reach the play scene even when the settings screen never opens) and again when the
/// settings screen opens. Main thread only.
class SaveLoad {
public:
    SaveLoad() = delete;

    /// File name with its leading slash, appended to the data folder's path.
    static constexpr std::string_view _playerPreferencesPath = "/playerPreferences.tpsn";
    /// Module display name written into the file's library record. Files naming another module
    /// are read all the same: only the record's type and members decide.
    static constexpr std::string_view LibraryName =
        "Harnvik, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    /// Full type name of the record in the file.
    static constexpr std::string_view TypeName = "Harnvik.PlayerPreferences";

    static bool IsAutoShoot();
    static void SetIsAutoShoot(bool value);
    static float TouchpadSensitivity();
    static void SetTouchpadSensitivity(float value);
    static float TouchpadAimingSensitivity();
    static void SetTouchpadAimingSensitivity(float value);

    /// Writes the record to the settings file atomically (temporary file, flush, rename), so an
    /// interrupted write leaves the old file whole. False (one error line from the file layer)
    /// when the write failed; the caller then stops what it was doing. Memory is unchanged.
    static bool SavePlayerPreferences();

    enum class LoadResult {
        Loaded,  ///< the file's values replaced the record
        NoFile,  ///< no settings file: the record stays
        Failed,  ///< unreadable, truncated, garbled or foreign: record unchanged, file set aside
    };
    /// Reads the settings file and replaces the record only when the file holds a whole
    /// PlayerPreferences. A file that cannot be used is reported in one error line and renamed
    /// to "playerPreferences.tpsn.corrupt-<time>" beside it, so a later save never overwrites it.
    static LoadResult LoadPlayerPreferences();

    /// The settings file's full path in the current data folder.
    static std::string FilePath();

    /// Back to the defaults, as at process start.
    static void ResetForTests();
};

}  // namespace Harnvik
