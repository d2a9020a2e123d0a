#pragma once

#include <memory>

#include <boost/filesystem/path.hpp>

#include "core/Config.h"
#include "input/SimulationParameters.h"

namespace input {

class ParseInterface;

// The one entry that turns a simulation input file into parameters; the reader follows the
// configured input format.
class InputParser {
public:
    // Throws std::invalid_argument "unsupported input format" for a format without reader.
    explicit InputParser(core::InputFormat format);
    virtual ~InputParser();

    // Does not validate. Every std::exception of the reader arrives as one std::runtime_error
    // "parsing exception : <text>\nfile : <path>\n".
    SimulationParameters parse(const boost::filesystem::path& file);

private:
    std::shared_ptr<ParseInterface> parser;
};

} // namespace input
