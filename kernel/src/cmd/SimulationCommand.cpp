/*
 * Carries out one simulation run from input file to run record. The input is parsed, completed,
 * validated and checked for size; then either a single task runs or a sweep manager runs one task
 * per combination, both reporting into the shared simulationInfo and directory mapping. A failure
 * in that part is added to simulationInfo, the record is written and the exception goes on to the
 * caller. After a run without exceptions the record is written as well, and an interruption or a
 * step that did not converge is then still turned into an exception.
 */
#include "cmd/SimulationCommand.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/exception/diagnostic_information.hpp>

#include "cmd/FemTask.h"
#include "cmd/FullModuleHandling.h"
#include "cmd/RunLimits.h"
#include "cmd/SweepDirMapping.h"
#include "cmd/SweepManager.h"
#include "cmd/Sweeper.h"
#include "core/GlobalDefinitions.h"
#include "core/Interruption.h"
#include "core/VANTOException.h"
#include "core/XMLResources.h"
#include "core/logging/LogService.h"
#include "input/InputParser.h"

namespace {

std::string quoted(const boost::filesystem::path& path)
{
    // Boost's stream operator puts the path in double quotes, which keeps a path with spaces
    // recognisable in a message.
    std::ostringstream text;
    text << path;
    return text.str();
}

// Empty when every solved time step converged. A sweep counts its steps (by step directory)
// and the time steps within them: "2 of 5 sweep steps did not converge (3 of 30 time steps)".
std::string notConvergedText(const std::vector<ConvergenceInfo>& records, bool sweep)
{
    std::size_t timeSteps = 0;
    std::unordered_map<std::string, bool> stepConverged;
    for (const auto& record : records) {
        if (!record.convergenceReached)
            ++timeSteps;
        // emplace leaves an existing entry alone, so a directory starts as converged at its first
        // record and is combined with each later one. A single failed time step marks the whole
        // directory, whatever follows.
        auto [entry, added] = stepConverged.emplace(record.path, true);
        entry->second = entry->second && record.convergenceReached;
    }
    if (timeSteps == 0)
        return {};
    // With three records each for sweep_1 and sweep_2 and one failure in sweep_1, this part reads
    // "1 of 6 time steps" and the sweep text becomes "1 of 2 sweep steps did not converge (1 of 6
    // time steps)".
    const std::string ofTimeSteps = std::to_string(timeSteps) + " of " + std::to_string(records.size()) + " time steps";
    if (!sweep)
        return ofTimeSteps + " did not converge";
    const auto steps = static_cast<std::size_t>(
        std::count_if(stepConverged.begin(), stepConverged.end(), [](const auto& entry) { return !entry.second; }));
    return std::to_string(steps) + " of " + std::to_string(stepConverged.size()) + " sweep steps did not converge (" +
           ofTimeSteps + ")";
}

// The run record alone would keep it quiet that a table was read far from its points: one line per
// table and run, on the console and in the log.
void warnTablesOutOfRange(const SimulationInfo& info) noexcept
{
    // This also runs inside the exception handlers of execute. The function is noexcept, so an
    // exception leaving it would end the process before the run record is written; a lost warning
    // is the smaller harm.
    try {
        for (const ImportedJVCurveOOB& table : info.importedJVCurveOOBs) {
            std::ostringstream text;
            text << "warning: the J-V table of subdomain '" << table.materialName << "' was evaluated "
                 << table.oobCount << " times outside its voltage range, at voltages from " << table.lowestOOBValue
                 << " V to " << table.highestOOBValue << " V; it is continued there along its end tangents";
            logging::LogService::log(text.str());
            std::cout << text.str() << std::endl;
        }
    } catch (...) {
    }
}

} // namespace

SimulationCommand::SimulationCommand(std::shared_ptr<core::Config> config) : config(std::move(config)) {}

SimulationCommand::~SimulationCommand() = default;

void SimulationCommand::execute()
{
    // Declared first and therefore destroyed last, after the parser, the tasks and the sweep
    // manager of this call are gone.
    const XMLResources xmlResources;
    installInterruptionHandlers();
    startTime = std::chrono::system_clock::now();

    try {
        std::cout << ":: Parse simulation input file.. " << std::flush;
        readSimulationInput();
        // The order matters: the bottom mesh settings are copied before validation so that the
        // copied values are validated too, and the size check comes last so that it counts the
        // parameters as the steps before it left them.
        parameters->copyTopMeshSettingsToBottom();
        parameters->validate();
        if (parameters->fullModuleSimulation.enabled)
            cmd::prepareFullModuleSimulation(*parameters);
        cmd::checkRunSize(*parameters, *config);
        std::cout << "done." << std::endl;

        cmd::SweepDirMapping dirMapping;
        if (parameters->sweeps.empty()) {
            // The single task gets an empty list of change requests. If run throws, release is
            // skipped and the handlers below take over.
            cmd::FemTask task(*config, *parameters, {}, &dirMapping, &simulationInfo);
            task.prepareOutputDirectory();
            task.run();
            task.release();
        } else {
            cmd::SweepManager manager(*config, parameters, std::make_shared<cmd::FemTaskFactory>(),
                                      cmd::createSweeper(*config), &dirMapping, &simulationInfo);
            manager.run();
        }
        // The phases after the steps stop on an interruption too: the run then fails as during a step.
        throwIfInterrupted();
        // Written once, after the last step, when all directory names have been given out. Without
        // any entry the call writes no file.
        dirMapping.write(config->outputDirectory / sweepDirMappingFileName);
        throwIfInterrupted();
        warnTablesOutOfRange(simulationInfo);
    } catch (const VANTOException& e) {
        // Handlers are tried in order. This one comes first so that makeExceptionInfo can fill the
        // record from the VANTOException itself, while the general handler below keeps just the
        // what() text.
        logging::LogService::log("caught exception: (" + boost::diagnostic_information(e) + ") in simulation command");
        ExceptionInfo info;
        makeExceptionInfo(e, info);
        // The failure has to be in simulationInfo before the record is written, or the files would
        // not mention it.
        simulationInfo.addExceptionInfo(info);
        warnTablesOutOfRange(simulationInfo);
        writeSimulationInfoAfterFailure();
        // A bare throw passes on the original exception object, so the caller still sees its real
        // type.
        throw;
    } catch (const std::exception& e) {
        logging::LogService::log("caught exception: (" + std::string(e.what()) + ") in simulation command");
        ExceptionInfo info;
        info.what = e.what();
        simulationInfo.addExceptionInfo(info);
        warnTablesOutOfRange(simulationInfo);
        writeSimulationInfoAfterFailure();
        throw;
    }

    // Wall-clock seconds, whatever the clock's tick.
    const double seconds = std::chrono::duration<double>(std::chrono::system_clock::now() - startTime).count();
    std::ostringstream elapsed;
    elapsed << "CPU time elapsed: " << std::fixed << std::setprecision(3) << seconds << " s";
    logging::LogService::log(elapsed.str());
    std::cout << std::endl << elapsed.str() << std::endl;

    // This stands outside the try block, so an exception from writing the record leaves execute
    // directly, without a second attempt through the failure path.
    writeSimulationInfo();
    // A signal during the last writes: the record is written again, naming it.
    if (interruptionSignal() != 0) {
        // Built before it is thrown, so that the log, the record and the caller all get the same
        // text.
        const RunInterrupted interrupted(interruptionSignal());
        logging::LogService::log("caught exception: (" + std::string(interrupted.what()) + ") in simulation command");
        ExceptionInfo info;
        info.what = interrupted.what();
        simulationInfo.addExceptionInfo(info);
        writeSimulationInfoAfterFailure();
        throw interrupted;
    }

    // Everything is written; a step that did not converge still makes the run a failure.
    const std::string notConverged = notConvergedText(simulationInfo.convergenceInfos, !parameters->sweeps.empty());
    // Thrown after the record is complete and outside the try block: the record keeps the
    // convergence data but gets no exception entry for this failure.
    if (!notConverged.empty()) {
        logging::LogService::log(notConverged);
        throw std::runtime_error(notConverged);
    }
}

void SimulationCommand::readSimulationInput()
{
    input::InputParser parser(config->inputFormat);
    try {
        // A std::exception from the parser is replaced by a std::runtime_error that names the
        // file, so its original type is lost and the general handler of execute deals with it.
        parameters = std::make_shared<input::SimulationParameters>(parser.parse(config->inputFile));
    } catch (const std::exception& e) {
        throw std::runtime_error("failed to read simulation input file (" + quoted(config->inputFile) + ") - " +
                                 e.what());
    }
    // A geometry source on the top electrode overrides the configured mesh tool. The configuration
    // object is shared, so its other holders see the change too; it has to happen before a task
    // takes its own copy.
    if (parameters->topElectrode.mesh.meshSource == input::MeshSource::Geometry)
        config->meshTool = core::MeshTool::geometry;
}

void SimulationCommand::writeSimulationInfo() const
{
    // Should the JSON write throw, the binary record is not attempted; the variant for failures
    // below goes on to the second file instead.
    simulationInfo.writeToFile(config->outputDirectory / simulationInfoJsonFileName);
    simulationInfo.writeToFile(config->outputDirectory / simulationInfoBinFileName);
}

void SimulationCommand::writeSimulationInfoAfterFailure() const noexcept
{
    // writeToFile logs its own failures; each file gets its own chance.
    for (const std::string* name : {&simulationInfoJsonFileName, &simulationInfoBinFileName}) {
        try {
            simulationInfo.writeToFile(config->outputDirectory / *name);
        } catch (const std::exception& e) {
            // Logging can throw as well, and inside a noexcept function that would end the process
            // and hide the failure being reported.
            try {
                logging::LogService::log("failed to write run record: " + std::string(e.what()));
            } catch (...) {
            }
        } catch (...) {
        }
    }
}
