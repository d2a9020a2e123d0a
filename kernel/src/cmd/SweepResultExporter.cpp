/*
 * Writes a collected sweep table to disk in one pass: header, converged rows, one line naming the
 * steps left out, then the maximum-power-point block. Header and rows walk the same column
 * containers in the same order, which keeps the names in line with their values. The text goes to
 * an OutputFile that is committed only at the very end, after a last interruption check, so an
 * exception on the way skips the commit. Failures to open or commit go through fail, which logs
 * the text and throws it as SweepResultFileError.
 */
#include "cmd/SweepResultExporter.h"

#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "characterization/CharacterizationFindMPP.h"
#include "cmd/SweepResult.h"
#include "core/FileSystemHelpers.h"
#include "core/Interruption.h"
#include "core/logging/LogService.h"

namespace cmd {

namespace {

[[noreturn]] void fail(const std::string& text)
{
    logging::LogService::log(text);
    throw SweepResultFileError(text);
}

// "# steps left out as not converged: sweep_4 (id = value, ...), ...", one line.
std::string leftOutLine(const SweepResult& result, const std::vector<std::size_t>& leftOut)
{
    std::ostringstream text;
    // The table's own number format, so that the values can be found in it.
    text << std::scientific << std::setprecision(6) << "# steps left out as not converged:";
    for (std::size_t k = 0; k < leftOut.size(); ++k) {
        const std::size_t r = leftOut[k];
        text << (k ? ", " : " ");
        // A row index beyond the step data, or a step without a name, is shown by its one-based
        // row number instead, so index 3 becomes "row 4".
        const SweepResult::Row* row = r < result.rows.size() ? &result.rows[r] : nullptr;
        if (row && !row->stepName.empty())
            text << row->stepName;
        else
            text << "row " << r + 1;
        text << " (";
        bool first = true;
        for (const auto& [id, column] : result.parameterColumns) {
            text << (first ? "" : ", ") << id << " = " << column.at(r);
            first = false;
        }
        text << ")";
    }
    text << "\n";
    return text.str();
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
        // Set after the header, which is text only, and in force for the rows that follow: 0.5 is
        // printed as 5.000000e-01.
        out << std::scientific << std::setprecision(6);
        const std::size_t rows = result.parameterColumns.begin()->second.size();
        std::vector<std::size_t> leftOut;
        for (std::size_t r = 0; r < rows; ++r) {
            throwIfInterrupted();
            // A row without a validity bit counts as not converged. Its index is kept, since the
            // line after the table names the step and its parameter values.
            if (r >= result.rowValid.size() || !result.rowValid[r]) {
                leftOut.push_back(r);
                continue;
            }
            for (const auto& column : result.parameterColumns)
                out << column.second.at(r) << "\t";
            for (const auto& column : result.characterizationColumns)
                out << column.second.at(r) << "\t";
            out << "\n";
        }
        if (!leftOut.empty())
            out << leftOutLine(result, leftOut);
        // The search gets the whole table, left-out rows included, together with the validity
        // bits. Its block is written only if valid is set after setup.
        characterization::CharacterizationFindMPP mpp(parameters, simulationInfo);
        mpp.setup(result);
        if (mpp.valid)
            mpp.write(out);
    }

    // An interrupted run leaves no sweep table that looks complete.
    throwIfInterrupted();
    try {
        output->commit();
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
}

} // namespace cmd
