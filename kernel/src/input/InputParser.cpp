#include "input/InputParser.h"

#include <stdexcept>
#include <string>

#include "core/logging/LogService.h"
#include "input/FileStreamInput.h"
#include "input/ParseInterface.h"
#include "input/XMLParser.h"
#include "input/json/SimulationParser.h"

namespace input {

namespace {

std::shared_ptr<ParseInterface> makeParser(core::InputFormat format)
{
    switch (format) {
    case core::InputFormat::json: return std::make_shared<json::SimulationParser>();
    case core::InputFormat::xml: return std::make_shared<XMLParser>();
    }
    throw std::invalid_argument("unsupported input format");
}

} // namespace

InputParser::InputParser(core::InputFormat format) : parser(makeParser(format)) {}

InputParser::~InputParser() = default;

SimulationParameters InputParser::parse(const boost::filesystem::path& file)
{
    SimulationParameters parameters;
    try {
        FileStreamInput input(file);
        logging::LogService::log("parsing input parameters from \"" + file.string() + "\"");
        parser->parse(input, parameters);
    } catch (const std::exception& e) {
        const std::string message =
            "parsing exception : " + std::string(e.what()) + "\n" + "file : " + file.string() + "\n";
        logging::LogService::log(message);
        throw std::runtime_error(message);
    }
    logging::LogService::log("successfully parsed input parameters");
    return parameters;
}

} // namespace input
