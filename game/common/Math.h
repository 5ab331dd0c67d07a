#pragma once

// The engine's vectors, rotations, blends and random numbers under the gameplay namespace.
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Random.h"
#include "platform/core/Vector.h"

namespace Harnvik {

using Engine::Color;
using Engine::Mathf;
using Engine::Quaternion;
using Engine::Random;
using Engine::Vector2;
using Engine::Vector3;

}  // namespace Harnvik
