#include "platform/Interruption.h"

#include <atomic>

namespace platform {

namespace {

// Written by a signal handler on any thread, read by every thread: lock-free, so safe in both.
std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

int notedInterruption() noexcept { return noted.load(std::memory_order_relaxed); }

void noteInterruption(int signal) noexcept { noted.store(signal, std::memory_order_relaxed); }

void forgetInterruption() noexcept { noted.store(0, std::memory_order_relaxed); }

} // namespace platform
