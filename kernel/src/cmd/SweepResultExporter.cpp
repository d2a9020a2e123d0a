#include "cmd/SweepResultExporter.h"

#include <fstream>
#include <iomanip>
#include <memory>
#include <stdexcept>

#include "characterization/CharacterizationFindMPP.h"
#include "cmd/SweepResult.h"
#include "core/FileSystemHelpers.h"
#include "core/logging/LogService.h"

namespace cmd {

namespace {

[[noreturn]] void fail(const std::string& text)
{
    logging::LogService::log(text);
    throw SweepResultFileError(text);
}

} // namespace

SweepResultExporter::SweepResultExporter(const input::SimulationParameters* parameters,
                                         const boost::filesystem::path& outputDirectory)
    : parameters(parameters), outputDirectory(outputDirectory)
{
}

void SweepResultExporter::write(const SweepResult& result, const std::string& fileName,
                                SimulationInfo* simulationInfo) const
{
    createDirectory(outputDirectory);
    const boost::filesystem::path file = outputDirectory / fileName;
    // The sweep table is the run's main result: a missing file must not look like success.
    std::unique_ptr<OutputFile> output;
    try {
        output = std::make_unique<OutputFile>(file);
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
    std::ostream& out = output->stream();

    out << "#\n# Sweep result for VANTO\n#\n\n# ";
    for (const auto& column : result.parameterColumns)
        out << column.first << " ()\t";
    for (const auto& column : result.characterizationColumns)
        out << characterizationQuantityLabel(column.first) << "\t";
    out << "\n";

    if (result.parameterColumns.empty()) {
        out << "\n# NO DATA\n";
    } else {
        out << std::scientific << std::setprecision(6);
        const std::size_t rows = result.parameterColumns.begin()->second.size();
        for (std::size_t r = 0; r < rows; ++r) {
            if (r >= result.rowValid.size() || !result.rowValid[r])
                continue;
            for (const auto& column : result.parameterColumns)
                out << column.second.at(r) << "\t";
            for (const auto& column : result.characterizationColumns)
                out << column.second.at(r) << "\t";
            out << "\n";
        }
        characterization::CharacterizationFindMPP mpp(parameters, simulationInfo);
        mpp.setup(result);
        if (mpp.valid)
            mpp.write(out);
    }

    try {
        output->commit();
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
}

} // namespace cmd
