/*
 * Builds a report of the sparse library versions and the running machine as plain text fields.
 * Small helpers each give one piece of text, with a fallback where the machine does not tell, and
 * a single query joins them. Nothing is cached, so each call reads the processor and thread
 * settings again.
 */
#include "platform/MathLibraryVersion.h"

#include <fstream>
#include <sstream>
#include <thread>

#include <omp.h>

#include <SuiteSparse_config.h>

#include "platform/SuiteSparseLibrary.h"

namespace platform {

namespace {

std::string versionText(int major, int minor, int subminor)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(subminor);
}

std::string cpuModelName()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        // rfind from position 0 can match only at the start of the line, so this is a prefix test.
        // The first entry with a value wins: "model name : X" gives "X".
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                const auto start = line.find_first_not_of(" \t", colon + 1);
                if (start != std::string::npos) {
                    return line.substr(start);
                }
            }
        }
    }
    // Reached when the file cannot be opened or has no such entry.
    return "unknown processor";
}

std::string widestInstructionSet()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // Tested from widest to narrowest, since a processor with AVX-512 normally passes the later
    // tests too.
    if (__builtin_cpu_supports("avx512f")) {
        return "AVX-512";
    }
    if (__builtin_cpu_supports("avx2")) {
        return "AVX2";
    }
    if (__builtin_cpu_supports("avx")) {
        return "AVX";
    }
    if (__builtin_cpu_supports("sse4.2")) {
        return "SSE4.2";
    }
    return "SSE2";
#else
    return "generic";
#endif
}

std::string architecture()
{
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#else
    return "unknown architecture";
#endif
}

} // namespace

MathLibraryVersion queryMathLibraryVersion()
{
    MathLibraryVersion version;
    int suiteSparse[3] = {0, 0, 0};
    SuiteSparse_version(suiteSparse);
    version.library = "SuiteSparse";
    version.major = suiteSparse[0];
    version.minor = suiteSparse[1];
    version.update = suiteSparse[2];

    int cholmod[3] = {0, 0, 0};
    platform::suiteSparse().cholmodVersion(cholmod);
    // UMFPACK's numbers are macros fixed at compile time, while CHOLMOD's come from a call at run
    // time.
    version.productStatus = "(UMFPACK " +
                            versionText(UMFPACK_MAIN_VERSION, UMFPACK_SUB_VERSION, UMFPACK_SUBSUB_VERSION) +
                            ", CHOLMOD " + versionText(cholmod[0], cholmod[1], cholmod[2]) + ")";
    version.build = SUITESPARSE_DATE;

    std::ostringstream platformText;
    // hardware_concurrency may give 0 when the count is unknown; the OpenMP figure follows its own
    // settings, so the two can differ.
    platformText << architecture() << ", " << std::thread::hardware_concurrency() << " hardware threads, "
                 << omp_get_max_threads() << " OpenMP threads";
    version.platform = platformText.str();
    version.processor = cpuModelName() + " (" + widestInstructionSet() + ")";
    return version;
}

} // namespace platform
