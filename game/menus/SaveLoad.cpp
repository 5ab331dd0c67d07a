/*
 * Holds the player's settings in one shared record and converts it to and from an object stream on
 * disk. Saving goes from record to stream object to bytes to file; loading runs the same path
 * backwards and checks the type name, member count and member types on the way. The shared record
 * is replaced only after the last check passes, so a failed load leaves the getters returning what
 * they did before.
 */
#include "game/menus/SaveLoad.h"

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/DataFolder.h"
#include "platform/store/FileIO.h"
#include "platform/store/ObjectStream.h"

namespace Harnvik {
namespace {

PlayerPreferences& Current() {
    static PlayerPreferences record;
    return record;
}

// Member names as they stand in the file, used for both writing and lookup. Changing one makes
// FromStream refuse existing files, which are then set aside.
constexpr const char* kAutoShoot = "_isAutoShoot";
constexpr const char* kSensitivity = "_touchpadSensitivity";
constexpr const char* kAimingSensitivity = "_touchpadAimingSensitivity";

Engine::StreamObject ToStream(const PlayerPreferences& p) {
    Engine::StreamObject object;
    object.libraryName = std::string(SaveLoad::LibraryName);
    object.typeName = std::string(SaveLoad::TypeName);
    // The value types matter as much as the names: FromStream accepts exactly a bool and two
    // floats, so a setter or getter changed to double would break reading back.
    object.members = {{kAutoShoot, p.IsAutoShoot()},
                      {kSensitivity, p.TouchpadSensitivity()},
                      {kAimingSensitivity, p.TouchpadAimingSensitivity()}};
    return object;
}

/// The record the stream holds, or the reason it is not a PlayerPreferences.
bool FromStream(const Engine::StreamObject& object, PlayerPreferences& out, std::string& why) {
    if (object.typeName != SaveLoad::TypeName) {
        why = "it holds a '" + object.typeName + "', not a " + std::string(SaveLoad::TypeName);
        return false;
    }
    // Together with the three lookups below, the count rules out extra members as well as absent
    // ones.
    if (object.members.size() != 3) {
        why = "it has " + std::to_string(object.members.size()) + " members instead of 3";
        return false;
    }
    const auto* autoShoot = object.Find(kAutoShoot);
    const auto* sensitivity = object.Find(kSensitivity);
    const auto* aiming = object.Find(kAimingSensitivity);
    // The null tests must stay ahead of the type tests, which dereference the pointers.
    if (!autoShoot || !sensitivity || !aiming || !std::holds_alternative<bool>(autoShoot->value) ||
        !std::holds_alternative<float>(sensitivity->value) || !std::holds_alternative<float>(aiming->value)) {
        why = "its members are not the three settings with their types";
        return false;
    }
    // Nothing is written to out until every check has passed, so a refused stream leaves it
    // unchanged.
    out.SetIsAutoShoot(std::get<bool>(autoShoot->value));
    out.SetTouchpadSensitivity(std::get<float>(sensitivity->value));
    out.SetTouchpadAimingSensitivity(std::get<float>(aiming->value));
    return true;
}

}  // namespace

bool SaveLoad::IsAutoShoot() { return Current().IsAutoShoot(); }
void SaveLoad::SetIsAutoShoot(bool value) { Current().SetIsAutoShoot(value); }
float SaveLoad::TouchpadSensitivity() { return Current().TouchpadSensitivity(); }
void SaveLoad::SetTouchpadSensitivity(float value) { Current().SetTouchpadSensitivity(value); }
float SaveLoad::TouchpadAimingSensitivity() { return Current().TouchpadAimingSensitivity(); }
void SaveLoad::SetTouchpadAimingSensitivity(float value) { Current().SetTouchpadAimingSensitivity(value); }

std::string SaveLoad::FilePath() { return Engine::DataFolder::Path() + std::string(_playerPreferencesPath); }

bool SaveLoad::SavePlayerPreferences() {
    // Encoding is finished before the file is touched, so a record that cannot be encoded leaves
    // the existing file alone.
    const auto bytes = Engine::ObjectStream::Write(ToStream(Current()));
    if (!bytes) {
        Engine::Log::Error("SaveLoad: the settings record cannot be encoded; nothing written.");
        return false;
    }
    return Engine::File::WriteAllBytesAtomic(FilePath(), *bytes);
}

SaveLoad::LoadResult SaveLoad::LoadPlayerPreferences() {
    const std::string path = FilePath();
    // An absent file is a normal case, such as a first start, and is told apart from a bad one: no
    // error line, nothing set aside.
    if (!Engine::File::Exists(path)) return LoadResult::NoFile;

    std::string why;
    PlayerPreferences loaded;
    // Three ways to fail meet below the if: unreadable file, undecodable bytes, wrong record. Each
    // fills why, and only full success returns from inside.
    if (const auto bytes = Engine::File::ReadAllBytes(path)) {
        const auto stream = Engine::ObjectStream::Read(*bytes);
        if (!stream.object)
            why = "it is not a settings stream (" + stream.error + ")";
        else if (FromStream(*stream.object, loaded, why)) {
            Current() = loaded;
            return LoadResult::Loaded;
        }
    } else {
        why = "it cannot be read";
    }
    // Kept aside, not overwritten by the next save: its bytes stay for whoever wants them back.
    std::string aside;
    // If the rename fails, the message leaves out the new name and the result is still Failed.
    if (Engine::File::SetAside(path, &aside))
        Engine::Log::Error("SaveLoad: settings file '" + path + "' is unusable: " + why + "; kept as '" +
                           aside + "', the settings stay as they were.");
    else
        Engine::Log::Error("SaveLoad: settings file '" + path + "' is unusable: " + why +
                           "; the settings stay as they were.");
    return LoadResult::Failed;
}

void SaveLoad::ResetForTests() { Current() = PlayerPreferences(); }

}  // namespace Harnvik
