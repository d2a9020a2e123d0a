#include "FuzzSupport.h"
#include "meshing/meshers/MesherBaseclass.h"

#include <boost/exception/exception.hpp>

// Debian's dime (libdime): ~dimeUnknownEntity frees with delete what it allocated with new[],
// for every drawing with a BLOCKS section. Not ours, and clang 14's AddressSanitizer cannot
// suppress a mismatch by function, so this one target (the only one reading drawings) leaves
// the mismatch check off; every other report stays on.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::write("drawing.dxf", data, size);
    try {
        meshing::MesherBaseclass().importDxf(file);
    }
    VANTO_FUZZ_EXPECTED_FAILURES
    return 0;
}
