#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <cereal/cereal.hpp>

#include "info/ConvergenceInfo.h"
#include "info/ExceptionInfo.h"
#include "info/ExportedFileDetails.h"
#include "info/FullModuleHandlingInfo.h"
#include "info/GlobalDataInfo.h"
#include "info/ImportedJVCurveOOB.h"
#include "info/SolarCellCharacterizationData.h"
#include "info/SweepStepInfo.h"

// The run record of one kernel run. Appenders are safe from any thread; writeToFile and
// direct reads of the lists must not overlap with appends.
class SimulationInfo {
public:
    SimulationInfo() = default;
    SimulationInfo(const SimulationInfo&) = delete;
    SimulationInfo& operator=(const SimulationInfo&) = delete;
    virtual ~SimulationInfo() = default;

    void addExportedFileDetails(const ExportedFileDetails& details);
    // Keeps one entry per material (exact name): first, lowest and highest value and the count.
    void addImportedJVCurveOOB(const std::string& materialName, double value);
    // `count` such values at once, `first` the earliest of them: what `count` single calls give.
    void addImportedJVCurveOOBs(const std::string& materialName, double first, double lowest, double highest,
                                long long count);
    void addSweepStepInfo(const SweepStepInfo& info);
    void addGlobalDataInfo(const GlobalDataInfo& info);
    void addSolarCellCharacterizationData(const SolarCellCharacterizationData& data);
    void addFullModuleHandlingInfo(const FullModuleHandlingInfo& info);
    void addConvergenceInfo(const ConvergenceInfo& info);
    void addExceptionInfo(const ExceptionInfo& info);

    // Archive by extension: ".xml" XML, ".json" JSON, anything else binary. The file is replaced
    // only by a complete record; false (and a log line) when it cannot be written.
    bool writeToFile(const boost::filesystem::path& path) const;

    // Defined for the JSON, binary and XML output archives of cereal.
    template <class Archive>
    void serialize(Archive& ar, std::uint32_t const version);

private:
    mutable std::mutex mutex_;

public:
    std::vector<ExportedFileDetails> exportedFileDetailsList;
    std::vector<ImportedJVCurveOOB> importedJVCurveOOBs;
    std::vector<SweepStepInfo> sweepStepInfos;
    std::vector<GlobalDataInfo> globalDataInfos;
    std::vector<SolarCellCharacterizationData> solarCellCharacterizationData;
    std::vector<FullModuleHandlingInfo> fullModuleHandlingInfos;
    std::vector<ConvergenceInfo> convergenceInfos;
    std::vector<ExceptionInfo> exceptionInfos;
};

CEREAL_CLASS_VERSION(SimulationInfo, 2)
