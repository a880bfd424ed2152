#!/usr/bin/env python3
"""Prints each speed goal beside its figure, from the JSON files that the benchmark programs write
(--benchmark_out=FILE --benchmark_out_format=json). Ratios compare benchmarks of one run of one program.
A benchmark run several times (--benchmark_repetitions) counts by its best repetition, and its spread (the
worst repetition against the best) is printed beside it, so that a verdict is one noise does not flip.
Exits 1 when a figure is missing, so a renamed benchmark does not drop its goal unseen."""
import json
import re
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

# (label, numerator, denominator or None, goal, "max" or "min", unit shown)
GOALS = [
    ("level frame", "BM_LevelFrame", None, 166.0, "max", "us"),
    ("start-up to the first level", "BM_StartupToFirstLevel", None, 150.0, "max", "ms"),
    ("level scene load / its JSON parse", "BM_LevelSceneLoad", "BM_LevelJsonParse", 3.0, "max", "x"),
    ("physics step / Bullet alone", "BM_PhysicsStepEngine", "BM_PhysicsStepBullet", 1.3, "max", "x"),
    ("scene load 1000 / its JSON parse", "BM_SceneLoad1000", "BM_JsonParse1000", 3.0, "max", "x"),
    ("copy and destroy / pool hand-out", "BM_CopyDestroy", "BM_PoolHandOutGiveBack", 10.0, "min", "x"),
    ("a frame of 1,500 encounters (the most a level holds) while the bot plays", "BM_Encounters1500", None,
     0.375, "max", "ms"),
    # The cost of an encounter at 1,500 of them against at 100: 15 times the opponents, so the frame's ratio
    # over 15.
    ("an encounter's cost at 1,500 / at 100", "BM_Encounters1500", "BM_Encounters100", 1.2 * 15.0, "max",
     "x15"),
]

# Figures a benchmark reports as counters: (label, benchmark name prefix, counter, goal, "max" or "min", unit).
COUNTER_GOALS = [
    ("headless autoplay speed / real time", "BM_AutoplayThroughTheLevels", "speed_factor", 1000.0, "min", "x"),
    ("headless autoplay peak resident memory", "BM_AutoplayThroughTheLevels", "peak_rss_mb", 128.0, "max",
     "MB"),
]

# The windowed frame in software OpenGL (bench_look): (label, benchmark name, counter, goal, unit). Each is
# printed with the previous look's figure beside it when the run measured one (FORMHAND_LOOK_BASELINE).
LOOK_GOALS = [
    ("windowed frame median at 540x960", "BM_LookFrame/540", "median_ms", 8.0, "ms"),
    ("windowed frame 99th percentile at 540x960", "BM_LookFrame/540", "p99_ms", 16.7, "ms"),
    # From the program's start to the first level's first frame shown, shaders already in the driver's cache.
    ("windowed first frame of the first level", "BM_LookFrame/540", "first_frame_ms", 250.0, "ms"),
    ("windowed frame median at 1080x1920", "BM_LookFrame/1080", "median_ms", None, "ms"),
    ("windowed frame 99th percentile at 1080x1920", "BM_LookFrame/1080", "p99_ms", None, "ms"),
    ("windowed run through every level, peak resident memory", "BM_LookWindowedMemory", "peak_rss_mb", 200.0,
     "MB"),
]


# Data files of 16 MiB in each shape, read as a scene, an input script and the stored settings
# (bench_data_shapes): each parsed and refused or loaded within this many seconds.
DATA_SHAPE_PREFIX = "BM_DataShape/"
DATA_SHAPE_READERS = ["scene", "script", "settings"]
DATA_SHAPE_GOAL_S = 2.0


def read_benchmarks(paths):
    """The best time of each benchmark, the spread of its repetitions, and every repetition's counters."""
    runs = {}
    counters = {}
    for path in paths:
        with open(path) as f:
            doc = json.load(f)
        for b in doc.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                continue
            # A benchmark run a fixed number of times is named "BM_Name/iterations:N".
            name = re.sub(r"/iterations:\d+$", "", b["name"])
            runs.setdefault(name, []).append(b["real_time"] * UNIT_NS[b.get("time_unit", "ns")])
            counters.setdefault(b["name"], []).append(b)
    times = {name: min(values) for name, values in runs.items()}
    spreads = {name: max(values) / min(values) - 1.0 if min(values) > 0 else 0.0
               for name, values in runs.items()}
    return times, spreads, counters


def counter_value(counters, prefix, counter, kind):
    """The best repetition's value of a counter (the least for a "max" goal) and the spread of them all."""
    for name, repetitions in counters.items():
        values = [b[counter] for b in repetitions if counter in b]
        if (name == prefix or name.startswith(prefix + "/")) and values:
            best, worst = (min(values), max(values)) if kind == "max" else (max(values), min(values))
            return best, abs(worst / best - 1.0) if best else 0.0
    return None, 0.0


def verdict(value, goal, kind):
    return "ok" if (value <= goal if kind == "max" else value >= goal) else "MISSED"


def print_goal(label, value, goal, kind, unit, spread):
    sign = "<=" if kind == "max" else ">="
    if unit == "x20":  # a ratio of frames of 20 times the encounters, shown per encounter
        value, goal, unit = value / 20.0, goal / 20.0, "x"
    shown = f"{value:.2f}x" if unit == "x" else f"{value:.1f} {unit}"
    goal_shown = f"{goal:g}x" if unit == "x" else f"{goal:g} {unit}"
    print(f"{label} {shown} ±{spread * 100:.0f} % (goal {sign} {goal_shown}) {verdict(value, goal, kind)}")


def main(paths):
    times, spreads, counters = read_benchmarks(paths)
    missing = 0
    print("== speed goals")
    for label, num, den, goal, kind, unit in GOALS:
        if num not in times or (den and den not in times):
            print(f"{label}: missing ({num}{' / ' + den if den else ''} not measured)")
            missing += 1
            continue
        value = times[num] / times[den] if den else times[num] / UNIT_NS[unit]
        spread = spreads[num] + (spreads[den] if den else 0.0)
        if num == "BM_LevelFrame" and "BM_LevelFrameTraced" in times:
            extra = (times["BM_LevelFrameTraced"] - times[num]) / 1e3
            print(f"trace cost per level frame {extra:.1f} us (goal <= 16.7 us, 0.1 % of a 60 Hz frame) "
                  f"{'ok' if extra <= 16.7 else 'MISSED'}")
        print_goal(label, value, goal, kind, unit, spread)
    for label, prefix, counter, goal, kind, unit in COUNTER_GOALS:
        value, spread = counter_value(counters, prefix, counter, kind)
        if value is None:
            print(f"{label}: missing ({prefix} {counter} not measured)")
            missing += 1
            continue
        print_goal(label, value, goal, kind, unit, spread)
    missing += print_look(counters)
    missing += print_data_shapes(counters)
    return 1 if missing else 0


def print_look(counters):
    """The look's figures, each beside the previous look's; 1 when the frame was not measured. The memory run
    is measured only when asked for (FORMHAND_LOOK_MEMORY=1): without it, it is said so, not missed."""
    print("== the look in a window, software OpenGL (the previous look's figure in brackets)")
    missing = 0
    for label, prefix, counter, goal, unit in LOOK_GOALS:
        value, _ = counter_value(counters, prefix, counter, "max")
        if value is None:
            memory = prefix == "BM_LookWindowedMemory"
            print(f"{label}: {'not measured (FORMHAND_LOOK_MEMORY=1 measures it)' if memory else 'missing'}")
            missing += 0 if memory else 1
            continue
        before, _ = counter_value(counters, prefix, "baseline_" + counter, "max")
        shown = f"{value:.1f} {unit}" + (f" [{before:.1f} {unit}]" if before is not None else "")
        if goal is None:
            print(f"{label} {shown}")
        else:
            print(f"{label} {shown} (goal <= {goal:g} {unit}) {verdict(value, goal, 'max')}")
    return missing


def print_data_shapes(counters):
    """The table of data shapes, each figure with its verdict; 1 when none was measured."""
    figures = {}
    for name, repetitions in counters.items():
        seconds = [b["seconds"] for b in repetitions if "seconds" in b]
        if name.startswith(DATA_SHAPE_PREFIX) and seconds:
            reader, shape = name[len(DATA_SHAPE_PREFIX):].split("/")[:2]
            figures.setdefault(shape, {})[reader] = min(seconds)
    print(f"== data files of 16 MiB by shape (goal: parse and refuse or load within {DATA_SHAPE_GOAL_S:g} s each)")
    if not figures:
        print(f"data shapes: missing ({DATA_SHAPE_PREFIX}... not measured)")
        return 1
    print(f"{'shape':<12}" + "".join(f"{reader:>16}" for reader in DATA_SHAPE_READERS))
    for shape, by_reader in figures.items():
        cells = []
        for reader in DATA_SHAPE_READERS:
            value = by_reader.get(reader)
            cells.append("missing" if value is None else
                         f"{value:.2f} s {verdict(value, DATA_SHAPE_GOAL_S, 'max')}")
        print(f"{shape:<12}" + "".join(f"{cell:>16}" for cell in cells))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
