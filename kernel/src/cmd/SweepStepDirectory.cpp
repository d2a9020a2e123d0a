/*
 * Gives a sweep step its place on disk and a number derived from its change requests.
 * prepareSweepStepDirectory picks the directory, creates it and then records it with a copy of the
 * request data. getTaskId touches no files: it depends only on the identifiers, values and order
 * of the requests, so equal lists give equal ids.
 */
#include "cmd/SweepStepDirectory.h"

#include <sstream>
#include <string>

#include "cmd/SweepDirMapping.h"
#include "core/FileSystemHelpers.h"
#include "info/SimulationInfo.h"

namespace cmd {

boost::filesystem::path prepareSweepStepDirectory(const boost::filesystem::path& outputDirectory,
                                                  const std::vector<ChangeRequest>& requests,
                                                  SweepDirMapping* dirMapping, SimulationInfo* simulationInfo)
{
    if (requests.empty())
        return outputDirectory;
    const std::string name = dirMapping ? dirMapping->getDirectoryName(requests) : std::string();
    // An empty name leads to the output directory, whether there is no mapping or the mapping
    // returned an empty one.
    const boost::filesystem::path stepDirectory = name.empty() ? outputDirectory : outputDirectory / name;
    // A link planted in the step directory's place is replaced, never followed.
    if (stepDirectory == outputDirectory)
        createDirectory(stepDirectory);
    else
        createOutputDirectory(stepDirectory);
    if (simulationInfo) {
        SweepStepInfo info;
        info.path = stepDirectory.string();
        for (const auto& request : requests)
            info.changeRequests.push_back({static_cast<int>(request.type), request.value, request.identifier,
                                           request.target, request.conditions, request.getExtendedId()});
        simulationInfo->addSweepStepInfo(info);
    }
    return stepDirectory;
}

std::int32_t getTaskId(const std::vector<ChangeRequest>& requests)
{
    if (requests.empty())
        return 0;
    std::ostringstream text;
    text << std::fixed;
    // The later manipulator decides the notation, so 0.5 is hashed as 5.0000e-01. Values that
    // agree in this text give the same id.
    text << std::scientific;
    text.precision(4);
    for (const auto& request : requests)
        text << request.identifier << "_" << request.value << ":";
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : text.str()) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    // Low bits of 0xFFFFFFFF become -1, so ids can be negative.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(hash));
}

} // namespace cmd
