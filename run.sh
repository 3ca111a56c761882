#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the clock from the repository root.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOAMWATCH_TESTS=OFF > /dev/null
cmake --build build -j"$(nproc)"
exec ./build/gloamwatch
