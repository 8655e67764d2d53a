#pragma once

// Heap allocations made since the process started, by C++ and C code alike. Linking the counter
// replaces the malloc family and the global operator new of the benchmark binary.
namespace BenchSupport {
long HeapAllocations();
// Of those, the ones made on the calling thread: a frame's own, apart from what worker threads
// (picture decodes) allocate meanwhile.
long HeapAllocationsOnThisThread();
}
