/*
 * Keeps one KeyBindings object for the process and moves it to and from a settings file. Load
 * starts from the defaults and overlays the entries it can parse; Save writes every action and
 * slot. Both build their entry names through EntryName, so reading and writing agree.
 */
#include "game/input/BindingsStore.h"

#include "platform/core/Log.h"
#include "platform/store/ConfigFolder.h"
#include "platform/store/SettingsFile.h"

namespace Harnvik {
namespace {

KeyBindings& Bindings() {
    // Built on the first call, so it is ready however early a caller asks.
    static KeyBindings bindings;
    return bindings;
}

std::string EntryName(BindingAction action, int slot) {
    // Slots count from 0 in code and from 1 in the file: slot 0 of "jump" is "jump.1".
    return std::string(KeyBindings::FileName(action)) + "." + std::to_string(slot + 1);
}

}  // namespace

KeyBindings& BindingsStore::Current() { return Bindings(); }

std::string BindingsStore::FilePath() { return Engine::ConfigFolder::Path() + "/" + std::string(FileName); }

BindingsStore::LoadResult BindingsStore::Load() {
    // Reset before reading: a failed read leaves the defaults in force, and loading again drops
    // unsaved changes.
    Bindings() = KeyBindings{};
    Engine::SettingsFile file;
    const std::string path = FilePath();
    if (const LoadResult read = file.Load(path, "Bindings"); read != LoadResult::Loaded) return read;
    std::string bad;
    for (std::size_t i = 0; i < KeyBindings::kActions; ++i) {
        const auto action = static_cast<BindingAction>(i);
        for (int slot = 0; slot < KeyBindings::kSlots; ++slot) {
            const std::string entry = EntryName(action, slot);
            if (!file.Has(entry)) continue;
            const auto text = file.Text(entry);
            const auto binding = text ? InputBinding::FromName(*text) : std::nullopt;
            if (binding) {
                Bindings().Set(action, slot, *binding);
            } else {
                bad += (bad.empty() ? "" : ", ") + entry;
            }
        }
    }
    if (!bad.empty())
        Engine::Log::Error("Bindings: '" + path + "': not a key or mouse button: " + bad +
                           "; those keep their defaults");
    // Rejected entries do not alter the result; they show up only in the log.
    return LoadResult::Loaded;
}

bool BindingsStore::Save() {
    Engine::SettingsFile file;
    for (std::size_t i = 0; i < KeyBindings::kActions; ++i) {
        const auto action = static_cast<BindingAction>(i);
        for (int slot = 0; slot < KeyBindings::kSlots; ++slot)
            file.Set(EntryName(action, slot), Bindings().Get(action, slot).Name());
    }
    return file.Save(FilePath());
}

void BindingsStore::ResetForTests() { Bindings() = KeyBindings{}; }

}  // namespace Harnvik
