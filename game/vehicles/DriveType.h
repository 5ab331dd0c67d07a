#pragma once

#include <cstdint>

namespace Harnvik {

/// Which wheels of a car get the motor torque.
enum class DriveType : std::int32_t { RearWheelDrive = 0, FrontWheelDrive = 1, AllWheelDrive = 2 };

}  // namespace Harnvik
