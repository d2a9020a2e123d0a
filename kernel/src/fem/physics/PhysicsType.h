#pragma once

#include <cstdint>

// The physics problem of a run; the coupling method adds the temperature.
enum class PhysicsType : std::int32_t { ElectricTransfer = 0 };
