#pragma once

// Lets a layer mask be a designer field: content writes it as one int (bit i = layer i).
#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

namespace Engine::detail {
template <>
struct FieldTraits<LayerMask> {
    static_assert(sizeof(LayerMask) == sizeof(int));
    static void Describe(FieldInfo& f) { f.kind = FieldKind::Int; }
};
}  // namespace Engine::detail
