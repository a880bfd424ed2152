#!/usr/bin/env bash
# Writes the pictures of the README into docs/: the first level at its start, a duel in the close-up camera,
# a wall breaking and the win screen. The game plays itself in a window on a virtual display of its own,
# stepping a fixed time each frame, so a run played again is the same run. Each level is played twice: the
# first run's trace names the moment of each picture (the level loaded, the close-up camera live during a
# duel, the wall's break, the level won), and the second run takes the pictures at those moments.
#
#   scripts/screenshots.sh            the README's pictures, into docs/
#   scripts/screenshots.sh --all DIR  every view into DIR, to hold one look against another: the running view,
#                                     a duel close-up, a wall breaking, a rope cut, a slit passed, the win and
#                                     the lose screen (FORMHAND and ASSETS name another program and its assets)
set -euo pipefail
cd "$(dirname "$0")/.."
program="${FORMHAND:-build/bin/formhand}"
assets=()
[[ -n "${ASSETS:-}" ]] && assets=(--assets "$ASSETS")
work="$(mktemp -d)"
exec 3> >(cat >"$work/display")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# A data folder whose stored settings fix the 3D scene at full size: the automatic scale would follow how busy
# the machine is, and the same run would not give the same pictures.
full_size() {
    rm -rf "$1"
    mkdir -p "$1"
    echo '{"float": {"renderScale": 1}}' >"$1/settings.json"
}

play() { # level, run name, then more options
    local level=$1 name=$2
    shift 2
    full_size "$work/data-$name"
    "$program" "${assets[@]}" --data-dir "$work/data-$name" --mute --levels 1 --level "$level" "$@" \
        >"$work/$name.log" 2>&1 || { cat "$work/$name.log" >&2; exit 1; }
}

# The moments of the pictures in a trace, one "name seconds" line each, for the pictures that the run shows.
moments() {
    python3 - "$1" <<'EOF'
import json
import sys

with open(sys.argv[1]) as f:
    trace = json.load(f)
events = trace["traceEvents"] if isinstance(trace, dict) else trace
moments = sorted(((e["ts"] / 1e6, e["name"], e.get("args", {})) for e in events if e.get("ph") in ("i", "I")),
                 key=lambda m: m[0])
found = {}
interaction = "None"
close_up = None
for t, name, args in moments:
    if name.startswith("scene loaded: Lvl_"):
        found.setdefault("start", t + 0.1)  # its first frames have run
        found.setdefault("running", t + 2.5)  # the hand on its way
    elif name.startswith("CurremtInteraction "):
        interaction = args.get("to", "None")
        if interaction == "Rope":
            found.setdefault("rope", t + 1.15)  # just cut
        elif interaction == "Slit":
            found.setdefault("slit", t + 0.75)  # halfway through
    elif name == "live camera":
        if args.get("camera") == "InteractionCamera" and interaction == "Opponent_hand":
            close_up = t
        elif close_up is not None:
            found.setdefault("duel", (close_up + t) / 2)  # halfway through the close-up
            close_up = None
    elif name == "sound" and args.get("name") == "wall_break":
        found.setdefault("wall", t + 0.15)  # the pieces in the air
    elif name == "analytics" and args.get("event") == "complete":
        found.setdefault("win", t)  # the win screen's first frame: the button moves on at once
    elif name == "analytics" and args.get("event") == "failed":
        found.setdefault("lose", t)  # the lose screen's first frame
for key, t in found.items():
    print(key, f"{t:.4f}")
EOF
}

# shoot level picture... autoplay-option: plays the level once for its trace, then again taking each picture at its moment,
# written to "$work/<picture>.png".
shoot() {
    local level=$1 mode=${*: -1}
    shift
    set -- "${@:1:$(($# - 1))}"
    play "$level" "trace$level" "$mode" --seconds 60 --trace "$work/trace$level.json"
    moments "$work/trace$level.json" >"$work/moments$level"
    for picture in "$@"; do
        grep -q "^$picture " "$work/moments$level" ||
            { echo "screenshots: level $level shows no \"$picture\" moment" >&2; exit 1; }
    done
    # The run numbers its pictures in the order of their times.
    local order=() at=() last=0
    while read -r picture t; do
        order+=("$picture")
        at+=(--screenshot-at "$t")
        last=$t
    done < <(grep -E "^($(IFS='|'; echo "$*")) " "$work/moments$level" | sort -g -k2)
    play "$level" "shots$level" "$mode" --seconds "$(python3 -c "print($last + 0.05)")" \
        --screenshot "$work/level$level.png" "${at[@]}"
    if [[ ${#order[@]} -eq 1 ]]; then
        mv "$work/level$level.png" "$work/${order[0]}.png"
    else
        for i in "${!order[@]}"; do mv "$work/level${level}_$((i + 1)).png" "$work/${order[$i]}.png"; done
    fi
}

if [[ "${1:-}" == "--all" ]]; then
    out="${2:?screenshots: --all needs a folder}"
    mkdir -p "$out"
    shoot 2 running wall duel win --autoplay
    shoot 3 rope --autoplay
    shoot 4 slit --autoplay
    shoot 1 lose --autoplay=lose
    for picture in running duel wall rope slit win lose; do cp "$work/$picture.png" "$out/$picture.png"; done
    echo "screenshots: $out/{running,duel,wall,rope,slit,win,lose}.png"
    exit 0
fi
shoot 0 start --autoplay
shoot 2 wall duel win --autoplay

# The three forms side by side: opponent hands in rock, paper and scissors before the player's idle hand, in
# an assets folder of their own (the shipped one's folders, a level of just these hands).
forms="$work/forms-assets"
mkdir -p "$forms/scenes"
for folder in anim fonts materials meshes prefabs resources sounds sprites; do
    ln -s "$PWD/assets/$folder" "$forms/$folder"
done
cp assets/scenes/Main.json "$forms/scenes/"
echo '{"scenes": ["Main", "Lvl_0"]}' >"$forms/build.json"
python3 - "$forms/scenes/Lvl_0.json" <<'EOF'
import json
import sys

hands = [{"prefab": "Opponent" + form, "id": form.lower(), "name": form.lower(), "position": [x, 0, 2.6],
          "rotation": [0, 180, 0]} for form, x in (("Rock", -1.6), ("Paper", 0.0), ("Scissors", 1.6))]
kit = {"prefab": "LevelKit", "name": "LevelKit",
       "overrides": [{"path": "PlayerHand", "component": "Player", "fields": {"KeyOpponents": ["paper"]}}]}
with open(sys.argv[1], "w") as f:
    json.dump({"objects": [kit] + hands}, f, indent=1)
EOF
full_size "$work/data-forms"
build/bin/formhand --data-dir "$work/data-forms" --mute --assets "$forms" --level 0 --seconds 1.1 \
    --screenshot "$work/forms.png" --screenshot-at 1.0 >"$work/forms.log" 2>&1 ||
    { cat "$work/forms.log" >&2; exit 1; }

cp "$work/start.png" docs/level-start.png
cp "$work/duel.png" docs/duel-close-up.png
cp "$work/wall.png" docs/wall-breaking.png
cp "$work/win.png" docs/win-screen.png
cp "$work/forms.png" docs/forms.png
echo "screenshots: docs/level-start.png docs/duel-close-up.png docs/wall-breaking.png docs/win-screen.png" \
    "docs/forms.png"
