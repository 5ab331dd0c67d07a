#pragma once

namespace Engine {

/// Registers the content layer's asset loaders with Assets (object templates as Prefab).
/// Safe to call more than once.
void RegisterContentTypes();

}  // namespace Engine
