/*
 * Saves each input as data.csv and parses it through its wide-string path, with a new parser per
 * run.
 */
#include "FuzzSupport.h"
#include "input/CSVFileParser.h"

#include <boost/exception/exception.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::write("data.csv", data, size);
    try {
        CSVFileParser().parse(file.wstring());
    }
    VANTO_FUZZ_EXPECTED_FAILURES
    return 0;
}
