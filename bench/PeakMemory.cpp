#include "PeakMemory.h"

#include <atomic>
#include <malloc.h>

// glibc's own allocator, which the definitions below wrap for the whole process (Qt included).
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {
std::atomic<bool> measuring{false};
std::atomic<std::ptrdiff_t> inUse{0};
std::atomic<std::ptrdiff_t> highest{0};

void added(void* pointer)
{
    if (!pointer || !measuring.load(std::memory_order_relaxed))
        return;
    const std::ptrdiff_t now = inUse += std::ptrdiff_t(malloc_usable_size(pointer));
    std::ptrdiff_t seen = highest.load();
    while (now > seen && !highest.compare_exchange_weak(seen, now)) {}
}

void removed(void* pointer)
{
    if (pointer && measuring.load(std::memory_order_relaxed))
        inUse -= std::ptrdiff_t(malloc_usable_size(pointer));
}
} // namespace

extern "C" {
void* malloc(size_t size)
{
    void* pointer = __libc_malloc(size);
    added(pointer);
    return pointer;
}
void* calloc(size_t count, size_t size)
{
    void* pointer = __libc_calloc(count, size);
    added(pointer);
    return pointer;
}
void* realloc(void* pointer, size_t size)
{
    removed(pointer);
    void* moved = __libc_realloc(pointer, size);
    added(moved ? moved : (size == 0 ? nullptr : pointer));
    return moved;
}
void free(void* pointer)
{
    removed(pointer);
    __libc_free(pointer);
}
}

namespace PeakMemory {
void start()
{
    inUse = 0;
    highest = 0;
    measuring = true;
}
std::ptrdiff_t stop()
{
    measuring = false;
    return highest.load();
}
} // namespace PeakMemory
