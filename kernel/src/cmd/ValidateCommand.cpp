#include "cmd/ValidateCommand.h"

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "core/XMLResources.h"
#include "core/logging/LogService.h"
#include "input/InputParser.h"

namespace cmd {

namespace {

std::string quoted(const boost::filesystem::path& path)
{
    std::ostringstream text;
    text << path;
    return text.str();
}

void reportFailure(const std::string& message)
{
    logging::LogService::log(message);
    std::cerr << message << std::flush;
}

} // namespace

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
    } catch (const std::exception& e) {
        reportFailure("failed to validate input file (" + path + ") - " + e.what());
        return;
    }
    const std::string verdict = "validation success: " + path + " is a valid simulation input file";
    logging::LogService::log(verdict);
    std::cout << verdict << std::flush;
}

} // namespace cmd
