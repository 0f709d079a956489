#pragma once

#include <cstddef>

// Heap bytes in use, counted by this program's own malloc/free while a measurement runs, so
// that a benchmark can report the peak a piece of work needs above what was in use when it
// began. Outside a measurement the allocator is only passed through.
namespace PeakMemory {
void start();
std::ptrdiff_t stop(); // the highest use since start(), above the use at start()
} // namespace PeakMemory
