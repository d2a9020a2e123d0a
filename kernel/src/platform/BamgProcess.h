#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "platform/ChildProcess.h"

namespace platform {

// The BAMG mesh generator, run as the ffbamg program of Debian's freefem++,
// started through the mesher helper: it has the helper's memory limit and
// dies with the thread that started it.
class BamgProcess {
public:
    BamgProcess(std::string program, const ProcessLimits& limits);

    // Runs the program with args in directory (all its files live there) and
    // returns what it printed. Throws std::runtime_error when the program is
    // missing, runs past the time limit, or fails.
    std::string run(const std::vector<std::string>& args, const boost::filesystem::path& directory) const;

private:
    std::string program_;
    ProcessLimits limits_;
};

} // namespace platform
