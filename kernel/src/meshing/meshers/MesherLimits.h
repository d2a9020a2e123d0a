#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "meshing/geometry/GeometryDefinition.h"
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

// Nodes an edge shorter than hmax adds beyond area / hmax²: it is a mesh edge of its own, and the
// mesh grades from its length up to hmax around it. Measured with Netgen at hmax 0.5 (circles of
// 100 to 2000 segments, the side of a 10 x 2 sheet drawn in 40 to 400 segments): 6.6 to 11.7 per
// edge of length s, times 1 - s/hmax; the lower end counts, as an estimate must not refuse a
// mesh that fits.
constexpr double kNodesPerShortEdge = 6.0;

// How far a refinement step's estimate may run above the mesh it gets: the check before meshing
// allows that much, the finished mesh is held to maxnodes itself. Measured on the 40 x 10 strip
// of examples/bamg-refinement: Netgen 1.0, 1.2, 1.35, 1.48, 1.60, 1.68 in steps 1 to 6, ffbamg
// 0.39, 0.89, 0.91 in steps 1 to 3 (the target sizes held to hmin, as ffbamg does).
constexpr double kRefinedOvershoot = 2.5;

// Nodes that the drawn edges shorter than hmax add (kNodesPerShortEdge each, scaled).
double boundaryNodeCount(const GeometryDefinition& geometry, double hmax);
std::size_t shortEdgeCount(const GeometryDefinition& geometry, double hmax);
double shortestEdgeLength(const GeometryDefinition& geometry);

// Nodes inside the held geometry: nodes per cell times area / hmax², or, in a refinement step,
// summed over the previous nodes' target sizes (each between hmin, where the mesher keeps to
// it, and hmax; each node standing for an area in proportion to the square of its
// nearest-neighbour distance). 0 when there is nothing to measure.
double interiorNodeCount(const MesherBaseclass& mesher, double hmax, double nodesPerCell, double hmin = 0.0);

// Expected node count of the mesh of the held geometry: the interior count plus the nodes
// around short drawn edges, and at least the geometry's vertex count.
double estimatedNodeCount(const MesherBaseclass& mesher, double hmax, double nodesPerCell, double hmin = 0.0);

// Throws std::invalid_argument, before any meshing, when the estimate exceeds
// maxNodes (in a refinement step kRefinedOvershoot times maxNodes) or hmax is no
// positive number; returns the estimate.
double checkNodeEstimate(const std::string& mesherName, const MesherBaseclass& mesher, double hmax, int maxNodes,
                         double nodesPerCell, double hmin = 0.0);

// Throws std::invalid_argument with the count when a finished mesh has more than maxNodes nodes.
void checkMeshedNodeCount(const std::string& mesherName, const MesherBaseclass& mesher, std::size_t nodes,
                          double hmax, int maxNodes);

// "1.5 GB" and the like, for messages.
std::string byteText(std::uint64_t bytes);

} // namespace meshing
