/*
 * Writes each input to the scratch folder as boundaries.json and parses it into new
 * ConditionParameters; the input.json path given to the parser is never written here.
 */
#include "FuzzSupport.h"
#include "input/ConditionParameters.h"
#include "input/json/BoundaryDefinitionsParser.h"

#include <boost/exception/exception.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::write("boundaries.json", data, size);
    try {
        input::ConditionParameters conditions;
        input::json::BoundaryDefinitionsParser(1, fuzz::scratch() / "input.json").parseFile(file, conditions);
    }
    VANTO_FUZZ_EXPECTED_FAILURES
    return 0;
}
