#pragma once

namespace platform {

// The signal (SIGTERM, SIGINT) that asked this process to stop, as its handler noted it; 0 when
// none did. It sits at the bottom layer so that a wait on a helper process can end at once.
int notedInterruption() noexcept;

// Called from the signal handler: async-signal-safe.
void noteInterruption(int signal) noexcept;

void forgetInterruption() noexcept;

} // namespace platform
