// vanto-mesher: the helper process in which the kernel runs a mesher. The
// kernel starts it afresh with posix_spawn for every mesh, so no lock held by
// one of the kernel's threads can be inherited, and whatever the mesher
// library leaves behind ends with it.
//
//   vanto-mesher --parent PID --memory BYTES netgen GEOMETRY HMIN HMAX RESULT
//   vanto-mesher --parent PID --memory BYTES exec PROGRAM [ARGS...]
//
// It dies with the thread that started it, refuses to run once PID is no
// longer its parent, closes every descriptor but the standard streams, and
// limits its address space to BYTES (0: no limit); exec replaces it by
// PROGRAM, which keeps all of that.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "meshing/meshers/NetgenRun.h"
#include "platform/ChildProcess.h"
#include "platform/Sanitizer.h"

namespace {

bool parseNumber(const char* text, unsigned long long& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

bool parseReal(const char* text, double& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0';
}

int usage()
{
    std::cerr << "usage: vanto-mesher --parent PID --memory BYTES (netgen GEOMETRY HMIN HMAX RESULT [REFINEMENTS] | exec PROGRAM "
                 "[ARGS...])\n";
    return platform::kHelperUsage;
}

int meshWithNetgen(int argc, char** argv)
{
    double hmin = 0.0;
    double hmax = 0.0;
    unsigned long long refinements = 0;
    if ((argc != 5 && argc != 6) || !parseReal(argv[2], hmin) || !parseReal(argv[3], hmax) ||
        (argc == 6 && (!parseNumber(argv[5], refinements) || refinements > 3))) {
        return usage();
    }
    std::string result;
    try {
        result = meshing::encodeNetgenMesh(
            meshing::runNetgen(argv[1], hmin, hmax, static_cast<int>(refinements)));
    } catch (const std::bad_alloc&) {
        std::cerr << "vanto-mesher: out of memory\n";
        return platform::kHelperOutOfMemory;
    } catch (const std::exception& e) {
        std::cerr << "vanto-mesher: " << e.what() << "\n";
        return 1;
    }
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out.write(result.data(), static_cast<std::streamsize>(result.size()));
    if (!out.flush()) {
        std::cerr << "vanto-mesher: cannot write " << argv[4] << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned long long parent = 0;
    unsigned long long memory = 0;
    if (argc < 6 || std::strcmp(argv[1], "--parent") != 0 || !parseNumber(argv[2], parent) ||
        std::strcmp(argv[3], "--memory") != 0 || !parseNumber(argv[4], memory)) {
        return usage();
    }
    // The signal comes when the starting thread ends; a parent already gone
    // before the call would never send it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || static_cast<unsigned long long>(::getppid()) != parent) {
        return platform::kHelperParentGone;
    }
    // Whatever else the kernel had open (its own inheritance included) is
    // none of the mesher's business: keep only the three standard streams.
    ::syscall(SYS_close_range, 3U, ~0U, 0U);
#ifndef VANTO_ADDRESS_SANITIZER
    // (the address sanitizer maps terabytes of shadow memory: no limit there)
    rlimit inherited{};
    if (memory > 0 && ::getrlimit(RLIMIT_AS, &inherited) == 0) {
        // a tighter limit set on the kernel stays
        rlim_t value = static_cast<rlim_t>(memory);
        if (inherited.rlim_max != RLIM_INFINITY && inherited.rlim_max < value) {
            value = inherited.rlim_max;
        }
        if (inherited.rlim_cur != RLIM_INFINITY && inherited.rlim_cur < value) {
            value = inherited.rlim_cur;
        }
        const rlimit limit{value, value};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            std::cerr << "vanto-mesher: cannot limit the memory: " << std::strerror(errno) << "\n";
            return platform::kHelperCannotStart;
        }
    }
#endif
    const std::string mode = argv[5];
    if (mode == "netgen") {
        return meshWithNetgen(argc - 5, argv + 5);
    }
    if (mode == "exec" && argc >= 7) {
        ::execv(argv[6], argv + 6);
        std::cerr << "vanto-mesher: cannot start " << argv[6] << ": " << std::strerror(errno) << "\n";
        return platform::kHelperCannotStart;
    }
    return usage();
}
