#!/usr/bin/env python3
"""Plays many levels headless with the bot and checks that the run stays sound: every level ends, the log
has no error, and resident memory after the last level is within 2 MB of that after the 30th. The memory goals
are printed beside their figures: a run without a report peaks within 1 MB of a run of 30 levels (it keeps no
history), and a run with a report grows less than 1 KB a level (it keeps its history compactly)."""
import argparse
import json
import os
import subprocess
import sys
import tempfile

EARLY_LEVEL = 30
DRIFT_LIMIT_KB = 2048
NO_REPORT_PEAK_GOAL_KB = 1024
REPORT_GROWTH_GOAL_KB_PER_LEVEL = 1.0


def peak_without_report(command_base, levels):
    """The peak resident memory in kB of a run of `levels` levels that writes no report."""
    with tempfile.TemporaryDirectory(prefix="formhand-soak-") as data:
        process = subprocess.Popen(command_base + ["--levels", str(levels), "--data-dir", data],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        return usage.ru_maxrss if process.returncode == 0 else None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--levels", type=int, default=300)
    parser.add_argument("--assets", default=os.path.join(root, "assets"))
    parser.add_argument("--bin", default=os.path.join(root, "build", "bin", "formhand"))
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="formhand-soak-") as data:
        report_file = os.path.join(data, "report.json")
        command = [args.bin, "--headless", "--autoplay", "--levels", str(args.levels), "--assets", args.assets,
                   "--data-dir", data, "--report", report_file]
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        errors_in_output = [line for line in run.stdout.splitlines() if "error" in line.lower()]
        if not os.path.exists(report_file):
            print(run.stdout)
            print(f"soak: no report (exit code {run.returncode})")
            return 1
        with open(report_file) as f:
            report = json.load(f)

    auto = report["autoplay"]
    problems = []
    if run.returncode != 0:
        problems.append(f"exit code {run.returncode}")
    if auto["levels_played"] != args.levels or auto["timed_out"]:
        problems.append(f"{auto['levels_played']} of {args.levels} levels ended")
    if report["log"]["error"] != 0 or errors_in_output:
        problems.append(f"{report['log']['error']} error line(s) in the log: {errors_in_output[:3]}")
    unended = [i for i, level in enumerate(report["levels"][:-1]) if "result" not in level]
    if unended:
        problems.append(f"level loads without a result: {unended[:5]}")
    drift = None
    if args.levels >= EARLY_LEVEL and auto["rss_after_30_kb"] is not None:
        drift = auto["rss_after_last_kb"] - auto["rss_after_30_kb"]
        if drift > DRIFT_LIMIT_KB:
            problems.append(f"resident memory grew {drift} kB from level {EARLY_LEVEL} to level {args.levels}")

# Memory with play, without a report and with one.
    base = [args.bin, "--headless", "--autoplay", "--assets", args.assets]
    goals = []
    if args.levels > EARLY_LEVEL:
        early_peak = peak_without_report(base, EARLY_LEVEL)
        late_peak = peak_without_report(base, args.levels)
        if early_peak is None or late_peak is None:
            problems.append("a run without a report failed")
        else:
            growth = late_peak - early_peak
            met = growth <= NO_REPORT_PEAK_GOAL_KB
            goals.append(f"soak: without a report, peak after {args.levels} levels {late_peak / 1024:.1f} MB, "
                         f"{growth} kB above {EARLY_LEVEL} levels (goal <= {NO_REPORT_PEAK_GOAL_KB} kB) "
                         f"{'ok' if met else 'MISSED'}")
            if not met:
                problems.append(f"without a report the peak grew {growth} kB from {EARLY_LEVEL} levels")
# Resident memory moves by pages: over fewer levels the figure says little.
        if drift is not None and args.levels - EARLY_LEVEL >= 100:
            per_level = drift / (args.levels - EARLY_LEVEL)
            met = per_level < REPORT_GROWTH_GOAL_KB_PER_LEVEL
            goals.append(f"soak: with a report, growth {per_level:.2f} kB a level after level {EARLY_LEVEL} "
                         f"(goal < {REPORT_GROWTH_GOAL_KB_PER_LEVEL:g} kB) {'ok' if met else 'MISSED'}")
            if not met:
                problems.append(f"with a report the run grew {per_level:.2f} kB a level")

    won = sum(1 for r in auto["results"] if r["result"] == "won")
    print(f"soak: {auto['levels_played']} levels ({won} won) in {auto['wall_seconds']:.2f} s for "
          f"{auto['simulated_seconds']:.1f} s of play ({auto['speed_factor']:.0f}x real time); "
          f"peak resident {auto['peak_rss_kb'] / 1024:.1f} MB"
          + (f", drift after level {EARLY_LEVEL} {drift} kB" if drift is not None else ""))
    for line in goals:
        print(line)
    for problem in problems:
        print("soak: FAILED: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
