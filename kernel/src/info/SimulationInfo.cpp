/*
 * Collects the facts of a run in lists and writes them out as one cereal archive. Appenders hold
 * mutex_ for one insertion, or for a search and merge in the case of out-of-range curve values.
 * Writing goes through a temporary file beside the target and takes the global serialization lock,
 * not mutex_, so appends have to be finished before it starts. Failing to open, close or rename
 * gives false, while a failure during archiving leaves as an exception.
 */
#include "info/SimulationInfo.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>
#include <boost/thread/lock_guard.hpp>
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/archives/xml.hpp>

#include "core/GlobalLocks.h"
#include "core/logging/LogService.h"

namespace {
template <class T>
void lockedAppend(std::mutex& mutex, std::vector<T>& list, const T& entry)
{
    // push_back may move the whole list to new storage, so two threads must not append at the same
    // time.
    std::lock_guard<std::mutex> lock(mutex);
    list.push_back(entry);
}

void removeQuietly(const boost::filesystem::path& p)
{
    // With an error_code, remove reports file system errors there instead of throwing, so a failed
    // clean-up cannot replace the failure the caller is reporting.
    boost::system::error_code ec;
    boost::filesystem::remove(p, ec);
}
} // namespace

void SimulationInfo::addExportedFileDetails(const ExportedFileDetails& details)
{
    lockedAppend(mutex_, exportedFileDetailsList, details);
}

void SimulationInfo::addImportedJVCurveOOB(const std::string& materialName, double value)
{
    // Takes no lock here: the batch method locks mutex_ itself, and std::mutex must not be locked
    // twice by one thread.
    addImportedJVCurveOOBs(materialName, value, value, value, 1);
}

// Merges a batch into the entry of its material. For a new material, a single value 1.2 followed
// by a batch with first 0.9, lowest 0.8, highest 1.5 and count 3 gives first 1.2, lowest 0.8,
// highest 1.5 and count 4.
void SimulationInfo::addImportedJVCurveOOBs(const std::string& materialName, double first, double lowest,
                                            double highest, long long count)
{
    // An empty batch has no meaningful first, lowest or highest value and must not create an
    // entry.
    if (count <= 0)
        return;
    // Search and insertion share one lock; otherwise two threads could both miss the material and
    // add it twice.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(importedJVCurveOOBs.begin(), importedJVCurveOOBs.end(),
                           [&](const ImportedJVCurveOOB& e) { return e.materialName == materialName; });
    if (it == importedJVCurveOOBs.end()) {
        ImportedJVCurveOOB entry;
        entry.materialName = materialName;
        entry.firstOOBValue = first;
        entry.lowestOOBValue = lowest;
        entry.highestOOBValue = highest;
        // Starts at 0 because the shared update below adds the count for new and existing entries
        // alike.
        entry.oobCount = 0;
        importedJVCurveOOBs.push_back(entry);
        // push_back may have invalidated the iterator, so it is taken again from the end.
        it = importedJVCurveOOBs.end() - 1;
    }
    it->oobCount += static_cast<decltype(it->oobCount)>(count);
    it->lowestOOBValue = std::min(it->lowestOOBValue, lowest);
    it->highestOOBValue = std::max(it->highestOOBValue, highest);
}

void SimulationInfo::addSweepStepInfo(const SweepStepInfo& info) { lockedAppend(mutex_, sweepStepInfos, info); }

void SimulationInfo::addGlobalDataInfo(const GlobalDataInfo& info) { lockedAppend(mutex_, globalDataInfos, info); }

void SimulationInfo::addSolarCellCharacterizationData(const SolarCellCharacterizationData& data)
{
    lockedAppend(mutex_, solarCellCharacterizationData, data);
}

void SimulationInfo::addFullModuleHandlingInfo(const FullModuleHandlingInfo& info)
{
    lockedAppend(mutex_, fullModuleHandlingInfos, info);
}

void SimulationInfo::addConvergenceInfo(const ConvergenceInfo& info) { lockedAppend(mutex_, convergenceInfos, info); }

void SimulationInfo::addExceptionInfo(const ExceptionInfo& info) { lockedAppend(mutex_, exceptionInfos, info); }

template <class Archive>
void SimulationInfo::serialize(Archive& ar, std::uint32_t const version)
{
    ar(CEREAL_NVP(exportedFileDetailsList), CEREAL_NVP(importedJVCurveOOBs), CEREAL_NVP(sweepStepInfos),
       CEREAL_NVP(globalDataInfos));
    // When writing, version is the current class version, so these blocks are all written; the
    // checks only make a difference for older data.
    if (version >= 1)
        ar(CEREAL_NVP(solarCellCharacterizationData), CEREAL_NVP(fullModuleHandlingInfos),
           CEREAL_NVP(convergenceInfos));
    if (version >= 2)
        ar(CEREAL_NVP(exceptionInfos));
}

// The template body is visible only in this source file, so another archive type needs its own
// instantiation here to link.
template void SimulationInfo::serialize<cereal::JSONOutputArchive>(cereal::JSONOutputArchive&, std::uint32_t);
template void SimulationInfo::serialize<cereal::BinaryOutputArchive>(cereal::BinaryOutputArchive&, std::uint32_t);
template void SimulationInfo::serialize<cereal::XMLOutputArchive>(cereal::XMLOutputArchive&, std::uint32_t);

bool SimulationInfo::writeToFile(const boost::filesystem::path& path) const
{
    namespace fs = boost::filesystem;
    const std::string failed = "failed to write " + path.string();

    // A complete record replaces the file by rename; a failed write leaves the old file alone.
    const fs::path tmp = path.parent_path() / fs::unique_path(path.filename().string() + ".%%%%%%%%.tmp");
    // Binary mode keeps line-end translation from altering the bytes of a binary archive.
    std::ofstream out(tmp.string(), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out) {
        logging::LogService::log(failed);
        return false;
    }

    try {
        boost::lock_guard<boost::mutex> lock(globalLocks.serializationMutex);
        const std::string ext = path.extension().string();
        if (ext == ".xml") {
            // The XML and JSON archives write their closing part in the destructor, so this inner
            // scope must end before the stream is closed.
            cereal::XMLOutputArchive ar(out);
            ar(cereal::make_nvp("SimulationInfo", *this));
        } else if (ext == ".json") {
            cereal::JSONOutputArchive ar(out);
            ar(cereal::make_nvp("SimulationInfo", *this));
        } else {
            cereal::BinaryOutputArchive ar(out);
            ar(*this);
        }
    } catch (const cereal::Exception& e) {
        // Closed before removal because Windows does not delete a file that is still open.
        out.close();
        removeQuietly(tmp);
        logging::LogService::log(failed);
        // Callers see archive errors as std::logic_error; other exceptions pass on with their own
        // type.
        throw std::logic_error(e.what());
    } catch (...) {
        out.close();
        removeQuietly(tmp);
        logging::LogService::log(failed);
        throw;
    }

    out.close();
    // Buffered data may reach the disk only on close, so a full disk can first show up here,
    // before the old file is touched.
    if (out.fail()) {
        removeQuietly(tmp);
        logging::LogService::log(failed);
        return false;
    }
    boost::system::error_code ec;
    // The temporary file lies in the target's directory, so the rename stays within one file
    // system and needs no copying.
    fs::rename(tmp, path, ec);
    if (ec) {
        removeQuietly(tmp);
        logging::LogService::log(failed);
        return false;
    }
    return true;
}
