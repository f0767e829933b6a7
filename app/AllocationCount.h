// Heap allocations counted by replacing the global operator new: the headless game's
// --bench and the benchmarks (bench/) link this file. The count costs one
// thread-local add and two relaxed atomic adds.
// Finding an allocation: SetWatching(true) around the code in question and run
// under gdb with `break RwCountedAllocation`.
#pragma once

#include <cstdint>

namespace app {

std::uint64_t ThreadAllocations();
std::uint64_t AllAllocations();  // every thread's
std::uint64_t AllBytes();        // every thread's, bytes asked for
void SetWatching(bool watching);

} // namespace app
