/*
 * Parses one simulation input file through a reader that is chosen once, at construction, from the
 * configured format. The reader fills the parameters in place, while this layer logs start and
 * success and turns a std::exception into an error that names the file.
 */
#include "input/InputParser.h"

#include <stdexcept>
#include <string>

#include "core/logging/LogService.h"
#include "input/FileStreamInput.h"
#include "input/ParseInterface.h"
#include "input/XMLParser.h"
#include "input/json/JsonBinder.h"
#include "input/json/SimulationParser.h"

namespace input {

namespace {

std::shared_ptr<ParseInterface> makeParser(core::InputFormat format)
{
    switch (format) {
    case core::InputFormat::json: return std::make_shared<json::SimulationParser>();
    case core::InputFormat::xml: return std::make_shared<XMLParser>();
    }
    // Reached only by a value outside the two cases above, such as a cast integer.
    throw std::invalid_argument("unsupported input format");
}

} // namespace

InputParser::InputParser(core::InputFormat format) : parser(makeParser(format)) {}

InputParser::~InputParser() = default;

SimulationParameters InputParser::parse(const boost::filesystem::path& file)
{
    SimulationParameters parameters;
    // The result is dropped on purpose: a key path left by an earlier failure must not be attached
    // to an error of this file.
    json::takeKeyPathOfFailure();
    try {
        // Constructed inside the try, so that a std::exception thrown here also gets the file
        // name.
        FileStreamInput input(file);
        logging::LogService::log("parsing input parameters from \"" + file.string() + "\"");
        parser->parse(input, parameters);
    } catch (const std::exception& e) {
        // A value of the wrong kind names no key by itself; an std::invalid_argument carries its path.
        const std::string path = json::takeKeyPathOfFailure();
        const bool keyed = !path.empty() && dynamic_cast<const std::invalid_argument*>(&e) == nullptr;
        const std::string message = "parsing exception : " + std::string(e.what()) +
                                    (keyed ? " (at key '" + path + "')" : std::string()) + "\n" +
                                    "file : " + file.string() + "\n";
        logging::LogService::log(message);
        throw std::runtime_error(message);
    }
    logging::LogService::log("successfully parsed input parameters");
    return parameters;
}

} // namespace input
