#include "platform/Threads.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <omp.h>

namespace platform {

namespace {

constexpr const char* settledMarker = "VANTO_THREADS_SETTLED";

int countAffinity()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

// The first entry of an OpenMP thread list ("8" or "8,2"), or 0 when it is not a positive number.
int firstCount(const char* text)
{
    if (!text)
        return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || value <= 0 || (*end != '\0' && *end != ','))
        return 0;
    return static_cast<int>(std::min<long>(value, 1 << 20));
}

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

int usableCpus()
{
    static const int cpus = countAffinity();
    return cpus;
}

void settleThreadEnvironment(char** argv, const char* image)
{
    if (isSet(settledMarker))
        return;
    const int cpus = countAffinity();
    const int asked = firstCount(std::getenv("OMP_NUM_THREADS"));
    const int threads = asked > 0 ? std::min(asked, cpus) : cpus;

    bool changed = false;
    auto put = [&](const char* name, const std::string& value) {
        setenv(name, value.c_str(), 1);
        changed = true;
    };
    if (asked == 0 || asked > cpus)
        put("OMP_NUM_THREADS", std::to_string(threads));
    if (!isSet("OMP_THREAD_LIMIT"))
        put("OMP_THREAD_LIMIT", std::to_string(threads));
    if (!isSet("OMP_WAIT_POLICY") && !isSet("GOMP_SPINCOUNT"))
        put("OMP_WAIT_POLICY", "PASSIVE");
    // The BLAS is opened later (platform/SuiteSparseLibrary.h) and reads it when it is: no pool
    // of its own, and no second start needed for it.
    if (!isSet("OPENBLAS_NUM_THREADS"))
        setenv("OPENBLAS_NUM_THREADS", "1", 1);
    if (!changed)
        return;
    setenv(settledMarker, "1", 1);
    if (argv && argv[0] && image)
        execv(image, argv);
    // Still the first image: its runtime already read the old environment.
    omp_set_num_threads(threads);
}

int threadsFor(std::size_t work, std::size_t itemsPerThread)
{
    if (omp_get_active_level() > 0)
        return 1;
    const std::size_t byWork = work / std::max<std::size_t>(itemsPerThread, 1);
    const int limit = std::min(omp_get_max_threads(), usableCpus());
    return static_cast<int>(std::clamp<std::size_t>(byWork, 1, static_cast<std::size_t>(std::max(limit, 1))));
}

} // namespace platform
