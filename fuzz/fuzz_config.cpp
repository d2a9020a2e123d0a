/*
 * Writes each input to kernel.json in the scratch folder and reads it into a Config built for that
 * run.
 */
#include "FuzzSupport.h"
#include "core/Config.h"
#include "input/ConfigFileReader.h"

#include <boost/exception/exception.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::write("kernel.json", data, size);
    try {
        core::Config config;
        readConfigFile(file, config);
    }
    VANTO_FUZZ_EXPECTED_FAILURES
    return 0;
}
