#!/usr/bin/env bash
# Writes the pictures of the README into docs/: the first level at its start, a duel in the close-up camera,
# a wall breaking and the win screen. The game plays itself in a window on a virtual display of its own,
# stepping a fixed time each frame, so each picture shows the same moment on every run.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
exec 3> >(cat >"$work/display")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
shoot() { # level, seconds, then the shot times
    local level=$1 seconds=$2
    shift 2
    local at=()
    for t in "$@"; do at+=(--screenshot-at "$t"); done
    build/bin/formhand --data-dir "$work/data$level" --mute --autoplay --levels 2 --level "$level" \
        --seconds "$seconds" --screenshot "$work/level$level.png" "${at[@]}" >/dev/null 2>&1
}
shoot 0 1.5 1.0
shoot 2 14.6 5.6 13.6 14.45
cp "$work/level0.png" docs/level-start.png
cp "$work/level2_1.png" docs/wall-breaking.png
cp "$work/level2_2.png" docs/duel-close-up.png
cp "$work/level2_3.png" docs/win-screen.png
echo "screenshots: docs/level-start.png docs/duel-close-up.png docs/wall-breaking.png docs/win-screen.png"
