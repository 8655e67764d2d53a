#pragma once

// Heap allocations made through operator new since the process started. Linking the counter
// replaces the global operator new of the benchmark binary.
namespace BenchSupport {
long HeapAllocations();
}
