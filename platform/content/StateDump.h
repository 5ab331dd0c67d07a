#pragma once

#include <string>

namespace Engine {

class World;

/// The world's state as JSON, for determinism checks (`--dump-state`): every node depth-first in
/// scene order with its path, tag, layer, active flags, world position and Euler angles; every
/// component's type, enabled flag, designer fields and state values (node references as node
/// paths, component references as node path and type, assets as their content paths, enums by
/// name); the time scale; the preference store's keys and values. Floats are rounded to 4
/// decimals (and -0 written as 0) so that noise below that does not make two runs differ.
std::string StateDumpString(const World& world);

/// Writes StateDumpString(world) to `path` atomically; false (after one error line) on failure.
bool WriteStateDump(const World& world, const std::string& path);

}  // namespace Engine
