#!/usr/bin/env bash
# Builds the clock and its tests with ThreadSanitizer in build-tsan and runs the tests where two
# threads meet: the download worker, the refresh from a press or the panel's opening, and the loop around
# them, the feed readings the worker hands over included. Any data race or misuse of a lock fails the test it shows in.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh test

# -O1 and line tables only: the instrumented code compiles in less than half the time of -O2 -g,
# runs as fast as the sanitizers' own advice expects, and its reports still name file and line.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DGLOAMWATCH_TSAN=ON \
    -DGLOAMWATCH_TESTS=ON >/dev/null
cmake --build build-tsan -j"$(nproc)" --target gloamwatch_thread_tests

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
build-tsan/gloamwatch_thread_tests --gtest_filter='FeedWorker*:FeedDownload*:Refresh*:MainLoop*:LoopTiming*:Tick*:CityPanel*'
