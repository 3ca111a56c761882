#!/usr/bin/env bash
# Builds the clock and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan, then runs the whole suite there, the end-to-end tests included. Any report of
# either sanitizer, and any leak not listed in tests/lsan.supp, fails the test it shows in.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the test suite needs; g++ brings its own sanitizer runtimes (libasan8, libubsan1).
bash tools/install-deps.sh test

# -O1 and line tables only: the instrumented code compiles in less than half the time of -O2 -g,
# runs as fast as the sanitizers' own advice expects, and its reports still name file and line.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DGLOAMWATCH_SANITIZE=ON \
    -DGLOAMWATCH_TESTS=ON >/dev/null
cmake --build build-asan -j"$(nproc)"

# Both sanitizers stop a test at their first report; UBSan's checks are fatal from the build
# (-fno-sanitize-recover). verify_asan_link_order=0: the end-to-end tests preload libfaketime into
# the clock, ahead of the sanitizer's runtime.
common="halt_on_error=1:abort_on_error=0:check_initialization_order=1:strict_init_order=1:\
detect_stack_use_after_return=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

# Tests that hold the clock to its own time limits: a Tick within its 250 ms, a day of Ticks within
# the feed server's lifetime, and the end-to-end tests, whose clock must answer clicks and keys and
# ring within fractions of a second.
timed='^(SoakTest\.|CityPanelTest\.ALongListRunsToTheBottomAndStaysCheap$)'

# Every other test checks for leaks when it ends. The suppressions name functions of SDL, whose
# Debian builds have no frame pointers: only whole stacks, unwound the slow way, show them.
status=0
echo "== unit tests, leaks checked"
ASAN_OPTIONS="$common:detect_leaks=1:fast_unwind_on_malloc=0" \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE e2e -E "$timed" || status=1

# The slow unwinding makes every allocation ten times dearer, which the timed tests cannot afford:
# they run with every check but the leak check, which the tests above make on the same code.
# The package's test checks packaging, which the sanitizers do not change: ./test.sh runs it.
# The timed ones alone, the end-to-end scripts side by side as ./test.sh runs them.
echo "== timed and end-to-end tests, leaks not checked"
ASAN_OPTIONS="$common:detect_leaks=0" \
    ctest --test-dir build-asan --output-on-failure -R "$timed" || status=1
ASAN_OPTIONS="$common:detect_leaks=0" \
    ctest --test-dir build-asan --output-on-failure -j"$(($(nproc) + 1))" -L e2e -LE package || status=1
exit $status
