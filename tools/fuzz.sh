#!/usr/bin/env bash
# Builds the fuzzers with clang in build-fuzz and runs each one for a bounded time over a copy of
# its committed seed corpus, so that the repository is left as it was. Any crash, leak, timeout,
# memory blow-up or broken invariant fails the run; its reproducer is kept under
# build-fuzz/findings/ and printed.
#   tools/fuzz.sh [SECONDS]   seconds per fuzzer (default 45)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-45}
fuzzers=(fuzz_town_reading fuzz_parse_time fuzz_typed_entry)

# clang comes with the test suite's packages; libFuzzer's runtime is a package of its own, which
# clang only recommends.
bash tools/install-deps.sh test
bash tools/install-deps.sh test "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGLOAMWATCH_FUZZ=ON -DGLOAMWATCH_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${fuzzers[@]}"

work=$(mktemp -d /tmp/gloamwatch-fuzz-XXXXXX)
trap 'rm -rf "$work"' EXIT
findings=$root/build-fuzz/findings
mkdir -p "$findings"
# The harnesses write their feed files under TMPDIR: inside the work folder, removed with it.
export TMPDIR=$work
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# handle_abort: a broken invariant shows with its stack, as a sanitizer report does.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:handle_abort=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

failed=0

# Shows what went wrong in one run and keeps its reproducers.
report_failure() {  # $1: fuzzer, $2: its log, $3: its artifact folder, $4: its exit status
    failed=1
    echo "FAIL: $1 (exit status $4)"
    # The feed reader's own line about each unreadable feed is not the news here.
    grep -v '^Fichier .* illisible : \|^Bytes: ' "$2" | tail -n 60
    local artifact
    for artifact in "$3"/*; do
        [ -e "$artifact" ] || continue
        local kept=$findings/$1-$(basename "$artifact")
        local size
        size=$(stat -c %s "$artifact")
        cp "$artifact" "$kept"
        echo "--- reproducer $kept ($size bytes)"
        # Small enough to carry out of a CI log.
        if [ "$size" -le 4096 ]; then
            base64 "$artifact"
        fi
        echo "--- run it again with: (cd $root && build-fuzz/$1 $kept)"
    done
}

# A town of a hundred thousand citizens is too large a seed to keep in the corpus (it would set
# the fuzzer's input length to megabytes): it is made here and read once through the same harness.
python3 - "$work/citizens_100000.xml" <<'EOF'
import sys
citizens = ''.join(f'<citizen name="c{i}" dead="0"/>' for i in range(1, 100001))
with open(sys.argv[1], 'w', encoding='utf-8') as feed:
    feed.write('<?xml version="1.0" encoding="UTF-8"?>\n<hordes><headers><game days="9" '
               'datetime="2026-12-16 20:00:00"/></headers><data><city city="Mégapole" door="1"/>'
               f'<citizens>{citizens}</citizens></data></hordes>\n')
EOF
mkdir -p "$work/large/artifacts"
status=0
build-fuzz/fuzz_town_reading -timeout=30 -artifact_prefix="$work/large/artifacts/" \
    "$work/citizens_100000.xml" >"$work/large/log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    # A single input given by name leaves no artifact of its own.
    cp "$work/citizens_100000.xml" "$work/large/artifacts/"
    report_failure fuzz_town_reading "$work/large/log" "$work/large/artifacts" "$status"
else
    echo "fuzz_town_reading: a feed of 100000 citizens read and drawn"
fi

# One fuzzer over a copy of its seeds for the given time; its exit status is left in its folder.
run_fuzzer() {  # $1: fuzzer
    local run=$work/$1 status=0
    mkdir -p "$run/corpus" "$run/artifacts"
    cp tests/fuzz/corpus/"$1"/* "$run/corpus/"
    # A single input may take a second under the sanitizers; ten is a hang.
    build-fuzz/"$1" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$run/artifacts/" "$run/corpus" >"$run/log" 2>&1 ||
        status=$?
    echo "$status" >"$run/status"
}

# Side by side, as many at a time as there are cores: each still has a core for its whole time.
running=0
for fuzzer in "${fuzzers[@]}"; do
    run_fuzzer "$fuzzer" &
    running=$((running + 1))
    if [ "$running" -ge "$(nproc)" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

for fuzzer in "${fuzzers[@]}"; do
    run=$work/$fuzzer
    status=$(cat "$run/status")
    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$run/artifacts")" ]; then
        report_failure "$fuzzer" "$run/log" "$run/artifacts" "$status"
    else
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log")
        echo "$fuzzer: ${runs:-?} inputs in $seconds s, no finding"
    fi
done

if [ "$failed" -ne 0 ]; then
    echo "fuzzing found problems: reproducers in $findings"
    exit 1
fi
echo "fuzzing: no finding"
