#pragma once
// Interposes the C allocator (which operator new and Eigen's heap matrices both go through) with
// one that counts this thread's allocations while armed. glibc only. Include it in exactly one
// source file of a test executable.

#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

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
