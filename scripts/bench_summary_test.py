#!/usr/bin/env python3
"""Cases of scripts/bench-summary.py, each on small benchmark output files of its own in a temporary folder."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

SUMMARY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench-summary.py")


def timed(name, cpu, real, unit="us"):
    return {"name": name, "run_type": "iteration", "time_unit": unit, "cpu_time": cpu, "real_time": real}


def in_turns(name, **sides):
    """A repetition of a benchmark of two sides measured in turns, with its counters."""
    (a, b) = sides.items()
    run = timed(name, 1.0, 1.0)
    run.update({a[0] + "_us": a[1], b[0] + "_us": b[1], "ratio": a[1] / b[1]})
    return run


def summarise(*benchmarks):
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, "bench.json")
        with open(path, "w") as f:
            json.dump({"benchmarks": list(benchmarks)}, f)
        done = subprocess.run([sys.executable, SUMMARY, path], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


def line(lines, start):
    found = [l for l in lines if l.startswith(start)]
    return found[0] if found else f"no line starting {start!r} in:\n" + "\n".join(lines)


class BenchSummary(unittest.TestCase):
    def test_a_time_is_judged_by_the_threads_cpu_time_with_the_wall_beside(self):
        # A busy machine stretched the wall clock's figure past the goal; the CPU time is within it.
        _, lines = summarise(timed("BM_LevelFrame", 120.0, 200.0), timed("BM_LevelFrame", 150.0, 180.0))
        self.assertEqual(line(lines, "level frame "),
                         "level frame 120.0 us ±25 % (wall 200.0 us) (goal <= 166 us) ok")

    def test_a_ratio_comes_from_its_sides_measured_in_turns(self):
        cases = [
            # (repetitions, the line's start, the line)
            ([in_turns("BM_LevelLoadAgainstParse", level_load=4000.0, json_parse=1600.0),
              in_turns("BM_LevelLoadAgainstParse", level_load=4400.0, json_parse=1600.0)],
             "level scene load / its JSON parse",
             "level scene load / its JSON parse 2.50x ±10 % (level load 4.00 ms, json parse 1.60 ms, in turns) "
             "(goal <= 3x) ok"),
            # A goal of at least: the largest ratio counts.
            ([in_turns("BM_CopyAgainstPool/iterations:200", copy_destroy=5.0, pool_hand_out=0.5),
              in_turns("BM_CopyAgainstPool/iterations:200", copy_destroy=4.5, pool_hand_out=0.5)],
             "copy and destroy / pool hand-out",
             "copy and destroy / pool hand-out 10.00x ±10 % (copy destroy 5 us, pool hand out 0.5 us, in turns) "
             "(goal >= 10x) ok"),
            ([in_turns("BM_PhysicsStepEngineAgainstBullet", engine_step=70.0, bullet_step=50.0)],
             "physics step / Bullet alone",
             "physics step / Bullet alone 1.40x ±0 % (engine step 70 us, bullet step 50 us, in turns) "
             "(goal <= 1.3x) MISSED"),
        ]
        for repetitions, start, expected in cases:
            with self.subTest(start):
                _, lines = summarise(*repetitions)
                self.assertEqual(line(lines, start), expected)

    def test_the_cost_of_an_encounter_is_shown_per_encounter(self):
        _, lines = summarise(timed("BM_Encounters1500", 300.0, 300.0), timed("BM_Encounters100", 20.0, 20.0))
        self.assertEqual(line(lines, "an encounter's cost"),
                         "an encounter's cost at 1,500 / at 100 1.00x ±0 % (goal <= 1.2x) ok")

    def test_the_autoplay_speed_is_by_cpu_time_and_a_missing_figure_fails(self):
        autoplay = timed("BM_AutoplayThroughTheLevels/12/iterations:3", 1.0, 1.0, "ms")
        autoplay.update({"cpu_speed_factor": 1200.0, "reported_cpu_speed_factor": 1100.0,
                         "wall_speed_factor": 900.0, "peak_rss_mb": 20.0})
        code, lines = summarise(autoplay)
        self.assertEqual(line(lines, "headless autoplay speed"),
                         "headless autoplay speed / real time, by the program's CPU time 1200.00x ±0 % "
                         "(a run writing a report, which measures every frame: by CPU time 1100x, by the wall "
                         "clock 900x) (goal >= 1000x) ok")
        self.assertEqual(code, 1)
        self.assertEqual(line(lines, "level scene load"),
                         "level scene load / its JSON parse: missing (BM_LevelLoadAgainstParse ratio not measured)")

    def test_the_pages_first_frame_is_its_best_warm_load_with_the_cold_one_beside(self):
        def load(page_ms, program_ms):
            run = timed("BM_WebPageFirstFrame", page_ms, page_ms, "ms")
            run.update({"page_startup_ms": page_ms, "startup_ms": program_ms, "cold_page_startup_ms": 700.0})
            return run
        _, lines = summarise(load(240.0, 150.0), load(264.0, 170.0), load(300.0, 190.0))
        self.assertEqual(line(lines, "the page's first frame"),
                         "the page's first frame of the first level 240.0 ms ±25 % after the page began to load "
                         "(150 ms after the program started; the first load in a fresh browser 700 ms) "
                         "(goal <= 250 ms) ok")
        _, lines = summarise(timed("BM_LevelFrame", 1.0, 1.0))
        self.assertEqual(line(lines, "the page's first frame"),
                         "the page's first frame of the first level: missing (BM_WebPageFirstFrame not measured)")


if __name__ == "__main__":
    unittest.main()
