#pragma once

#include <string>

namespace platform {

// What the version text reports about the linked sparse math libraries and the running machine.
struct MathLibraryVersion {
    std::string library; // the name major.minor.update belong to
    int major = 0;
    int minor = 0;
    int update = 0;
    std::string productStatus;
    std::string build;
    std::string processor;
    std::string platform;
};

// Versions as the linked libraries report them, the processor and thread count of this machine.
MathLibraryVersion queryMathLibraryVersion();

} // namespace platform
