#include "meshing/meshers/MesherLimits.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include <boost/geometry.hpp>

#include "meshing/meshers/MesherBaseclass.h"

namespace meshing {

namespace {

std::string shortNumber(double value)
{
    std::ostringstream out;
    out.precision(3);
    out << value;
    return out.str();
}

double meshedArea(const MesherBaseclass& mesher)
{
    double area = 0.0;
    for (const auto& polygon : mesher.buildPolygons()) {
        if (polygon.isOuter) {
            area += std::abs(boost::geometry::area(polygon.ring));
        }
    }
    return area;
}

} // namespace

platform::ProcessLimits defaultMesherLimits()
{
    constexpr std::uint64_t kCap = std::uint64_t{16} << 30;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::uint64_t half = kCap;
    if (pages > 0 && pageSize > 0) {
        half = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
    }
    platform::ProcessLimits limits;
    limits.memoryBytes = std::min(half, kCap);
    limits.time = std::chrono::minutes(10);
    return limits;
}

double estimatedNodeCount(const MesherBaseclass& mesher, double hmax, double nodesPerCell)
{
    const double area = meshedArea(mesher);
    const auto& refinement = mesher.refinementDefinition();
    const auto& sizes = refinement.targetSizes;
    if (refinement.refinedStep && !sizes.empty()) {
        // every previous node stands for an equal share of the area
        const double share = area / static_cast<double>(sizes.size());
        double sum = 0.0;
        for (double h : sizes) {
            if (h > 0.0 && std::isfinite(h)) {
                h = std::min(h, hmax);
                sum += share / (h * h);
            }
        }
        return nodesPerCell * sum;
    }
    return nodesPerCell * area / (hmax * hmax);
}

double checkNodeEstimate(const std::string& mesherName, const MesherBaseclass& mesher, double hmax, int maxNodes,
                         double nodesPerCell)
{
    if (!(hmax > 0.0) || !std::isfinite(hmax)) {
        throw std::invalid_argument(mesherName + " mesher: hmax must be a positive number (" + shortNumber(hmax) + ")");
    }
    const double estimate = estimatedNodeCount(mesher, hmax, nodesPerCell);
    if (estimate > static_cast<double>(maxNodes)) {
        throw std::invalid_argument(mesherName + " mesher: hmax " + shortNumber(hmax) + " on an area of " +
                                    shortNumber(meshedArea(mesher)) + " gives about " + shortNumber(estimate) +
                                    " nodes, more than maxnodes " + std::to_string(maxNodes) +
                                    "; not meshed: raise hmax or maxnodes");
    }
    return estimate;
}

std::string byteText(std::uint64_t bytes)
{
    const double mb = static_cast<double>(bytes) / 1e6;
    return mb >= 1000.0 ? shortNumber(mb / 1000.0) + " GB" : shortNumber(mb) + " MB";
}

} // namespace meshing
