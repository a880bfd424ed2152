#!/usr/bin/env python3
"""Cases of scripts/check_layers.py, each on a small tree of its own in a temporary folder."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# A tree that keeps the order: each file includes only from below.
CLEAN = {
    "engine/core/world.h": "",
    "engine/runtime.h": '#include "engine/core/world.h"\n',
    "engine/gfx/draw.cpp": '#include "engine/runtime.h"\n#include <vector>\n',
    "framework/core/pool.h": '#include "engine/core/world.h"\n',
    "game/hands/hand.h": '#include "framework/core/pool.h"\n',
    "game/duels/duel.cpp": '#include "game/hands/hand.h"\n#include "duel.h"\n',
    "game/duels/duel.h": "",
    "ui/widgets/button.h": '#include "engine/runtime.h"\n',
    "app/run.cpp": '#include "game/duels/duel.h"\n#include "ui/widgets/button.h"\n',
}


def run(files, *args):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root, *args], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def test_a_tree_in_order_passes(self):
        code, out = run(CLEAN)
        self.assertEqual((code, out), (0, ""))

    def test_each_fault_fails_and_names_where(self):
        cases = [
            # (what is added, a line the check must print)
            ({"engine/core/world.h": '#include "game/hands/hand.h"\n'},
             "engine/core/world.h:1: includes game/hands/hand.h (engine may not include game)"),
            ({"framework/core/pool.h": '\n#include "app/run.cpp"\n'},
             "framework/core/pool.h:2: includes app/run.cpp (framework may not include app)"),
            ({"ui/widgets/button.h": '#include "framework/core/pool.h"\n'},
             "ui/widgets/button.h:1: includes framework/core/pool.h (ui stands on the engine alone)"),
            ({"game/hands/hand.h": '#include "ui/widgets/button.h"\n'},
             "game/hands/hand.h:1: includes ui/widgets/button.h (game may not include ui)"),
            ({"engine/core/world.h": '#include "engine/gfx/draw.cpp"\n'},
             "engine: the folders engine/, engine/core, engine/gfx include each other in a loop:"),
            ({"game/hands/hand.h": '#include "game/duels/duel.h"\n'},
             "game: the folders game/duels, game/hands include each other in a loop:"),
        ]
        for added, line in cases:
            with self.subTest(line=line):
                code, out = run({**CLEAN, **added})
                self.assertEqual(code, 1, out)
                self.assertIn(line, out.splitlines())

    def test_the_game_loops_are_checked_apart_or_alone(self):
        loop = {"game/hands/hand.h": '#include "game/duels/duel.h"\n'}
        self.assertEqual(run({**CLEAN, **loop}, "--skip-game-loops"), (0, ""))
        self.assertEqual(run({**CLEAN, **loop}, "--only-game-loops")[0], 1)
        upward = {"game/hands/hand.h": '#include "app/run.cpp"\n'}
        self.assertEqual(run({**CLEAN, **upward}, "--skip-game-loops")[0], 1)
        self.assertEqual(run({**CLEAN, **upward}, "--only-game-loops"), (0, ""))

    def test_the_graph_lists_layers_and_folders(self):
        code, out = run(CLEAN, "--graph")
        self.assertEqual(code, 0)
        lines = out.splitlines()
        for line in ["  game -> framework (1)", "  app -> ui (1)", "  engine/gfx -> engine/ (1)",
                     "  game/duels -> game/hands (1)"]:
            self.assertIn(line, lines)


if __name__ == "__main__":
    unittest.main()
