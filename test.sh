#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh test
bash tools/install-deps.sh package   # the install test builds and checks the Debian package
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOAMWATCH_TESTS=ON > /dev/null
cmake --build build -j"$(nproc)"
# The unit tests side by side, but for the two that time themselves; then those two alone; then
# the end-to-end scripts, which mostly wait on the clock, one more at a time than there are cores
# (their properties in CMakeLists.txt keep the closely timed ones from the busy ones). tools/sanitize.sh
# splits them the same way.
timed='^(SoakTest\.|CityPanelTest\.ALongListRunsToTheBottomAndStaysCheap$)'
status=0
ctest --test-dir build --output-on-failure -j"$(nproc)" -LE e2e -E "$timed" || status=1
ctest --test-dir build --output-on-failure -R "$timed" || status=1
ctest --test-dir build --output-on-failure -j"$(($(nproc) + 1))" -L e2e || status=1
exit $status
