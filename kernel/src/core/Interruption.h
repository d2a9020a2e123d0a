#pragma once

#include <stdexcept>

// SIGTERM and SIGINT end a run between steps: the handler only notes the signal, and the run
// checks the note where stopping is safe, unwinding normally so that its storage is removed and
// its run record written; a helper process it waits for is killed at once. A second signal
// changes nothing; a third ends the process at once.
void installInterruptionHandlers();

// The signal that asked the run to stop, 0 when none did.
int interruptionSignal();

// Throws RunInterrupted when a signal asked the run to stop.
void throwIfInterrupted();

// For tests: forget a noted signal.
void clearInterruption();

// "run interrupted by SIGTERM" (or SIGINT).
class RunInterrupted : public std::runtime_error {
public:
    explicit RunInterrupted(int signal);
    int signal() const { return signalNumber; }

private:
    int signalNumber;
};
