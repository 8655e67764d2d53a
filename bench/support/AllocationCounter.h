#pragma once

// Heap allocations made since the process started, by C++ and C code alike. Linking the counter
// replaces the malloc family and the global operator new of the benchmark binary.
namespace BenchSupport {
long HeapAllocations();
}
