// Counting replacements of the global allocation functions (see AllocationCount.h).
#include "app/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Totals for one thread and for the whole process, which every replaced operator new feeds and the
// app functions read. They start from constants, so allocations made by static initialisers before
// main are counted too. Nothing lowers them: they count requests, not live blocks.
thread_local std::uint64_t t_allocations = 0;
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_bytes{0};
std::atomic<bool> g_watching{false};

} // namespace

// A breakpoint target: reached for every allocation while watching.
extern "C" [[gnu::noinline]] void RwCountedAllocation(std::size_t size) { asm volatile("" : : "r"(size) : "memory"); }

namespace {

// Runs before the memory is requested, so a failed allocation counts as well. Nothing in here may
// use operator new, or it would call itself without end.
void Count(std::size_t size) noexcept {
    ++t_allocations;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    if (g_watching.load(std::memory_order_relaxed)) RwCountedAllocation(size);
}

void* Counted(std::size_t size) noexcept {
    Count(size);
    // malloc(0) may return null, which OrThrow would take for a failure, so an empty request gets
    // one byte.
    return std::malloc(size ? size : 1);
}

void* CountedAligned(std::size_t size, std::align_val_t alignment) noexcept {
    Count(size);
    std::size_t align = static_cast<std::size_t>(alignment);
    // Raises small alignments to pointer size: with 8-byte pointers, 4 becomes 8.
    if (align < sizeof(void*)) align = sizeof(void*);
    // Size 100 at alignment 64 gives 163 / 64 * 64 = 128. Size 0 rounds to 0, so the next line
    // asks for one full alignment unit instead. g_bytes still gets the unrounded size.
    const std::size_t rounded = (size + align - 1) / align * align;  // aligned_alloc wants a multiple
    return std::aligned_alloc(align, rounded ? rounded : align);
}

// Out of line so the compiler does not pair an inlined free() with operator new.
[[gnu::noinline]] void Free(void* p) noexcept { std::free(p); }

// Only the throwing forms pass through here; the nothrow forms hand the null back to their caller.
void* OrThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

namespace app {
std::uint64_t ThreadAllocations() { return t_allocations; }
std::uint64_t AllAllocations() { return g_allocations.load(std::memory_order_relaxed); }
std::uint64_t AllBytes() { return g_bytes.load(std::memory_order_relaxed); }
// The flag is shared by all threads, so allocations on other threads reach RwCountedAllocation
// too.
void SetWatching(bool watching) { g_watching.store(watching, std::memory_order_relaxed); }
} // namespace app

void* operator new(std::size_t size) { return OrThrow(Counted(size)); }
void* operator new[](std::size_t size) { return OrThrow(Counted(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new(std::size_t size, std::align_val_t a) { return OrThrow(CountedAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return OrThrow(CountedAligned(size, a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return CountedAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return CountedAligned(size, a);
}
// All the delete forms can share Free, because free() releases both malloc and aligned_alloc
// blocks and needs neither size nor alignment.
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
