#!/usr/bin/env python3
"""Plays the same headless run with the desktop program and with the web build under Node, and compares
their reports: every key but the ones that measure this machine (wall time, start-up time, frame costs, the
autoplay's speed and memory) must be equal, positions and times included.

Usage: compare_headless.py --desktop BIN --web-node JS [--node node] [-- ARGS...]
(ARGS default: --headless --autoplay --seed 1). With --ratio it also prints the wall-time ratio, web over
desktop, of the two runs, each the fastest of --repeat runs, with the spread of each program's runs beside it;
the two programs run in turns, so that a slow spell of the machine falls on both. (The wall clock, since Node
runs its compiler and collector on threads beside the game's: its CPU time counts them too.) Exit 0 when the reports agree, 1 when they
differ, 77 when the web build is missing and CI is not set (ctest counts that as skipped).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

# What measures this machine rather than the game.
MACHINE_KEYS = {"wall_seconds", "startup_ms", "frame_ms"}
AUTOPLAY_MACHINE_KEYS = {"wall_seconds", "speed_factor", "cpu_seconds", "cpu_speed_factor", "peak_rss_kb",
                         "rss_after_30_kb", "rss_after_last_kb"}


def run(command, data_dir, report):
    started = time.perf_counter()
    done = subprocess.run(command + ["--data-dir", data_dir, "--report", report], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    seconds = time.perf_counter() - started
    if done.returncode != 0:
        print(f"{' '.join(command)} exited with {done.returncode}:\n{done.stdout}", file=sys.stderr)
        return None, seconds, done.stdout
    with open(report) as f:
        return json.load(f), seconds, done.stdout


def comparable(report):
    kept = {k: v for k, v in report.items() if k not in MACHINE_KEYS}
    if isinstance(kept.get("autoplay"), dict):
        kept["autoplay"] = {k: v for k, v in kept["autoplay"].items() if k not in AUTOPLAY_MACHINE_KEYS}
    return kept


def differences(a, b, path=""):
    if isinstance(a, dict) and isinstance(b, dict):
        for k in sorted(set(a) | set(b), key=str):
            if k not in a or k not in b:
                yield f"{path}/{k}: only in the {'web' if k in b else 'desktop'} report"
            else:
                yield from differences(a[k], b[k], f"{path}/{k}")
    elif isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            yield f"{path}: {len(a)} entries on the desktop, {len(b)} on the web"
        for i, (x, y) in enumerate(zip(a, b)):
            yield from differences(x, y, f"{path}[{i}]")
    elif a != b:
        yield f"{path}: desktop {json.dumps(a)}, web {json.dumps(b)}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", required=True)
    parser.add_argument("--web-node", required=True)
    parser.add_argument("--node", default="node")
    parser.add_argument("--ratio", action="store_true")
    parser.add_argument("--no-compare", action="store_true", help="only time the two runs (with --ratio)")
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("args", nargs="*")
    options = parser.parse_args()
    args = options.args or ["--headless", "--autoplay", "--seed", "1"]
    if not os.path.exists(options.web_node):
        print(f"{options.web_node} is missing: `make web` builds it", file=sys.stderr)
        return 1 if os.environ.get("CI") else 77

    desktop_cmd = [options.desktop] + args
    web_cmd = [options.node, options.web_node] + args
    times = {"desktop": [], "web": []}
    reports = {}
    with tempfile.TemporaryDirectory() as tmp:
        for i in range(max(1, options.repeat)):
            for name, command in (("desktop", desktop_cmd), ("web", web_cmd)):
                data = os.path.join(tmp, f"{name}-{i}")
                report, seconds, _ = run(command, data, os.path.join(tmp, f"{name}-{i}.json"))
                if report is None:
                    return 1
                reports[name] = report
                times[name].append(seconds)
    best = {name: min(values) for name, values in times.items()}
    spread = {name: max(values) / min(values) - 1.0 for name, values in times.items()}
    found = list(differences(comparable(reports["desktop"]), comparable(reports["web"])))
    summary = (f"{reports['desktop'].get('frames')} frames, {reports['desktop'].get('physics', {}).get('steps')} "
               f"physics steps, {len(reports['desktop'].get('levels', []))} levels")
    if found and not options.no_compare:
        print(f"the web build's report differs from the desktop's ({len(found)} places):")
        for line in found[:40]:
            print("  " + line)
        return 1
    if not options.no_compare:
        print(f"the web build under node and the desktop build agree: {summary}")
    if options.ratio:
        ratio = best["web"] / best["desktop"]
        print(f"headless autoplay ({summary}), fastest of {max(1, options.repeat)} in turns, on the wall clock: "
              f"desktop {best['desktop']:.2f} s ±{spread['desktop'] * 100:.0f} %, web under node "
              f"{best['web']:.2f} s ±{spread['web'] * 100:.0f} %, ratio {ratio:.2f} "
              f"(goal: at most 3) {'ok' if ratio <= 3 else 'MISSED'}")
        return 0 if ratio <= 3 else 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
