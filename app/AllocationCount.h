// Heap allocations made by this thread so far, for the headless game's --bench (the
// app replaces operator new to count them; the count costs one thread-local add).
#pragma once

#include <cstdint>

namespace app {

std::uint64_t ThreadAllocations();
std::uint64_t AllAllocations();  // every thread's

} // namespace app
