#!/usr/bin/env bash
# Starts the game. With no display the game plays itself headless for three levels and says how each went.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" || $# -gt 0 ]]; then
    exec build/bin/formhand "$@"
fi
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
echo "formhand: no display found, the game plays itself headless for three levels"
build/bin/formhand --headless --autoplay --levels 3 --data-dir "$data" --report "$data/report.json" >/dev/null
python3 - "$data/report.json" <<'PY'
import json, sys
auto = json.load(open(sys.argv[1]))["autoplay"]
for r in auto["results"]:
    print(f"level {r['level']} (scene Lvl_{r['scene']}): {r['result']}")
print(f"{auto['levels_played']} levels in {auto['simulated_seconds']:.1f} s of play, "
      f"{auto['wall_seconds']:.2f} s on the clock")
PY
