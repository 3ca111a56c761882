#!/usr/bin/env bash
# What a Tick costs, headless, in two parts.
#
# 1. Against the least a repaint can cost: filling the 968 x 480 window and flipping it (the
#    floor), and against what a Tick cost before frames were painted by boxes (every Tick then
#    painted the whole window four times a second). A Tick here is a second apart from the last, so
#    that each is a frame that changes. Instructions per Tick counted by callgrind (BENCH_TICKS
#    Ticks of each case, 40 by default, after warm-up; start-up is not counted) are what is
#    judged: they do not depend on what else the machine is doing. Google Benchmark's CPU-time
#    medians of the same cases (five repetitions each, interleaved) are printed beside them, as
#    ratios too, for information.
# 2. Crafted feeds within the 4 MiB cap, the city panel open: 60,000 and 136,000 Food and Drug
#    items, 100,000 citizens, a comment filling the file to the cap. Each case runs in a process of
#    its own (gloamwatch_bench --heavy=CASE), which replaces the feed five times (the Tick after
#    each change reads it), then runs steady Ticks (3 to 20), and reports the medians and the
#    largest of each, wall and CPU time of the Tick's thread, and its peak resident memory (VmHWM).
#    The worker thread reads each changed feed; the loop's Ticks go on meanwhile and are the ones
#    measured, up to the one that takes the reading in. Each Tick is judged on the CPU time of the
#    loop's thread (a wait for a core shared with other work is not the clock's).
#
#   tools/bench.sh
#
# Installs libbenchmark-dev and valgrind when they are missing and builds build-bench in Release.
# The callgrind files stay in build-bench/callgrind/ for `callgrind_annotate --inclusive=yes FILE`.
# Exit status 1 when a target is missed (the CPU-time ratios have none).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh run libbenchmark-dev valgrind

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLOAMWATCH_BENCH=ON -DGLOAMWATCH_TESTS=OFF > /dev/null
# The feed is read by its helper, which the benchmark finds beside itself, as the clock does.
cmake --build "$build" -j2 --target gloamwatch_bench gloamwatch-feed > /dev/null
bench="$build/gloamwatch_bench"

# Instructions per Tick: no more than a Tick cost before frames were painted by boxes (each Tick then
# 250 ms apart and painting the whole window), measured by this script at commit 5767869.
declare -A target=([collapsed]=3730000 [city_40]=7840000 [city_1000]=7870000)
# Per Tick of a crafted feed: milliseconds of the loop's thread and the peak resident MiB.
max_tick_ms=3
max_peak_mib=60

results="$build/bench-results.txt"
# The repetitions of the four cases are interleaved at random, so that a burst of load from other
# work on the machine falls on all of them alike instead of on one case's five runs.
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_color=false | tee "$results"

ticks="${BENCH_TICKS:-40}"
mkdir -p "$build/callgrind"
declare -A instructions
for shape in floor collapsed city_40 city_1000; do
    out="$build/callgrind/callgrind.$shape"
    valgrind --tool=callgrind --dump-instr=no --collect-atstart=no --toggle-collect='*measured*' \
        --callgrind-out-file="$out" "$bench" --ticks="$ticks" "$shape" 2> "$out.log"
    instructions[$shape]=$(awk -v ticks="$ticks" '/^(summary|totals):/ { printf "%.0f", $2 / ticks; exit }' "$out")
done

status=0
echo
echo "Per Tick, as ratios to the floor (fill and flip of the 968 x 480 window):"
printf '  %-10s %14s %6s %12s %7s   %12s %6s %12s\n' case instructions ratio target verdict "CPU median" ratio "wall median"
# Console lines read: NAME_median  REAL UNIT  CPU UNIT  REPETITIONS
for shape in floor collapsed city_40 city_1000; do
    awk -v shape="$shape" -v count="${instructions[$shape]}" -v floor="${instructions[floor]}" \
        -v target="${target[$shape]:-}" '
        function ms(value, unit) { return value * (unit == "us" ? 0.001 : (unit == "ns" ? 0.000001 : 1)) }
        $1 ~ /_median$/ {
            name = $1; sub(/_median$/, "", name); sub(/^tick_/, "", name)
            cpu[name] = ms($4, $5); real[name] = ms($2, $3)
        }
        END {
            if (floor <= 0 || cpu["floor"] <= 0) { print "  no floor measured"; exit 1 }
            ratio = count / floor
            verdict = target == "" ? "" : (count <= target ? "met" : "MISSED")
            printf "  %-10s %14d %6.2f %12s %7s   %9.3f ms %6.2f %9.3f ms\n", shape, count, ratio,
                   (target == "" ? "" : "<= " target), verdict, cpu[shape], cpu[shape] / cpu["floor"], real[shape]
            exit verdict == "MISSED" ? 1 : 0
        }' "$results" || status=1
done
echo "  (instructions: callgrind, $ticks Ticks each, the ratios judged; CPU and wall: Google Benchmark medians)"

echo
echo "Crafted feeds within the cap, city panel open (targets: every Tick <= $max_tick_ms ms CPU, peak <= $max_peak_mib MiB):"
printf '  %-16s %9s  %-31s  %-31s  %-23s %s\n' case bytes "Ticks until each reading" "steady Tick" "peak resident" verdict
printf '  %-16s %9s  %-31s  %-31s\n' "" "" "n: wall / CPU median (max)" "n: wall / CPU median (max)"
: > "$build/bench-heavy.txt"
for heavy in bank_60000 bank_136000 citizens_100000 padding; do
    line=$("$bench" --heavy="$heavy") || { echo "  $heavy: the case did not run (see above)"; status=1; continue; }
    echo "$line" >> "$build/bench-heavy.txt"
    awk -v max_ms="$max_tick_ms" -v max_mib="$max_peak_mib" '
        {
            for (i = 3; i <= NF; ++i) { split($i, pair, "="); v[pair[1]] = pair[2] }
            worst_cpu = v["first_cpu_max_ms"] > v["steady_cpu_max_ms"] ? v["first_cpu_max_ms"] : v["steady_cpu_max_ms"]
            ok = worst_cpu <= max_ms && v["peak_mib"] <= max_mib
            printf "  %-16s %9d  %2d: %7.1f / %7.1f (%7.1f)  %2d: %7.1f / %7.1f (%7.1f)  %5.1f MiB (%4.1f before) %s\n",
                   $2, v["bytes"], v["first_n"], v["first_wall_ms"], v["first_cpu_ms"], v["first_cpu_max_ms"],
                   v["steady_n"], v["steady_wall_ms"], v["steady_cpu_ms"], v["steady_cpu_max_ms"],
                   v["peak_mib"], v["before_mib"], (ok ? "met" : "MISSED")
            exit ok ? 0 : 1
        }' <<<"$line" || status=1
done
echo "  (milliseconds; the max is the largest CPU time; \"before\": the peak with the sample feed, before the case's)"
exit "$status"
