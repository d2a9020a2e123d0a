#include "core/Interruption.h"

#include <atomic>
#include <csignal>
#include <string>

#include "platform/Interruption.h"

namespace {

std::atomic<int> received{0};

// The first signal asks the run to stop; a second one while it winds down (a terminal's
// Ctrl-C pressed twice) changes nothing, so that the run record is still written; a third
// ends the process at once.
extern "C" void noteSignal(int signal)
{
    if (received.fetch_add(1, std::memory_order_relaxed) + 1 >= 3) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        std::raise(signal);
        return;
    }
    if (platform::notedInterruption() == 0)
        platform::noteInterruption(signal);
}

} // namespace

void installInterruptionHandlers()
{
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on; a wait on a helper process looks at the note itself.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int interruptionSignal() { return platform::notedInterruption(); }

void throwIfInterrupted()
{
    const int signal = platform::notedInterruption();
    if (signal != 0)
        throw RunInterrupted(signal);
}

void clearInterruption()
{
    received.store(0, std::memory_order_relaxed);
    platform::forgetInterruption();
}

namespace {

std::string signalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "signal " + std::to_string(signal);
    }
}

} // namespace

RunInterrupted::RunInterrupted(int signal)
    : std::runtime_error("run interrupted by " + signalName(signal)), signalNumber(signal)
{
}
