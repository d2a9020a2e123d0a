#include "core/Interruption.h"

#include <csignal>
#include <string>

namespace {

volatile std::sig_atomic_t noted = 0;

extern "C" void noteSignal(int signal) { noted = signal; }

} // namespace

void installInterruptionHandlers()
{
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on (a mesher's pipe, a wait); the default comes back for a second signal.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int interruptionSignal() { return noted; }

void throwIfInterrupted()
{
    const int signal = noted;
    if (signal != 0)
        throw RunInterrupted(signal);
}

void clearInterruption() { noted = 0; }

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
