#!/usr/bin/env python3
"""Prints each speed goal beside its figure, from the JSON files that the benchmark programs write
(--benchmark_out=FILE --benchmark_out_format=json). A time is the CPU time of the thread that ran the
benchmark (our code's own cost, which other work on a busy machine does not change), with the time on the wall
clock beside it. A ratio of two operations comes from one benchmark that measured both in turns, in the same
process (its "ratio" counter, its sides' times beside it), so that a slow spell falls on both alike. A
benchmark run several times (--benchmark_repetitions) counts by its best repetition, and its spread (the
worst repetition against the best) is printed beside it, so that a verdict is one noise does not flip.
Exits 1 when a figure is missing, so a renamed benchmark does not drop its goal unseen."""
import json
import re
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

# Times of benchmarks, by the thread's CPU time: (label, numerator, denominator or None, goal, "max" or "min",
# unit shown). A ratio here is of two benchmarks that cannot share a process (each plays a level of its own).
GOALS = [
    ("level frame", "BM_LevelFrame", None, 166.0, "max", "us"),
    ("start-up to the first level", "BM_StartupToFirstLevel", None, 150.0, "max", "ms"),
    ("a frame of 1,500 encounters (the most a level holds) while the bot plays", "BM_Encounters1500", None,
     0.375, "max", "ms"),
    # The cost of an encounter at 1,500 of them against at 100: 15 times the opponents, so the frame's ratio
    # over 15.
    ("an encounter's cost at 1,500 / at 100", "BM_Encounters1500", "BM_Encounters100", 1.2 * 15.0, "max",
     "x15"),
]

# What the trace adds to a level frame: frames with it and without it, in turns (BM_LevelFrameTracedInTurns).
TRACE_BENCHMARK = "BM_LevelFrameTracedInTurns"
TRACE_GOAL_US = 16.7

# Figures a benchmark reports as counters: (label, benchmark name prefix, counter, goal, "max" or "min", unit).
# A "ratio" is of two sides measured in turns (bench/in_turns.h); their "<side>_us" counters are shown beside.
COUNTER_GOALS = [
    ("level scene load / its JSON parse", "BM_LevelLoadAgainstParse", "ratio", 3.0, "max", "x"),
    ("physics step / Bullet alone", "BM_PhysicsStepEngineAgainstBullet", "ratio", 1.3, "max", "x"),
    ("scene load 1000 / its JSON parse", "BM_SceneLoadAgainstParse1000", "ratio", 3.0, "max", "x"),
    ("copy and destroy / pool hand-out", "BM_CopyAgainstPool", "ratio", 10.0, "min", "x"),
    ("100 sequences of three tweens / the same as chained callbacks", "BM_SequencesAgainstCallbacks100x3Tweens",
     "ratio", 2.0, "max", "x"),
    ("headless autoplay speed / real time, by the program's CPU time", "BM_AutoplayThroughTheLevels",
     "cpu_speed_factor", 1000.0, "min", "x"),
    ("headless autoplay peak resident memory", "BM_AutoplayThroughTheLevels", "peak_rss_mb", 128.0, "max",
     "MB"),
]

# The windowed frame in software OpenGL (bench_look): (label, benchmark name, counter, goal, unit). Each is
# printed with the previous look's figure beside it when the run measured one (FORMHAND_LOOK_BASELINE).
LOOK_GOALS = [
    ("windowed frame median at 540x960", "BM_LookFrame/540", "median_ms", 4.0, "ms"),
    ("windowed frame 99th percentile at 540x960", "BM_LookFrame/540", "p99_ms", 16.7, "ms"),
    # From the program's start to the first level's first frame shown, shaders already in the driver's cache.
    ("windowed first frame of the first level", "BM_LookFrame/540", "first_frame_ms", 250.0, "ms"),
    ("windowed frame median at 1080x1920", "BM_LookFrame/1080", "median_ms", None, "ms"),
    ("windowed frame 99th percentile at 1080x1920", "BM_LookFrame/1080", "p99_ms", None, "ms"),
    # The program lowers the 3D scene's scale (never the interface's) when frames take too long; at full size
    # the stored setting fixes it at 1.
    ("largest level's frame median at 1080x1920, the 3D scale as the program picks it", "BM_LookFrame/1080",
     "largest_median_ms", 8.0, "ms"),
    ("largest level's frame 99th percentile at 1080x1920, the 3D scale as the program picks it",
     "BM_LookFrame/1080", "largest_p99_ms", 16.7, "ms"),
    ("largest level's frame median at 1080x1920 at full size", "BM_LookFrame/1080", "largest_full_median_ms", 8.0,
     "ms"),
    ("largest level's frame 99th percentile at 1080x1920 at full size", "BM_LookFrame/1080",
     "largest_full_p99_ms", 16.7, "ms"),
    # All the drawing of a frame on one core (the rasteriser without threads of its own), by CPU time: a
    # figure that a busy machine barely moves, and what a frame costs a phone's single core.
    ("largest level's frame at 540x960 at full size drawn on one core", "BM_LookFrame/540", "largest_one_core_ms",
     None, "ms"),
    ("largest level's frame at 1080x1920 at full size drawn on one core", "BM_LookFrame/1080",
     "largest_one_core_ms", None, "ms"),
    ("windowed run through every level, peak resident memory", "BM_LookWindowedMemory", "peak_rss_mb", 200.0,
     "MB"),
]

# What a frame of the largest level costs per megapixel of the window, beside an empty frame (a clear and a
# swap) at the same size measured in the same run: (size, benchmark name).
LOOK_PER_MEGAPIXEL = [("540x960", "BM_LookFrame/540"), ("1080x1920", "BM_LookFrame/1080")]


# The web page in the browser at a phone's viewport (tests/web/browser_test.mjs --bench --bench-out): the first
# level's first frame after the page began to load, in milliseconds, each repetition a load in a warm browser.
WEB_FIRST_FRAME = "BM_WebPageFirstFrame"
WEB_FIRST_FRAME_GOAL_MS = 250.0


# Data files of 16 MiB in each shape, read as a scene, an input script and the stored settings
# (bench_data_shapes): each parsed and refused or loaded within this many seconds of the program's CPU time.
DATA_SHAPE_PREFIX = "BM_DataShape/"
DATA_SHAPE_READERS = ["scene", "script", "settings"]
DATA_SHAPE_GOAL_S = 2.0


def read_benchmarks(paths):
    """The best CPU time of each benchmark, the spread of its repetitions, the wall time of that best
    repetition, and every repetition's counters."""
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
            unit = UNIT_NS[b.get("time_unit", "ns")]
            runs.setdefault(name, []).append((b["cpu_time"] * unit, b["real_time"] * unit))
            counters.setdefault(b["name"], []).append(b)
    times = {name: min(values)[0] for name, values in runs.items()}
    walls = {name: min(values)[1] for name, values in runs.items()}
    spreads = {name: max(values)[0] / min(values)[0] - 1.0 if min(values)[0] > 0 else 0.0
               for name, values in runs.items()}
    return times, spreads, walls, counters


def best_repetition(counters, prefix, counter, kind):
    """The repetition with the best value of a counter (the least for a "max" goal), and the spread of the
    values of them all; None and 0 when no repetition has it."""
    for name, repetitions in counters.items():
        having = [b for b in repetitions if counter in b]
        if (name == prefix or name.startswith(prefix + "/")) and having:
            ordered = sorted(having, key=lambda b: b[counter], reverse=kind == "min")
            best, worst = ordered[0][counter], ordered[-1][counter]
            return ordered[0], abs(worst / best - 1.0) if best else 0.0
    return None, 0.0


def counter_value(counters, prefix, counter, kind):
    """The best repetition's value of a counter (the least for a "max" goal) and the spread of them all."""
    best, spread = best_repetition(counters, prefix, counter, kind)
    return (best[counter] if best else None), spread


def verdict(value, goal, kind):
    return "ok" if (value <= goal if kind == "max" else value >= goal) else "MISSED"


def print_goal(label, value, goal, kind, unit, spread, beside=""):
    sign = "<=" if kind == "max" else ">="
    per = re.fullmatch(r"x(\d+)", unit)
    if per:  # a ratio of frames of N times the encounters, shown per encounter
        value, goal, unit = value / float(per.group(1)), goal / float(per.group(1)), "x"
    shown = f"{value:.2f}x" if unit == "x" else f"{value:.{2 if abs(value) < 1 else 1}f} {unit}"
    goal_shown = f"{goal:g}x" if unit == "x" else f"{goal:g} {unit}"
    print(f"{label} {shown} ±{spread * 100:.0f} %{beside} (goal {sign} {goal_shown}) {verdict(value, goal, kind)}")


def sides(repetition):
    """The two sides of a ratio measured in turns, as the repetition gives them, the numerator first:
    " (level load 4.28 ms, json parse 1.77 ms, in turns)"."""
    found = [(key[:-3].replace("_", " "), value) for key, value in repetition.items()
             if key.endswith("_us") and isinstance(value, (int, float))]
    ratio = repetition.get("ratio")
    if len(found) == 2 and ratio and found[1][1] and abs(found[1][1] / found[0][1] - ratio) < abs(
            found[0][1] / found[1][1] - ratio):
        found.reverse()
    shown = [f"{name} {value / 1e3:.2f} ms" if value >= 1e3 else f"{name} {value:.3g} us" for name, value in found]
    return f" ({', '.join(shown)}, in turns)" if shown else ""


def main(paths):
    times, spreads, walls, counters = read_benchmarks(paths)
    missing = 0
    print("== speed goals: CPU time of the thread, best of the repetitions ± the worst against it")
    for label, num, den, goal, kind, unit in GOALS:
        if num not in times or (den and den not in times):
            print(f"{label}: missing ({num}{' / ' + den if den else ''} not measured)")
            missing += 1
            continue
        value = times[num] / times[den] if den else times[num] / UNIT_NS[unit]
        spread = spreads[num] + (spreads[den] if den else 0.0)
        beside = "" if den else f" (wall {walls[num] / UNIT_NS[unit]:.1f} {unit})"
        print_goal(label, value, goal, kind, unit, spread, beside)
        if num == "BM_Encounters1500" and den:
            each = [(n, times[b] / 1e3 / n) for n, b in ((1500, num), (100, den))]
            print("  an encounter's CPU time: " + ", ".join(f"{us:.3f} us at {n:,}" for n, us in each))
    missing += print_trace_cost(counters)
    for label, prefix, counter, goal, kind, unit in COUNTER_GOALS:
        best, spread = best_repetition(counters, prefix, counter, kind)
        if best is None:
            print(f"{label}: missing ({prefix} {counter} not measured)")
            missing += 1
            continue
        beside = sides(best) if counter == "ratio" else ""
        if counter == "cpu_speed_factor" and {"reported_cpu_speed_factor", "wall_speed_factor"} <= set(best):
            beside = (f" (a run writing a report, which measures every frame: by CPU time "
                      f"{best['reported_cpu_speed_factor']:.0f}x, by the wall clock "
                      f"{best['wall_speed_factor']:.0f}x)")
        print_goal(label, best[counter], goal, kind, unit, spread, beside)
    missing += print_look(counters)
    missing += print_web(counters)
    missing += print_data_shapes(counters)
    return 1 if missing else 0


def print_trace_cost(counters):
    """What the trace adds to a level frame: frames with it and without it in turns, the difference of their
    least times in the repetition where it is least; 1 when it was not measured."""
    any_repetition, _ = best_repetition(counters, TRACE_BENCHMARK, "ratio", "max")
    if any_repetition is None or "traced_frame_us" not in any_repetition or "frame_us" not in any_repetition:
        print(f"trace cost per level frame: missing ({TRACE_BENCHMARK} not measured)")
        return 1
    by_cost = sorted(counters[any_repetition["name"]], key=lambda b: b["traced_frame_us"] - b["frame_us"])
    best = by_cost[0]
    extra, worst = (b["traced_frame_us"] - b["frame_us"] for b in (best, by_cost[-1]))
    print(f"trace cost per level frame {extra:.1f} us, at worst {worst:.1f} us{sides(best)} "
          f"(goal <= {TRACE_GOAL_US:g} us, 0.1 % of a 60 Hz frame) {verdict(extra, TRACE_GOAL_US, 'max')}")
    return 0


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
    scale, _ = counter_value(counters, "BM_LookFrame/1080", "largest_scene_scale", "max")
    if scale is not None:
        print(f"the 3D scale the program came to on the largest level at 1080x1920: {scale:.3g}")
    for size, prefix in LOOK_PER_MEGAPIXEL:
        frame, _ = counter_value(counters, prefix, "largest_median_ms_per_mpx", "max")
        empty, _ = counter_value(counters, prefix, "empty_frame_ms_per_mpx", "max")
        empty_ms, _ = counter_value(counters, prefix, "empty_frame_ms", "max")
        if frame is None or empty is None:
            print(f"cost per megapixel at {size}: missing")
            missing += 1
            continue
        before, _ = counter_value(counters, prefix, "baseline_largest_median_ms_per_mpx", "max")
        full, _ = counter_value(counters, prefix, "largest_full_median_ms_per_mpx", "max")
        print(f"cost per megapixel of a frame of the largest level at {size} {frame:.2f} ms/Mpx"
              + (f" [{before:.2f} ms/Mpx]" if before is not None else "")
              + (f", at full size {full:.2f} ms/Mpx" if full is not None else "")
              + f", of an empty frame {empty:.2f} ms/Mpx ({empty_ms:.2f} ms)")
    return missing


def print_web(counters):
    """The web page's first frame, the best load beside the spread of them all; 1 when it was not measured."""
    print("== the web page in the browser at a phone's viewport, software WebGL")
    best, spread = best_repetition(counters, WEB_FIRST_FRAME, "page_startup_ms", "max")
    if best is None:
        print(f"the page's first frame of the first level: missing ({WEB_FIRST_FRAME} not measured)")
        return 1
    beside = (f" after the page began to load ({best['startup_ms']:.0f} ms after the program started; the first "
              f"load in a fresh browser {best['cold_page_startup_ms']:.0f} ms)")
    print_goal("the page's first frame of the first level", best["page_startup_ms"], WEB_FIRST_FRAME_GOAL_MS,
               "max", "ms", spread, beside)
    return 0


def print_data_shapes(counters):
    """The table of data shapes, each figure with its verdict; 1 when none was measured."""
    figures = {}
    for name, repetitions in counters.items():
        seconds = [b["seconds"] for b in repetitions if "seconds" in b]
        if name.startswith(DATA_SHAPE_PREFIX) and seconds:
            reader, shape = name[len(DATA_SHAPE_PREFIX):].split("/")[:2]
            figures.setdefault(shape, {})[reader] = min(seconds)
    print(f"== data files of 16 MiB by shape, the program's CPU time (goal: parse and refuse or load within "
          f"{DATA_SHAPE_GOAL_S:g} s each)")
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
