#pragma once

#include <cstdint>
#include <string>

#include "platform/ChildProcess.h"

namespace meshing {

class MesherBaseclass;

// Nodes per area/hmax² a mesher makes on a plain sheet, measured on a 10 × 2
// rectangle: Netgen 1.35, 1.21, 1.18, 1.16 for hmax 0.5, 0.1, 0.05, 0.01;
// ffbamg 1.38, 1.12, 1.10, 1.08 for hmax 0.5, 0.1, 0.05, 0.02. The boundary
// adds to coarse meshes only, so the fine-mesh values are the lower bound.
constexpr double kNetgenNodesPerCell = 1.15;
constexpr double kBamgNodesPerCell = 1.07;

// ffbamg reserves this much per allowed node (-nbv) before it meshes.
constexpr double kBamgBytesPerNode = 84.0;

// The address space and run time given to one mesher process: half the
// machine's memory, at most 16 GiB; ten minutes.
platform::ProcessLimits defaultMesherLimits();

// Expected node count of the mesh of the held geometry: nodes per cell times
// area / hmax², or, in a refinement step, summed over the previous nodes'
// target sizes (each at most hmax). 0 when there is nothing to measure.
double estimatedNodeCount(const MesherBaseclass& mesher, double hmax, double nodesPerCell);

// Throws std::invalid_argument, before any meshing, when the estimate exceeds
// maxNodes or hmax is no positive number; returns the estimate.
double checkNodeEstimate(const std::string& mesherName, const MesherBaseclass& mesher, double hmax, int maxNodes,
                         double nodesPerCell);

// "1.5 GB" and the like, for messages.
std::string byteText(std::uint64_t bytes);

} // namespace meshing
