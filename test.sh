#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh test
bash tools/install-deps.sh package   # the install test builds and checks the Debian package
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOAMWATCH_TESTS=ON > /dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure
