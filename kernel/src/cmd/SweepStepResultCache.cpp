/*
 * Keeps solved sweep steps so that a later step can start from the nearest one. store writes the
 * step's data to a numbered file and keeps only its requests in memory; findNearest picks an entry
 * by those requests and reads back just that one file. The entries, the id lists and the files
 * belong together, and both operations work on them under one mutex. Entries are not removed while
 * the cache lives, so the entry count serves as the next free file number.
 */
#include "cmd/SweepStepResultCache.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <cereal/archives/binary.hpp>

#include "cmd/SweepStepResultCacheEntry.h"
#include "core/FileSystemHelpers.h"

namespace cmd {

namespace {

const std::string potentialPrefix = "Condition.Dirichlet.Potential";
const std::string conditionPrefix = "Condition.";

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

void removeQuietly(const boost::filesystem::path& file)
{
    // The error_code overload reports file-system errors without throwing, which the destructor
    // relies on.
    boost::system::error_code ignored;
    boost::filesystem::remove(file, ignored);
}

} // namespace

bool SweepStepResultCache::DofDataBlockInfo::fitsCachedStep(std::size_t valueCount, std::size_t coordinateCount) const
{
    // Negative numbers are refused before the casts, which would turn them into huge unsigned
    // ones. The sum is taken in 64 bits, so it cannot overflow. With 300 values and 100 nodes,
    // start 200 and size 100 end at 300 and fit; start 250 ends at 350 and does not.
    if (start < 0 || size < 0)
        return false;
    const auto end = static_cast<std::uint64_t>(start) + static_cast<std::uint64_t>(size);
    return end <= valueCount && static_cast<std::size_t>(size) == coordinateCount;
}

SweepStepResultCache::SweepStepResultCache(const boost::filesystem::path& directory) : directory(directory) {}

SweepStepResultCache::~SweepStepResultCache()
{
    for (const auto& entry : entries)
        removeQuietly(getStepFilePath(entry.index));
}

boost::filesystem::path SweepStepResultCache::getStepFilePath(int index) const
{
    return directory / ("sweepStepResult_" + std::to_string(index) + ".bin");
}

void SweepStepResultCache::writeStepFile(int index, const std::vector<ChangeRequest>& requests,
                                         const std::vector<double>& values, const Coordinates& nodeCoordinates,
                                         const std::vector<DofDataBlockInfo>& blockInfos) const
{
    const SweepStepResultCacheEntry entry{requests, values, nodeCoordinates, blockInfos};
    const auto file = getStepFilePath(index);
    // A step that cannot be cached only costs the later steps their warm start.
    std::unique_ptr<OutputFile> output;
    try {
        output = std::make_unique<OutputFile>(file);
    } catch (const std::runtime_error&) {
        // The caller is not told: store still adds the entry, and findNearest returns false if it
        // picks an entry whose file cannot be opened.
        return;
    }
    // A truncated file would later fail the step that reads it: a failed write leaves none.
    try {
        cereal::BinaryOutputArchive archive(output->stream());
        archive(entry);
    } catch (const cereal::Exception& e) {
        output->stream().flush();
        output->throwIfWriteFailed();
        throw std::logic_error(e.what());
    }
    output->commit();
}

void SweepStepResultCache::store(const std::vector<ChangeRequest>& requests, const std::vector<double>& values,
                                 const Coordinates& nodeCoordinates, const std::vector<DofDataBlockInfo>& blockInfos)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& entry : entries) {
        bool matches = true;
        // Only the cached requests have to be found, so extra requests in the new step do not
        // prevent a match, and an entry with an empty list matches any step.
        for (const auto& cached : entry.changeRequests) {
            bool found = false;
            for (const auto& request : requests)
                if (cached == request) {
                    found = true;
                    break;
                }
            if (!found) {
                matches = false;
                break;
            }
        }
        if (matches) {
            writeStepFile(entry.index, requests, values, nodeCoordinates, blockInfos);
            return;
        }
    }
    const auto index = static_cast<std::int32_t>(entries.size());
    // The file is written before the entry is added: if the write throws, the lists stay as they
    // were and the number is used again.
    writeStepFile(index, requests, values, nodeCoordinates, blockInfos);
    std::vector<std::string> ids;
    ids.reserve(requests.size());
    for (const auto& request : requests)
        ids.push_back(request.getExtendedId());
    const auto known = std::find(signatures.begin(), signatures.end(), ids);
    // Computed before push_back, which can invalidate the iterator. For an unknown id list this is
    // the old size, hence the position the new list gets.
    const auto signature = static_cast<std::size_t>(known - signatures.begin());
    if (known == signatures.end())
        signatures.push_back(std::move(ids));
    entries.push_back({requests, index, signature});
}

bool SweepStepResultCache::findNearest(const std::vector<ChangeRequest>& requests, std::vector<double>& values,
                                       Coordinates& nodeCoordinates, std::vector<DofDataBlockInfo>& blockInfos)
{
    std::lock_guard<std::mutex> lock(mutex);

    std::string key;
    std::vector<std::string> requestIds;
    requestIds.reserve(requests.size());
    for (const auto& request : requests) {
        requestIds.push_back(request.getExtendedId());
        const std::string& id = requestIds.back();
        // A Dirichlet potential takes over the key even from an earlier condition, while any other
        // condition counts only as long as no key is set.
        if (startsWith(id, potentialPrefix))
            key = potentialPrefix;
        else if (startsWith(id, conditionPrefix) && key.empty())
            key = request.identifier;
    }

    // Per id list: the pairs (cached request, request) of equal id, in the order they are
    // compared, and whether the pair is the key parameter.
    struct Pair {
        std::size_t cached;
        std::size_t request;
        bool isKey;
    };
    std::vector<std::vector<Pair>> pairsOf(signatures.size());
    // Tells an id list not yet paired from one that was paired and shares no id with the requests.
    std::vector<bool> paired(signatures.size(), false);
    const Entry* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (const auto& entry : entries) {
        std::vector<Pair>& pairs = pairsOf[entry.signature];
        if (!paired[entry.signature]) {
            const auto& ids = signatures[entry.signature];
            for (std::size_t c = 0; c < ids.size(); ++c) {
                // An empty key is excluded because it would be a prefix of every id.
                const bool isKey = !key.empty() && startsWith(ids[c], key);
                for (std::size_t r = 0; r < requestIds.size(); ++r)
                    if (requestIds[r] == ids[c])
                        pairs.push_back({c, r, isKey});
            }
            paired[entry.signature] = true;
        }
        bool ok = true;
        // Without a key pair the distance stays at the maximum, and the strict comparison below
        // then never picks the entry.
        double distance = std::numeric_limits<double>::max();
        for (const Pair& pair : pairs) {
            const double cached = entry.changeRequests[pair.cached].value;
            const double wanted = requests[pair.request].value;
            if (pair.isKey)
                distance = std::abs(cached - wanted);
            else if (!(cached == wanted))
                ok = false;
        }
        // For a wanted key value of 0.6, cached steps at 0.4 and 0.5 lie about 0.2 and 0.1 away,
        // so 0.5 wins. On a tie the earlier entry stays.
        if (ok && bestDistance > distance) {
            best = &entry;
            bestDistance = distance;
        }
    }
    if (!best)
        return false;

    std::ifstream stream(getStepFilePath(best->index).string(), std::ios::binary | std::ios::in);
    if (!stream.is_open())
        return false;
    SweepStepResultCacheEntry entry;
    try {
        cereal::BinaryInputArchive archive(stream);
        archive(entry);
    } catch (const cereal::Exception& e) {
        throw std::logic_error(e.what());
    }
    // Handed over only after the whole record was read, so a failed read leaves the caller's data
    // untouched.
    values = std::move(entry.values);
    nodeCoordinates = std::move(entry.nodeCoordinates);
    blockInfos = std::move(entry.dofDataBlockInfos);
    return true;
}

} // namespace cmd
