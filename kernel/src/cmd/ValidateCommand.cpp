#include "cmd/ValidateCommand.h"

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "core/XMLResources.h"
#include "core/logging/LogService.h"
#include "input/InputParser.h"
#include "meshing/layouts/PredefinedGeometryRegistry.h"

namespace cmd {

namespace {

std::string quoted(const boost::filesystem::path& path)
{
    std::ostringstream text;
    text << path;
    return text.str();
}

// What the run refuses before its first solve and the input alone decides, with the run's messages:
// the layout of the meshed sheet (its name, parameters and limits) and the sheets' common length unit.
void checkMeshSettings(const input::SimulationParameters& parameters)
{
    const auto& top = parameters.topElectrode;
    const auto& bottom = parameters.bottomElectrode;
    if (top.enabled && bottom.enabled && top.mesh.meshLengthUnit != bottom.mesh.meshLengthUnit)
        throw std::invalid_argument("the top electrode's mesh length unit '" + top.mesh.meshLengthUnit +
                                    "' differs from the bottom electrode's '" + bottom.mesh.meshLengthUnit +
                                    "': both electrodes are meshed from one geometry");
    if (parameters.fullModuleSimulation.enabled &&
        top.mesh.geometryFormatType != input::GeometryFormatType::PredefinedGeom)
        throw std::logic_error("Full module simulation only works with predefined geometry");
    // The top sheet's layout is meshed for both sheets when both are there.
    const input::MeshParameters& mesh = top.enabled ? top.mesh : bottom.mesh;
    if ((top.enabled || bottom.enabled) && mesh.meshSource == input::MeshSource::Geometry &&
        mesh.geometryFormatType == input::GeometryFormatType::PredefinedGeom)
        meshing::buildPredefinedGeometry(mesh.predefinedGeometryName, mesh.getPredefinedGeometryParameters());
}

} // namespace

void ValidateCommand::reportFailure(const std::string& message)
{
    // A script reads the verdict from standard output and the exit code.
    invalid = true;
    logging::LogService::log(message);
    std::cerr << message << std::flush;
    std::cout << message << std::flush;
}

ValidateCommand::ValidateCommand(std::shared_ptr<core::Config> config) : config(std::move(config)) {}

ValidateCommand::~ValidateCommand() = default;

void ValidateCommand::execute()
{
    // The XML reader needs the platform while it runs, as in the simulation command.
    std::optional<XMLResources> xmlResources;
    if (config->inputFormat == core::InputFormat::xml)
        xmlResources.emplace();

    input::InputParser parser(config->inputFormat);
    const std::string path = quoted(config->inputFile);
    logging::LogService::log("reading and validating " + path);

    std::shared_ptr<input::SimulationParameters> parameters;
    try {
        parameters = std::make_shared<input::SimulationParameters>(parser.parse(config->inputFile));
    } catch (const std::exception& e) {
        reportFailure("failed to read input file (" + path + ") - " + e.what());
        return;
    }
    try {
        parameters->copyTopMeshSettingsToBottom();
        parameters->validate();
        checkMeshSettings(*parameters);
    } catch (const std::exception& e) {
        reportFailure("failed to validate input file (" + path + ") - " + e.what());
        return;
    }
    const std::string verdict = "validation success: " + path + " is a valid simulation input file";
    logging::LogService::log(verdict);
    std::cout << verdict << std::flush;
}

} // namespace cmd
