#!/usr/bin/env bash
# The test suite under a sanitizer, in a build directory of its own:
#   scripts/sanitize.sh address   every test under AddressSanitizer and UBSan (build-asan)
#   scripts/sanitize.sh thread    the dispatcher, bridge and session tests under ThreadSanitizer
#                                 (build-tsan): the code where threads meet
# The first fault stops the run and fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:?usage: scripts/sanitize.sh address|thread}"
jobs="${QUILLMOOR_JOBS:-$(nproc)}"
# Light optimisation and line tables only: the sanitized builds compile every file again, and
# their reports still name each line.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DQUILLMOOR_BENCH=OFF)

case "$kind" in
  address)
    cmake -S . -B build-asan -G Ninja "${flags[@]}" -DQUILLMOOR_SANITIZE=ON
    cmake --build build-asan -j"$jobs"
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
    export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
    # ProfileCrash kills its saver 1 to 40 ms after starting it, sooner than an instrumented
    # program is up: under ASan it hardly ever completes a save. The crash-safety run covers the
    # same ground here with kills timed to the instrumented programs. The fifty-client load test
    # of the leaderboard service judges capacity, not memory: instrumented, on two cores, a few
    # of its 5,000 requests miss their time.
    exclude="^ProfileCrash\\.|FiftyConcurrentClients"
    # The Java host's tests run in a second pass without leak checks: the JVM keeps its own
    # memory, and the bridge objects its Java objects hold, until the process ends, which
    # LeakSanitizer cannot tell from a leak. So does the OpenGL path's test: Mesa's driver keeps
    # allocations to the end and is unloaded by then, so its frames cannot be named in a
    # suppression. Memory errors are still checked there.
    noleaks="JavaHost|^Jni|^HostFilesTest\\.|^OpenGlPath\\."
    ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 1800 -E "$exclude|$noleaks${QUILLMOOR_ASAN_EXCLUDE:+|$QUILLMOOR_ASAN_EXCLUDE}"
    ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
      ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 1800 -R "$noleaks" -E "$exclude${QUILLMOOR_ASAN_EXCLUDE:+|$QUILLMOOR_ASAN_EXCLUDE}"
    ;;
  thread)
    tests=(host_dispatch_tests host_bridge_tests host_session_tests)
    cmake -S . -B build-tsan -G Ninja "${flags[@]}" -DQUILLMOOR_SANITIZE_THREAD=ON
    cmake --build build-tsan -j"$jobs" --target quillmoor_content "${tests[@]}"
    export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1"
    for t in "${tests[@]}"; do
      echo "sanitize: $t under ThreadSanitizer"
      build-tsan/bin/"$t"
    done
    ;;
  *)
    echo "usage: scripts/sanitize.sh address|thread" >&2
    exit 2
    ;;
esac
