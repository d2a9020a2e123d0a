#pragma once
// Interposes the C allocator (which operator new and Eigen's heap matrices both go through) with
// one that counts this thread's allocations while armed (an address-sanitizer build counts through
// the sanitizer's allocation hook instead). glibc only. Include it in exactly one
// source file of a test executable.

#include <cerrno>
#include <cstddef>

#include "platform/Sanitizer.h"

#if defined(VANTO_ADDRESS_SANITIZER)
#include <sanitizer/allocator_interface.h>
#else
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}
#endif

namespace allocation_counting {

inline thread_local bool armed = false;
inline thread_local long count = 0;

inline void note()
{
    if (armed)
        ++count;
}

// Counts the allocations of one scope.
class Scope {
public:
    Scope()
    {
        count = 0;
        armed = true;
    }
    ~Scope() { armed = false; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    long allocations() const { return count; }
};

} // namespace allocation_counting

#if defined(VANTO_ADDRESS_SANITIZER)
// The sanitizer's free takes only its own blocks (glibc's, even one the loader gets while the
// sanitizer starts, end the process), so its allocator stays and counts through its hook.
namespace allocation_counting {
inline void onAllocation(const volatile void*, std::size_t) { note(); }
inline void onRelease(const volatile void*) {}
inline const int hooked = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease);
} // namespace allocation_counting
#else
extern "C" {
void* malloc(std::size_t size)
{
    allocation_counting::note();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    allocation_counting::note();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    allocation_counting::note();
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    allocation_counting::note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    allocation_counting::note();
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
}
#endif
