/*
 * Saves each input as data.torvik and parses it through its wide-string path, with a new parser
 * per run.
 */
#include "FuzzSupport.h"
#include "input/TORVIKFileParser.h"

#include <boost/exception/exception.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::write("data.torvik", data, size);
    try {
        TORVIKFileParser().parse(file.wstring());
    }
    VANTO_FUZZ_EXPECTED_FAILURES
    return 0;
}
