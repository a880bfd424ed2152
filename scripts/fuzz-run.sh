#!/usr/bin/env bash
# Runs one fuzz target: first every input of its kept corpus (seeds and the inputs of past findings), then
# new inputs for SECONDS. New interesting inputs go to WORKDIR, never into the kept corpus; an input that
# crashes, hangs or trips a sanitizer is written to WORKDIR/artifacts/ and the run fails.
#   fuzz-run.sh TARGET CORPUS WORKDIR SECONDS
set -euo pipefail
target=$1 corpus=$2 work=$3 seconds=$4
mkdir -p "$work/new" "$work/artifacts"
"$target" "$work/new" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/artifacts/" 2>&1 | tail -n 100
