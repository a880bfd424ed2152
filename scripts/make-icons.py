#!/usr/bin/env python3
"""Draws the form buttons' icons (white on transparent, 128 by 128) into assets/sprites:
Fist.png (rock), FlatHand.png (paper) and TwoFingers.png (scissors). Standard library only."""

import math
import os
import sys

from pngfile import write_png

SIZE = 128
SAMPLES = 4  # per side, per pixel


def capsule(ax, ay, bx, by, r):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1.0)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) <= r
    return inside


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        qx = max(x0 + r - x, 0.0, x - (x1 - r))
        qy = max(y0 + r - y, 0.0, y - (y1 - r))
        return x0 <= x <= x1 and y0 <= y <= y1 and math.hypot(qx, qy) <= r
    return inside


def fist():
    # Four folded fingers side by side as knuckles over the palm, the thumb against its left side.
    shapes = [rounded_rect(34, 56, 100, 106, 16)]
    shapes += [capsule(43 + 17 * i, 30, 43 + 17 * i, 58, 7.5) for i in range(4)]
    shapes.append(capsule(24, 94, 24, 62, 8))
    return shapes


def flat_hand():
    # Palm, four fingers straight up and the thumb out to the left.
    shapes = [rounded_rect(36, 66, 96, 118, 16)]
    shapes += [capsule(44 + 15 * i, 70, 44 + 15 * i, 14 + (6 if i in (0, 3) else 0), 7) for i in range(4)]
    shapes.append(capsule(40, 92, 16, 62, 8))
    return shapes


def two_fingers():
    # A closed hand with the index and middle fingers spread in a V.
    shapes = [rounded_rect(34, 70, 94, 118, 16)]
    shapes.append(capsule(52, 76, 30, 12, 8))
    shapes.append(capsule(74, 76, 98, 12, 8))
    return shapes


def raster(shapes):
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    if any(s(x, y) for s in shapes):
                        hits += 1
            row += bytes((255, 255, 255, round(255 * hits / SAMPLES**2)))
        rows.append(bytes(row))
    return rows


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites")
    out = sys.argv[1] if len(sys.argv) > 1 else root
    # Rows run from the top of the picture down, as PNG stores them.
    for name, shapes in (("Fist", fist()), ("FlatHand", flat_hand()), ("TwoFingers", two_fingers())):
        write_png(os.path.join(out, name + ".png"), raster(shapes))


if __name__ == "__main__":
    main()
