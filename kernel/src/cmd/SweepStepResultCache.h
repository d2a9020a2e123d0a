#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <cereal/cereal.hpp>

#include "cmd/ChangeRequest.h"

namespace cmd {

// Converged sweep steps kept for the warm start of later steps: the request lists in memory,
// the data of each step in "sweepStepResult_<index>.bin" in the sweep's output directory.
// Every operation holds the cache's own mutex, file input and output included.
class SweepStepResultCache {
public:
    // Where one solution-quantity block lies in the cached values.
    struct DofDataBlockInfo {
        std::int32_t index = 0;
        std::int32_t solverBlockIndex = 0;
        std::int32_t meshIdentifier = 0;
        std::int32_t pdeType = 0;
        std::int32_t solutionQuantity = 0;
        std::int32_t start = 0;
        std::int32_t size = 0;

        // The block lies inside the cached values and has one value per cached node, so the
        // warm start can resample it onto a new mesh.
        bool fitsCachedStep(std::size_t valueCount, std::size_t coordinateCount) const;

        template <class Archive>
        void serialize(Archive& ar, std::uint32_t const /*version*/)
        {
            ar(index, solverBlockIndex, meshIdentifier, pdeType, solutionQuantity, start, size);
        }
    };

    using Coordinates = std::vector<std::pair<double, double>>;

    explicit SweepStepResultCache(const boost::filesystem::path& directory);
    SweepStepResultCache(const SweepStepResultCache&) = delete;
    SweepStepResultCache& operator=(const SweepStepResultCache&) = delete;
    // Deletes every step file; file-system errors are ignored.
    virtual ~SweepStepResultCache();

    // Rewrites the file of the first entry whose requests all occur in `requests`, else adds an entry.
    void store(const std::vector<ChangeRequest>& requests, const std::vector<double>& values,
               const Coordinates& nodeCoordinates, const std::vector<DofDataBlockInfo>& blockInfos);
    // The cached step nearest in the key parameter (the Dirichlet potential, else the first
    // Condition identifier) whose other shared parameters are equal; false leaves the outputs alone.
    bool findNearest(const std::vector<ChangeRequest>& requests, std::vector<double>& values,
                     Coordinates& nodeCoordinates, std::vector<DofDataBlockInfo>& blockInfos);

    boost::filesystem::path getStepFilePath(int index) const;
    void writeStepFile(int index, const std::vector<ChangeRequest>& requests, const std::vector<double>& values,
                       const Coordinates& nodeCoordinates, const std::vector<DofDataBlockInfo>& blockInfos) const;

private:
    struct Entry {
        std::vector<ChangeRequest> changeRequests;
        std::int32_t index = 0;
        // Into signatures: the extended ids of the requests, in their order.
        std::size_t signature = 0;
    };

    std::mutex mutex;
    std::list<Entry> entries;
    // The distinct id lists of the entries (a sweep has one): a look-up compares the ids once per
    // list and then only the values of each entry.
    std::vector<std::vector<std::string>> signatures;
    boost::filesystem::path directory;
};

} // namespace cmd
