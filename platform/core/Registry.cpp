/*
 * Keeps the process-wide tables that map C++ types and registered names to their descriptions. The
 * templates in the header obtain an entry through Slot or EnumSlot and fill it in; later lookups
 * by name or type return pointers into the same tables. Entries are not removed, so those pointers
 * last as long as the tables.
 */
#include "platform/core/Registry.h"

#include <algorithm>
#include <map>

#include "platform/core/Log.h"

namespace Engine {
namespace {
struct Tables {
    // Held by pointer so that a rehash leaves each TypeInfo where it is; byName, all and the cache
    // in Registry::Of keep its raw address.
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::vector<const TypeInfo*> all;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums;
};
Tables& T() {
    static Tables tables;
    return tables;
}
}  // namespace

std::string EnumInfo::NameOf(int value) const {
    for (const auto& [n, v] : values)
        if (v == value) return n;
    return {};
}

bool EnumInfo::ValueOf(std::string_view valueName, int& out) const {
    for (const auto& [n, v] : values)
        if (n == valueName) {
            out = v;
            return true;
        }
    return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const auto& f : _fields)
        if (f.name == name) return &f;
    return nullptr;
}

bool TypeInfo::Call(Component& target, std::string_view method) const {
    auto it = _methods.find(std::string(method));
    if (it == _methods.end()) return false;
    it->second(target);
    return true;
}

bool TypeInfo::HasMethod(std::string_view method) const { return _methods.count(std::string(method)) != 0; }

// Callers run Reflect only when `created` comes back true, which keeps a type that is first used
// through Of and registered later from listing its fields twice.
TypeInfo& Registry::Slot(std::type_index type, bool* created) {
    auto& slot = T().byType[type];
    *created = !slot;
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        T().all.push_back(slot.get());
    }
    return *slot;
}

void Registry::Name(TypeInfo& info, std::string name) {
    auto& byName = T().byName;
    // On a clash the first owner keeps the name and the newcomer stays reachable by type and
    // through All. Giving a type its own name again is no clash.
    if (auto it = byName.find(name); it != byName.end() && it->second != &info) {
        Log::Error("Registry: two types registered as '" + name + "'");
        return;
    }
    if (!info._name.empty()) byName.erase(info._name);
    info._name = std::move(name);
    byName[info._name] = &info;
}

const TypeInfo* Registry::Find(std::string_view name) {
    auto it = T().byName.find(name);
    return it == T().byName.end() ? nullptr : it->second;
}

const std::vector<const TypeInfo*>& Registry::All() { return T().all; }

// Creates an empty entry for an unknown enum, so a field described before its enum is registered
// holds a pointer that Registry::Enum fills in later.
EnumInfo& Registry::EnumSlot(std::type_index type) {
    auto& slot = T().enums[type];
    if (!slot) slot = std::make_unique<EnumInfo>();
    return *slot;
}

const EnumInfo* Registry::FindEnum(std::type_index type) {
    auto it = T().enums.find(type);
    return it == T().enums.end() ? nullptr : it->second.get();
}

}  // namespace Engine
