#pragma once

#include "input/ParseInterface.h"

namespace input {

// Checks an XML input against the embedded input grammar; fills no parameter.
// The XML platform must be initialised while it runs.
class XMLParser : public ParseInterface {
public:
    ~XMLParser() override;

    // An invalid document logs its diagnostics and raises std::ios_base::failure.
    void parse(FileStreamInput& input, SimulationParameters& parameters) override;
};

} // namespace input
