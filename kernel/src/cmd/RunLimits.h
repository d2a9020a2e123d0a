#pragma once

#include <cstdint>

#include "core/Config.h"
#include "input/SimulationParameters.h"

namespace cmd {

// Most combinations of swept values one run may hold: every combination is a task with its own
// parameter copy and step directory, all made before the first step.
constexpr std::uint64_t maxSweepCombinations = 10000;

// Most files one run may be expected to write (stored results and exported mesh files).
constexpr std::uint64_t maxRunOutputFiles = 1000000;

// The number of combinations of the sweep (1 without one), saturating instead of overflowing.
std::uint64_t countSweepCombinations(const input::SimulationParameters& parameters);

// Files one time step leaves: a stored result per electrode and characterisation (file
// storage only) and an exported mesh file per electrode, and one for the characterisations,
// per mesh exporter. A lower bound: a run may write a few more.
std::uint64_t estimateFilesPerTimeStep(const input::SimulationParameters& parameters, const core::Config& config);

// Throws std::invalid_argument before anything is made when the sweep has more combinations
// than maxSweepCombinations.
void checkSweepCombinations(const input::SimulationParameters& parameters);

// The same check, then the expected file count (time steps × files per step × combinations)
// against maxRunOutputFiles.
void checkRunSize(const input::SimulationParameters& parameters, const core::Config& config);

} // namespace cmd
