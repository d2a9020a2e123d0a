#pragma once

#include <cstdint>

#include "core/Config.h"
#include "input/SimulationParameters.h"

namespace cmd {

// Most combinations of swept values one run may hold; the input reader checks it before it
// expands any range.
using input::maxSweepCombinations;

// Most files one run may be expected to write (stored results and exported mesh files).
constexpr std::uint64_t maxRunOutputFiles = 1000000;

// The number of combinations of the sweep (1 without one), saturating instead of overflowing.
std::uint64_t countSweepCombinations(const input::SimulationParameters& parameters);

// Files one time step leaves: a stored result per electrode and characterisation (file
// storage only) and, for each exporter run of the export that writes mesh files, one per
// electrode and one for the characterisations. A lower bound: a run may write a few more.
std::uint64_t estimateFilesPerTimeStep(const input::SimulationParameters& parameters, const core::Config& config);

// Throws std::invalid_argument before anything is made when the sweep has more combinations
// than maxSweepCombinations.
void checkSweepCombinations(const input::SimulationParameters& parameters);

// The same check, then the expected file count (time steps × files per step × combinations)
// against maxRunOutputFiles.
void checkRunSize(const input::SimulationParameters& parameters, const core::Config& config);

} // namespace cmd
