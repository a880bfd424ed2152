#!/usr/bin/env bash
# Runs each benchmark program of build/bin, its figures kept in build/bench/<program>.json. Every benchmark
# runs BENCH_REPETITIONS times (at least five), so that the summary can take the best of them and print their
# spread (the look's benchmark, which keeps the fastest of its own runs of whole levels, runs once). The
# repetitions of a program's benchmarks run interleaved in a random order, so that a busy spell of the machine
# falls on all of them rather than on one; the encounters' benchmarks, whose goal is the ratio of two of them
# (each plays a level of its own, so they cannot take turns in one process), run three times as many, since a
# repetition there lasts a tenth of a second and a busy machine slows a whole one down. The
# renderer's benchmark draws on a virtual display of its own in software GL, the same path in
# every run whether or not the caller has a display.
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions="${BENCH_REPETITIONS:-5}"
((repetitions >= 5)) || { echo "bench-run: BENCH_REPETITIONS must be at least 5" >&2; exit 1; }
mkdir -p build/bench
work="$(mktemp -d)"
xvfb=""
trap '[[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

display() { # starts the virtual display once and prints its name
    if [[ -z "$xvfb" ]]; then
        exec 3> >(cat >"$work/display")
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
        [[ -s "$work/display" ]] || { echo "bench-run: Xvfb did not start" >&2; exit 1; }
    fi
}

for b in build/bin/bench_*; do
    name="${b##*/}"
    echo "== $b"
    times=$repetitions
    [[ "$name" == bench_encounters ]] && times=$((repetitions * 3))
    args=(--benchmark_repetitions="$times" --benchmark_enable_random_interleaving=true
          --benchmark_out="build/bench/$name.json" --benchmark_out_format=json)
    if [[ "$name" == bench_look ]]; then
        # Plays the levels in windows for seconds each and keeps the fastest of its own runs.
        "$b" --benchmark_out="build/bench/$name.json" --benchmark_out_format=json
    elif [[ "$name" == bench_render ]]; then
        display
        DISPLAY=":$(head -n1 "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=x11 "$b" "${args[@]}"
    else
        "$b" "${args[@]}"
    fi
done
