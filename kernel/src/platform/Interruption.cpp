#include "platform/Interruption.h"

#include <csignal>

namespace platform {

namespace {

volatile std::sig_atomic_t noted = 0;

} // namespace

int notedInterruption() noexcept { return noted; }

void noteInterruption(int signal) noexcept { noted = signal; }

void forgetInterruption() noexcept { noted = 0; }

} // namespace platform
