#pragma once

namespace input {

class FileStreamInput;
class SimulationParameters;

// A reader of one simulation input format.
class ParseInterface {
public:
    virtual ~ParseInterface() = default;

    // Fills parameters from the opened input; failures are exceptions.
    virtual void parse(FileStreamInput& input, SimulationParameters& parameters) = 0;
};

} // namespace input
