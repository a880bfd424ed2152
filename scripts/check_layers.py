#!/usr/bin/env python3
"""Checks every `#include "..."` of the layers against their order, and prints the include graph.

The layers, from the bottom up: engine, then framework, then game and ui (side by side), then app. A file
includes only from its own layer and those below; game and ui include nothing of each other, and ui nothing
of framework (its widgets stand on the engine alone). Inside engine, and inside game, the folders
(engine/core, engine/gfx, ..., game/hands, game/duels, ...) include each other without a loop; the files
directly in engine/ (the runtime) count as the folder "engine/".

    scripts/check_layers.py [--root DIR]            # exit 1 and name every fault, or exit 0 silently
    scripts/check_layers.py --graph [--root DIR]    # the folder graph as "from -> to (includes)" lines
    scripts/check_layers.py --skip-game-loops       # every check but the one for loops inside game
    scripts/check_layers.py --only-game-loops       # that one alone

An include is read as a path from the root of the tree (how the build spells them); one that names no file
there is read beside the including file. Includes of system headers (<...>) are not looked at.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

LAYERS = ["engine", "framework", "game", "ui", "app"]
# What each layer may include, besides itself.
ALLOWED = {
    "engine": set(),
    "framework": {"engine"},
    "game": {"engine", "framework"},
    "ui": {"engine"},
    "app": {"engine", "framework", "game", "ui"},
}
# The layers whose folders must not include each other in a loop.
LOOP_FREE = ["engine", "game"]
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    top = path.split("/", 1)[0]
    return top if top in LAYERS else None


def folder_of(path):
    """The folder node of a file: its first folder below the layer ("engine/gfx"), or the layer itself."""
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0] + "/"


def read_includes(root):
    """(including file, line number, included file) for every quoted include that names a file of the tree."""
    edges = []
    for layer in LAYERS:
        for dirpath, _, files in os.walk(os.path.join(root, layer)):
            for name in sorted(files):
                if not name.endswith(SOURCE_EXTENSIONS):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if not os.path.isfile(os.path.join(root, target)):
                            beside = os.path.normpath(os.path.join(os.path.dirname(rel), target))
                            if os.path.isfile(os.path.join(root, beside)):
                                target = beside.replace(os.sep, "/")
                        edges.append((rel, number, target))
    return edges


def folder_graph(edges, layer):
    """{from folder: {to folder: [(file, line, included)]}} between the folders of one layer."""
    graph = defaultdict(lambda: defaultdict(list))
    for source, number, target in edges:
        if layer_of(source) != layer or layer_of(target) != layer:
            continue
        a, b = folder_of(source), folder_of(target)
        if a != b:
            graph[a][b].append((source, number, target))
    return graph


def loops(graph):
    """The strongly connected sets of more than one folder (Tarjan), each sorted."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]
    nodes = sorted(set(graph) | {b for a in graph for b in graph[a]})

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in nodes:
        if v not in index:
            visit(v)
    return sorted(found)


def check(edges, skip_game_loops=False, only_game_loops=False):
    faults = []
    for source, number, target in [] if only_game_loops else edges:
        a, b = layer_of(source), layer_of(target)
        if b is None or a == b:
            continue
        if b not in ALLOWED[a]:
            why = "ui stands on the engine alone" if (a, b) == ("ui", "framework") else f"{a} may not include {b}"
            faults.append(f"{source}:{number}: includes {target} ({why})")
    for layer in LOOP_FREE:
        if (layer == "game" and skip_game_loops) or (layer != "game" and only_game_loops):
            continue
        graph = folder_graph(edges, layer)
        for component in loops(graph):
            members = set(component)
            faults.append(f"{layer}: the folders {', '.join(component)} include each other in a loop:")
            for a in component:
                for b in sorted(graph[a]):
                    if b in members:
                        source, number, target = graph[a][b][0]
                        more = len(graph[a][b]) - 1
                        faults.append(f"  {a} -> {b}: {source}:{number} includes {target}"
                                      + (f" (and {more} more)" if more else ""))
    return faults


def print_graph(edges):
    layers = defaultdict(int)
    for source, _, target in edges:
        a, b = layer_of(source), layer_of(target)
        if b is not None and a != b:
            layers[(a, b)] += 1
    print("layers:")
    for (a, b), n in sorted(layers.items(), key=lambda e: (LAYERS.index(e[0][0]), LAYERS.index(e[0][1]))):
        print(f"  {a} -> {b} ({n})")
    for layer in LAYERS:
        graph = folder_graph(edges, layer)
        if not graph:
            continue
        print(f"{layer} folders:")
        for a in sorted(graph):
            for b in sorted(graph[a]):
                print(f"  {a} -> {b} ({len(graph[a][b])})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--graph", action="store_true", help="print the include graph, then check")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--skip-game-loops", action="store_true")
    group.add_argument("--only-game-loops", action="store_true")
    args = parser.parse_args()
    edges = read_includes(os.path.abspath(args.root))
    if args.graph:
        print_graph(edges)
    faults = check(edges, args.skip_game_loops, args.only_game_loops)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len([f for f in faults if not f.startswith('  ')])} layer fault(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
