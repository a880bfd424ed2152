#!/usr/bin/env bash
# Builds the program of another revision, with its own assets, into build-baseline/, for bench_look to hold
# the look of this tree against:
#   bash scripts/build-baseline.sh REV && FORMHAND_LOOK_BASELINE=build-baseline make bench
set -euo pipefail
cd "$(dirname "$0")/.."
rev="${1:?build-baseline: name the revision to build}"
out="$PWD/build-baseline"
rm -rf "$out"
mkdir -p "$out/src"
git archive "$rev" | tar -x -C "$out/src"
cmake -S "$out/src" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORMHAND_TESTS=OFF -DFORMHAND_BENCH=OFF >/dev/null
cmake --build "$out/build" -j "${JOBS:-4}" --target formhand
cp "$out/build/bin/formhand" "$out/formhand"
ln -sfn src/assets "$out/assets"
echo "build-baseline: $(git rev-parse --short "$rev") built into $out"
