/*
 * Runs the JSON simulation input parser over each input, rewritten as input.json in the scratch
 * folder. The side files lie in that same folder under their own names.
 */
#include "FuzzSupport.h"
#include "core/Config.h"
#include "input/InputParser.h"

#include <boost/exception/exception.hpp>

// A simulation input beside the side files the seeds name (boundaries, conditions, J-V tables).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static initialiser copies the side files once per process, on the first input, before
    // the first parse.
    static const bool sides = [] {
        const boost::filesystem::path tests = boost::filesystem::path(VANTO_SOURCE_DIR) / "kernel/tests";
        const boost::filesystem::path sideCase = tests / "e2e/cases/inputfiles-jvt-dulem-file-fifo";
        for (const char* name : {"boundaries-top.json", "conditions-top.json", "jv-shaded.csv"})
            fuzz::copySideFile(sideCase / name);
        for (const char* name : {"dulem_two_temps.dat", "torvik.dat"})
            fuzz::copySideFile(tests / "input/data" / name);
        return true;
    }();
    (void)sides;
    const auto file = fuzz::write("input.json", data, size);
    try {
        input::InputParser(core::InputFormat::json).parse(file);
    }
    VANTO_FUZZ_EXPECTED_FAILURES
    return 0;
}
