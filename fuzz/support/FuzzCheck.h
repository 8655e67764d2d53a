#pragma once
// What a harness finds beyond a crash: the fault is printed and the run aborts, so that libFuzzer
// keeps the input and the replay test fails on it.
#include <cstdio>
#include <cstdlib>

#define QUILLMOOR_FUZZ_CHECK(condition, what)                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__);  \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)
