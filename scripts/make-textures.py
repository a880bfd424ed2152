#!/usr/bin/env python3
"""Draws the world's surface patterns (grey on white, 128 by 128, each repeating seamlessly) into
assets/sprites, for materials to name as their `_texture`: a material's colour is multiplied by its pattern, so
a surface keeps its colour and gains the pattern's light and dark.

Track.png    square tiles with grout between them, every other one a little darker: the ground shows it moves
Grass.png    soft mottled grass beside the track
Bricks.png   four courses of bricks in running bond, with mortar lines
Stripes.png  diagonal warning stripes, for the kerbs and the barrier
Strands.png  the twisted strands of a rope, running along it
Standard library only; the same patterns every time (a fixed seed)."""

import math
import os
import random
import sys

from pngfile import write_png

SIZE = 128


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3.0 - 2.0 * t)


def value_noise(seed, cells):
    """A tiling value noise of `cells` cells across, sampled at a pixel (0 to 1)."""
    rnd = random.Random(seed)
    grid = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def sample(px, py):
        x, y = px / SIZE * cells, py / SIZE * cells
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = smoothstep(0, 1, x - x0), smoothstep(0, 1, y - y0)
        a = grid[y0 % cells][x0 % cells]
        b = grid[y0 % cells][(x0 + 1) % cells]
        c = grid[(y0 + 1) % cells][x0 % cells]
        d = grid[(y0 + 1) % cells][(x0 + 1) % cells]
        return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy

    return sample


def track(px, py):
    # Two tiles each way, 64 pixels each; grout 2 pixels wide with a soft edge, a faint bevel inside.
    noise = value_noise(1, 16)(px, py)
    tx, ty = px // 64, py // 64
    lx, ly = px % 64 + 0.5, py % 64 + 0.5
    edge = min(lx, ly, 64 - lx, 64 - ly)
    grout = 1.0 - smoothstep(1.0, 2.2, edge)
    bevel = 0.04 * (1.0 - smoothstep(3.0, 7.0, edge))
    base = 0.97 if (tx + ty) % 2 == 0 else 0.86
    v = base + bevel + (noise - 0.5) * 0.05
    return v * (1 - grout) + 0.74 * grout


def grass(px, py):
    coarse = value_noise(2, 4)(px, py)
    fine = value_noise(3, 32)(px, py)
    return 0.82 + 0.12 * coarse + 0.08 * (fine - 0.5)


def bricks(px, py):
    # 4 courses of 32 pixels, 2 bricks of 64 pixels per course, every other course shifted by half a brick;
    # the courses start 16 pixels down, so a wall of whole courses, centred on its object, ends on mortar.
    noise = value_noise(4, 32)(px, py)
    py = (py + 16) % SIZE
    course = py // 32
    shift = 32 if course % 2 else 0
    lx = (px + shift) % 64 + 0.5
    ly = py % 32 + 0.5
    edge = min(lx, ly, 64 - lx, 32 - ly)
    mortar = 1.0 - smoothstep(1.5, 3.0, edge)
    brick = (px + shift) // 64 + course * 2
    shade = 0.64 + 0.12 * random.Random(100 + brick % 8).random()
    v = shade + (noise - 0.5) * 0.08 - 0.05 * (1.0 - smoothstep(3.0, 6.0, edge))
    return v * (1 - mortar) + 1.0 * mortar  # the mortar shows the material's own colour, the bricks darker


def stripes(px, py):
    # Two dark stripes across the picture, at 45 degrees, with soft edges.
    on = 1.0 - smoothstep(0.23, 0.27, abs(((px + py) % 64) / 64.0 - 0.5))
    return 0.55 + 0.45 * (1.0 - on)


def strands(px, py):
    # Three strands twisting along x: bright ridges with dark grooves, slanted.
    u = ((px * 2 + py * 3) % SIZE) / SIZE * 3.0
    f = u - math.floor(u)
    ridge = math.sin(f * math.pi)
    return 0.62 + 0.38 * ridge


def raster(shade):
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            v = round(255 * max(0.0, min(1.0, shade(px, py))))
            row += bytes((v, v, v, 255))
        rows.append(bytes(row))
    return rows


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites")
    out = sys.argv[1] if len(sys.argv) > 1 else root
    for name, shade in (("Track", track), ("Grass", grass), ("Bricks", bricks), ("Stripes", stripes),
                        ("Strands", strands)):
        write_png(os.path.join(out, name + ".png"), raster(shade))


if __name__ == "__main__":
    main()
