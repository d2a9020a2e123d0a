/*
 * Feeds each input, saved as conditions.json in the scratch folder, to the conditions parser, with
 * parser and ConditionParameters built anew per run.
 */
#include "FuzzSupport.h"
#include "input/ConditionParameters.h"
#include "input/json/ConditionsParser.h"

#include <boost/exception/exception.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::write("conditions.json", data, size);
    try {
        input::ConditionParameters conditions;
        input::json::ConditionsParser(1, 1e-7).parseFile(file, conditions);
    }
    VANTO_FUZZ_EXPECTED_FAILURES
    return 0;
}
