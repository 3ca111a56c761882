#!/usr/bin/env bash
# What a Tick costs, as a ratio to the least a repaint can cost: filling the 968 x 480 window and
# flipping it (the floor), all measured in the same run.
#
#   tools/bench.sh
#
# Installs libbenchmark-dev and valgrind when they are missing, builds build-bench in Release,
# runs the benchmark (five repetitions of each case, interleaved; medians), prints each median as a
# ratio to the floor against its target, then counts the instructions of one Tick of each case under
# callgrind (BENCH_TICKS Ticks, 40 by default, after a second of warm-up). The callgrind files stay
# in build-bench/callgrind/ for `callgrind_annotate --inclusive=yes FILE`.
#
# The ratios are taken on CPU time: on a machine shared with builds, wall time also counts the
# waits for a free core. Exit status 1 when a median misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh run libbenchmark-dev valgrind

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLOAMWATCH_BENCH=ON -DGLOAMWATCH_TESTS=OFF > /dev/null
cmake --build "$build" -j2 --target gloamwatch_bench > /dev/null
bench="$build/gloamwatch_bench"

results="$build/bench-results.txt"
# The repetitions of the four cases are interleaved at random, so that a burst of load from other
# work on the machine falls on all of them alike instead of on one case's five runs.
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_color=false | tee "$results"

echo
echo "Medians, CPU time, as ratios to the floor:"
# Console lines read: NAME_median  REAL UNIT  CPU UNIT  REPETITIONS
status=0
awk '
    $1 ~ /_median$/ {
        name = $1; sub(/_median$/, "", name)
        cpu[name] = $4 * ($5 == "us" ? 0.001 : ($5 == "ns" ? 0.000001 : 1))
        real[name] = $2 * ($3 == "us" ? 0.001 : ($3 == "ns" ? 0.000001 : 1))
    }
    END {
        if (!("floor" in cpu) || cpu["floor"] <= 0) { print "no floor measured"; exit 1 }
        target["tick_collapsed"] = 3; target["tick_city_40"] = 5; target["tick_city_1000"] = 5.5
        missed = 0
        printf "  %-16s %9.3f ms (wall %.3f ms)\n", "floor", cpu["floor"], real["floor"]
        n = split("tick_collapsed tick_city_40 tick_city_1000", order, " ")
        for (i = 1; i <= n; ++i) {
            name = order[i]
            ratio = cpu[name] / cpu["floor"]
            verdict = ratio <= target[name] ? "ok" : "MISSED"
            if (ratio > target[name]) missed = 1
            printf "  %-16s %9.3f ms (wall %.3f ms)  ratio %5.2f  target <= %s  %s\n",
                   name, cpu[name], real[name], ratio, target[name], verdict
        }
        exit missed
    }' "$results" || status=1

ticks="${BENCH_TICKS:-40}"
mkdir -p "$build/callgrind"
echo
echo "Instructions per Tick under callgrind ($ticks Ticks each):"
for shape in floor collapsed city_40 city_1000; do
    out="$build/callgrind/callgrind.$shape"
    valgrind --tool=callgrind --dump-instr=no --collect-atstart=no --toggle-collect='*measured*' \
        --callgrind-out-file="$out" "$bench" --ticks="$ticks" "$shape" 2> "$out.log"
    total=$(awk '/^(summary|totals):/ { print $2; exit }' "$out")
    awk -v shape="$shape" -v total="$total" -v ticks="$ticks" \
        'BEGIN { printf "  %-16s %12.0f instructions per Tick\n", shape, total / ticks }'
done
exit "$status"
