#pragma once

#include <cstdint>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "cmd/ChangeRequest.h"

class SimulationInfo;

namespace cmd {

class SweepDirMapping;

// The step directory of a sweep task: the output directory joined with the mapping's name for
// the requests (the output directory itself without a mapping), created with its parents and
// recorded as a SweepStepInfo when a run record is given. Nothing happens for an empty list;
// the output directory is returned unchanged.
boost::filesystem::path prepareSweepStepDirectory(const boost::filesystem::path& outputDirectory,
                                                  const std::vector<ChangeRequest>& requests,
                                                  SweepDirMapping* dirMapping, SimulationInfo* simulationInfo);

// 64-bit FNV-1a over "identifier_value:" per request (value in scientific notation with four
// decimals), cut to its low 32 bits; 0 for an empty list.
std::int32_t getTaskId(const std::vector<ChangeRequest>& requests);

} // namespace cmd
