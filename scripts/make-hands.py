#!/usr/bin/env python3
"""Builds the hands and the crown: the smooth meshes of a hand's parts (a rounded palm with the ball of the thumb,
finger and thumb segments, the wrist, the cuff and the sleeve) and of the crown into assets/meshes, the rig of
every hand template (the player's, the opponents', the tutorial hands') with the pieces an opponent breaks into,
the crown template, and the form poses of the hand controller (assets/anim/Hand.json). Standard library only.

Every mesh is written to fill the box from -0.5 to 0.5 on each axis, so that a part is placed by its centre and
sized by its scale, and a broken piece, whose box collider takes the size of its scale, fits its part. A finger
segment turns about its joint, at the centre of its lower end's rounding, so a bent finger stays closed.

Run it again after changing a size or a pose: it rewrites the files it owns and leaves the rest of each template
(its colliders, effects and tuning) as it is."""

import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# ---- Sizes of the hand, in the rig's frame: y up along the fingers, +z out of the palm (the way the fingers
# curl), the thumb on the -x side. The rig's origin is the middle of the palm, 0.5 above the ground.

PALM_HALF = (0.285, 0.30, 0.13)  # half width at the knuckles, half height, half thickness
PALM_TAPER = 0.86                # the width at the wrist against the width at the knuckles
KNUCKLE_Y = 0.27
# name, x of the knuckle, radius at the knuckle, lengths of the three segments (joint to joint)
FINGERS = [
    ("Index", -0.188, 0.064, (0.150, 0.100, 0.078)),
    ("Middle", -0.062, 0.066, (0.166, 0.110, 0.084)),
    ("Ring", 0.064, 0.062, (0.154, 0.100, 0.078)),
    ("Little", 0.182, 0.054, (0.118, 0.080, 0.066)),
]
SEGMENT_NAMES = ("", "Mid", "Tip")
TAPER = (1.0, 0.93, 0.86, 0.80)  # radius at each joint and at the tip, against the knuckle's
THUMB_BASE = (-0.235, -0.03, 0.055)
THUMB_RADII = (0.076, 0.069, 0.060)
THUMB_LENGTHS = (0.160, 0.128)
WRIST_TOP, WRIST_BOTTOM = -0.25, -0.44  # centres of the wrist's roundings (an opponent's, in its sleeve)
WRIST_RADII = (0.175, 0.108)             # across and through
# The player's hand ends in a short wrist in its cuff, no lower than the palm of the boxy hand before it
# reached, so that the hand stays as well inside the view as it did.
SHORT_WRIST_TOP, SHORT_WRIST_BOTTOM = -0.27, -0.31
CUFF_Y, CUFF_HEIGHT = -0.322, 0.05
SLEEVE_TOP, SLEEVE_BOTTOM = -0.36, -0.50

AROUND = 10  # facets around a finger
CAP_RINGS = 3  # rings over each rounded end

# ---- Poses of the controller's form states (Euler angles in degrees, z then x then y). A positive x turn
# curls a finger towards the palm; a positive z turn leans it towards the thumb.

RELAXED = {"Thumb": (12, -10, 38), "Thumb/Tip": (14, 0, 0)}
CURL = {"Index": (14, 18, 10), "Middle": (18, 22, 12), "Ring": (22, 26, 14), "Little": (26, 30, 16)}
FIST = (92, 98, 62)
FIST_THUMB = {"Thumb": (55, 5, -20), "Thumb/Tip": (0, 0, -25)}


def finger_pose(name, angles, spread=0.0):
    return {
        name: (angles[0], 0, spread),
        name + "/Mid": (angles[1], 0, 0),
        name + "/Mid/Tip": (angles[2], 0, 0),
    }


def pose(*parts):
    out = {}
    for p in parts:
        out.update(p)
    return out


POSES = {
    # Loose fingers, a little more bent towards the little finger, the thumb out to the side.
    "Idle": pose(RELAXED, *(finger_pose(n, CURL[n], s) for n, s in
                            (("Index", 3), ("Middle", 0), ("Ring", -3), ("Little", -7)))),
    # A closed fist, the thumb laid across the middle segments of the index and middle fingers.
    "Rock": pose(FIST_THUMB, *(finger_pose(n, FIST) for n in ("Index", "Middle", "Ring", "Little"))),
    # Flat and open, the fingers straight and together, the thumb alongside.
    "Paper": pose({"Thumb": (4, -6, 22), "Thumb/Tip": (0, 0, 0)},
                  *(finger_pose(n, (0, 0, 0), s) for n, s in
                    (("Index", 1.5), ("Middle", 0), ("Ring", -1.5), ("Little", -3)))),
    # Index and middle straight and spread in a V, ring and little folded, the thumb holding them down.
    "Scissors": pose({"Thumb": (55, 5, -28), "Thumb/Tip": (5, 0, -30)},
                     finger_pose("Index", (0, 0, 0), 17), finger_pose("Middle", (0, 0, 0), -15),
                     finger_pose("Ring", FIST), finger_pose("Little", FIST)),
    # The paper's grab: every finger half closed round what it holds.
    "Grab": pose({"Thumb": (40, -20, -20), "Thumb/Tip": (35, 0, 0)},
                 *(finger_pose(n, (65, 70, 45)) for n in ("Index", "Middle", "Ring", "Little"))),
}
# The scissors' snip: the V closes and opens twice.
SNIP = [(0.0, 17, -15), (0.12, -2, 3), (0.24, 17, -15), (0.36, -2, 3), (0.6, 17, -15)]
BONES = ["Thumb", "Thumb/Tip"] + [f + s for f, _, _, _ in FINGERS for s in ("", "/Mid", "/Mid/Tip")]

# ---- Vector and rotation helpers (the engine's conventions: Euler z, then x, then y).


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def mul(a, s):
    return tuple(x * s for x in a)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    length = math.sqrt(dot(a, a))
    return mul(a, 1.0 / length) if length > 1e-12 else (0.0, 1.0, 0.0)


def quat_axis(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)


def quat_mul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz, aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx, aw * bz + ax * by - ay * bx + az * bw)


def euler(e):
    return quat_mul(quat_mul(quat_axis((0, 1, 0), e[1]), quat_axis((1, 0, 0), e[0])), quat_axis((0, 0, 1), e[2]))


def rotate(q, v):
    w, x, y, z = q
    u = (x, y, z)
    t = mul(cross(u, v), 2)
    return add(add(v, mul(t, w)), cross(u, t))


def to_euler(q):
    """Euler angles (z, then x, then y) of a rotation, each in [0, 360)."""
    right, up, forward = rotate(q, (1, 0, 0)), rotate(q, (0, 1, 0)), rotate(q, (0, 0, 1))
    x = math.degrees(math.asin(max(-1.0, min(1.0, -forward[1]))))
    if abs(forward[1]) < 0.9999:
        y = math.degrees(math.atan2(forward[0], forward[2]))
        z = math.degrees(math.atan2(right[1], up[1]))
    else:
        y = math.degrees(math.atan2(-right[2], right[0]))
        z = 0.0
    return tuple(round(a % 360.0, 3) % 360.0 for a in (x, y, z))


# ---- Meshes.


class Mesh:
    def __init__(self):
        self.positions, self.normals, self.triangles = [], [], []

    def vertex(self, p, n):
        self.positions.append(p)
        self.normals.append(norm(n))
        return len(self.positions) - 1

    def triangle(self, a, b, c):
        """Adds a triangle turned so that it faces the way its corners' normals point."""
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        face = cross(sub(pb, pa), sub(pc, pa))
        if dot(face, face) < 1e-18:
            return
        if dot(face, add(add(self.normals[a], self.normals[b]), self.normals[c])) < 0:
            b, c = c, b
        self.triangles.append((a, b, c))

    def quad(self, a, b, c, d):
        self.triangle(a, b, c)
        self.triangle(a, c, d)

    def grid(self, rows, wrap):
        """Joins rows of vertex indices of the same length into strips; `wrap` closes each row on itself."""
        for r in range(len(rows) - 1):
            row, nxt = rows[r], rows[r + 1]
            n = len(row)
            for i in range(n if wrap else n - 1):
                j = (i + 1) % n
                if row[i] == row[j]:
                    self.triangle(row[i], nxt[j], nxt[i])
                elif nxt[i] == nxt[j]:
                    self.triangle(row[i], row[j], nxt[i])
                else:
                    self.quad(row[i], row[j], nxt[j], nxt[i])

    def extend(self, other):
        base = len(self.positions)
        self.positions += other.positions
        self.normals += other.normals
        self.triangles += [(a + base, b + base, c + base) for a, b, c in other.triangles]

    def bounds(self):
        lo = tuple(min(p[i] for p in self.positions) for i in range(3))
        hi = tuple(max(p[i] for p in self.positions) for i in range(3))
        return lo, hi

    def write(self, name):
        """Writes the mesh scaled into the unit box; returns the centre and size of its own box."""
        lo, hi = self.bounds()
        centre = mul(add(lo, hi), 0.5)
        size = sub(hi, lo)
        positions = [[round((p[i] - centre[i]) / size[i], 4) for i in range(3)] for p in self.positions]
        # A normal squeezed into the unit box comes back when the scale stretches it out again.
        normals = [[round(c, 4) for c in norm(tuple(n[i] * size[i] for i in range(3)))] for n in self.normals]
        doc = {"type": "MeshAsset",
               "mesh": {"vertices": positions, "normals": normals,
                        "triangles": [i for t in self.triangles for i in t]}}
        with open(os.path.join(ROOT, "meshes", name + ".json"), "w") as f:
            f.write(compact(doc, 100) + "\n")
        return centre, size


def lathe_capsule(r0, r1, length, around=AROUND, cap_rings=CAP_RINGS, depth=1.0, cap_height=1.0, base_rings=None):
    """A rounded rod from y = 0 to y = length: a half ball of radius r0 below, one of radius r1 on top;
    `depth` flattens it along z, `cap_height` flattens its roundings along y. The lower rounding, mostly
    inside the part before it, may have fewer rings (`base_rings`)."""
    m = Mesh()
    rings = []
    base_rings = base_rings or cap_rings
    # (angle from the bottom pole, radius of the rounding, centre height)
    steps = [(-math.pi / 2 + (math.pi / 2) * k / base_rings, r0, 0.0) for k in range(base_rings + 1)]
    steps += [((math.pi / 2) * k / cap_rings, r1, length) for k in range(cap_rings + 1)]
    slope = (r0 - r1) / length if length > 0 else 0.0
    for phi, r, cy in steps:
        ring_radius = r * math.cos(phi)
        y = cy + r * math.sin(phi) * cap_height
        ny = math.sin(phi) / cap_height
        if abs(phi) < 1e-9:
            ny += slope  # the side of a tapering rod looks a little up
        if ring_radius < 1e-9:
            pole = m.vertex((0.0, y, 0.0), (0.0, 1.0 if phi > 0 else -1.0, 0.0))
            rings.append([pole] * around)
            continue
        row = []
        for i in range(around):
            a = 2 * math.pi * i / around
            c, s = math.cos(a), math.sin(a)
            row.append(m.vertex((ring_radius * c, y, ring_radius * s * depth),
                                (math.cos(phi) * c, ny, math.cos(phi) * s / depth)))
        rings.append(row)
    m.grid(rings, wrap=True)
    return m


def ellipsoid(centre, radii, around=10, rings=6):
    m = lathe_capsule(1.0, 1.0, 0.0, around, rings // 2)
    for i, (p, n) in enumerate(zip(m.positions, m.normals)):
        m.positions[i] = add(centre, tuple(p[k] * radii[k] for k in range(3)))
        m.normals[i] = norm(tuple(n[k] / radii[k] for k in range(3)))
    return m


def rounded_slab(half, taper=1.0, plan=3.2, profile=2.2, grid=6):
    """A puffy slab: square-ish seen from the front (the exponent `plan`), rounded through its thickness (the
    exponent `profile`), its faces domed; its width narrows to `taper` times at the bottom. The vertices lie
    along a grid of directions on each face of a cube about the centre; the normals are the surface's own."""
    m = Mesh()
    a, b, c = half

    def level(p):
        s = taper + (1.0 - taper) * (p[1] + b) / (2 * b)
        x, y, z = abs(p[0] / (a * s)), abs(p[1] / b), abs(p[2] / c)
        return (x ** plan + y ** plan) ** (profile / plan) + z ** profile

    def gradient(p):
        h = 1e-5
        return tuple((level(add(p, e)) - level(sub(p, e))) / (2 * h)
                     for e in ((h, 0, 0), (0, h, 0), (0, 0, h)))

    def surface(d):
        lo, hi = 0.0, 2.0 * max(half)
        for _ in range(50):
            mid = (lo + hi) / 2
            if level(mul(d, mid)) < 1.0:
                lo = mid
            else:
                hi = mid
        return mul(d, lo)

    side = [-1.0 + 2.0 * i / grid for i in range(grid + 1)]
    for axis in range(3):
        for sign in (-1, 1):
            rows = []
            for u in side:
                row = []
                for v in side:
                    d = [0.0, 0.0, 0.0]
                    d[axis], d[(axis + 1) % 3], d[(axis + 2) % 3] = float(sign), u, v
                    # Directions spread by the slab's own proportions, so that every face gets its share.
                    p = surface(norm(tuple(d[k] * half[k] for k in range(3))))
                    row.append(m.vertex(p, gradient(p)))
                rows.append(row)
            m.grid(rows, wrap=False)
    return m


def torus_band(radii, tube, height, around=16, sides=6):
    """A soft ring round the y axis: its middle runs on an ellipse of the given radii (x, z), its cross-section
    is `tube` thick and `height` tall."""
    m = Mesh()
    rows = []
    for i in range(around):
        a = 2 * math.pi * i / around
        c, s = math.cos(a), math.sin(a)
        centre = (radii[0] * c, 0.0, radii[1] * s)
        out = norm((c / radii[0], 0.0, s / radii[1]))
        row = []
        for j in range(sides):
            b = 2 * math.pi * j / sides
            cb, sb = math.cos(b), math.sin(b)
            p = add(centre, add(mul(out, tube * cb), (0.0, height / 2 * sb, 0.0)))
            n = add(mul(out, cb / tube), (0.0, sb / (height / 2), 0.0))
            row.append(m.vertex(p, n))
        rows.append(row)
    # Rows round the ring, each closed round the tube.
    for i in range(around):
        row, nxt = rows[i], rows[(i + 1) % around]
        for j in range(sides):
            k = (j + 1) % sides
            m.quad(row[j], row[k], nxt[k], nxt[j])
    return m


def crown_band(radius=0.27, height=0.13, point=0.15, thickness=0.035, points=5, steps=30):
    """A gold ring with `points` spikes round its top, a ball on each spike."""
    m = Mesh()
    inner = radius - thickness

    def top(a):
        phase = (a / (2 * math.pi) * points) % 1.0
        return height + point * (1.0 - abs(phase - 0.5) * 2.0)

    outer_rows, inner_rows = [[], []], [[], []]
    for i in range(steps):
        a = 2 * math.pi * i / steps + math.pi / 2  # a spike right in front
        c, s = math.cos(a), math.sin(a)
        t = top(a)
        outer_rows[0].append(m.vertex((radius * c, 0.0, radius * s), (c, 0.0, s)))
        outer_rows[1].append(m.vertex((radius * c, t, radius * s), (c, 0.0, s)))
        inner_rows[0].append(m.vertex((inner * c, 0.0, inner * s), (-c, 0.0, -s)))
        inner_rows[1].append(m.vertex((inner * c, t, inner * s), (-c, 0.0, -s)))
    m.grid(outer_rows, wrap=True)
    m.grid(inner_rows, wrap=True)
    rim_top = [[m.vertex(m.positions[v], (0.0, 1.0, 0.0)) for v in outer_rows[1]],
               [m.vertex(m.positions[v], (0.0, 1.0, 0.0)) for v in inner_rows[1]]]
    rim_bottom = [[m.vertex(m.positions[v], (0.0, -1.0, 0.0)) for v in outer_rows[0]],
                  [m.vertex(m.positions[v], (0.0, -1.0, 0.0)) for v in inner_rows[0]]]
    m.grid(rim_top, wrap=True)
    m.grid(rim_bottom, wrap=True)
    # A thicker lip round the bottom.
    lip = torus_band((radius, radius), 0.022, 0.05, around=steps, sides=4)
    for i, p in enumerate(lip.positions):
        lip.positions[i] = add(p, (0.0, 0.025, 0.0))
    m.extend(lip)
    for k in range(points):
        a = 2 * math.pi * (k + 0.5) / points + math.pi / 2
        m.extend(ellipsoid((radius * math.cos(a) * 0.94, height + point + 0.02, radius * math.sin(a) * 0.94),
                           (0.035, 0.035, 0.035), around=6, rings=4))
    return m


# ---- JSON output: compact where a value fits on a line.


def compact(value, width, indent=0):
    flat = json.dumps(value)
    if not isinstance(value, (dict, list)) or len(flat) + indent <= width and depth(value) <= 2:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [pad + json.dumps(k) + ": " + compact(v, width, indent + 2) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    if all(not isinstance(v, (dict, list)) for v in value):
        # A long list of numbers: wrapped into lines.
        lines, line = [], []
        for v in value:
            if line and len(pad) + len(", ".join(line + [json.dumps(v)])) > width:
                lines.append(", ".join(line))
                line = []
            line.append(json.dumps(v))
        lines.append(", ".join(line))
        return "[\n" + ",\n".join(pad + l for l in lines) + "\n" + " " * indent + "]"
    items = [pad + compact(v, width, indent + 2) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def depth(value):
    if isinstance(value, dict):
        return 1 + max((depth(v) for v in value.values()), default=0)
    if isinstance(value, list):
        return 1 + max((depth(v) for v in value), default=0)
    return 0


def num(x, places=4):
    """A number as short as it can be written: whole numbers without a point."""
    x = round(x, places) + 0.0
    return int(x) if x == int(x) else x


def r4(v):
    return [num(x) for x in v]


# ---- The hand's parts.


class Part:
    """A mesh written once and the place of a part that wears it, in the frame of its bone."""

    def __init__(self, mesh_name, mesh):
        self.mesh_name = mesh_name
        self.centre, self.size = mesh.write(mesh_name)
        self.triangles = len(mesh.triangles)


def build_parts():
    parts = {}
    palm = rounded_slab(PALM_HALF, PALM_TAPER)
    # The ball of the thumb, on the palm's side below the thumb, and the pad under the fingers.
    palm.extend(ellipsoid((-0.13, -0.12, 0.075), (0.13, 0.17, 0.07)))
    palm.extend(ellipsoid((0.0, 0.2, 0.06), (0.25, 0.08, 0.06), around=8, rings=4))
    parts["palm"] = Part("HandPalm", palm)
    for name, _, radius, lengths in FINGERS:
        for k, length in enumerate(lengths):
            mesh = lathe_capsule(radius * TAPER[k], radius * TAPER[k + 1], length, depth=0.92, base_rings=2)
            parts[(name, k)] = Part("Hand" + name + (SEGMENT_NAMES[k] or "Base"), mesh)
    for k, length in enumerate(THUMB_LENGTHS):
        mesh = lathe_capsule(THUMB_RADII[k], THUMB_RADII[k + 1], length, depth=0.9, base_rings=2)
        parts[("Thumb", k)] = Part("HandThumb" + ("Tip" if k else "Base"), mesh)
    wrist = lathe_capsule(WRIST_RADII[0], WRIST_RADII[0] * 1.04, WRIST_TOP - WRIST_BOTTOM,
                          around=14, depth=WRIST_RADII[1] / WRIST_RADII[0], cap_height=0.45)
    parts["wrist"] = Part("HandWrist", wrist)
    short = lathe_capsule(WRIST_RADII[0], WRIST_RADII[0] * 1.02, SHORT_WRIST_TOP - SHORT_WRIST_BOTTOM,
                          around=14, depth=WRIST_RADII[1] / WRIST_RADII[0], cap_height=0.22)
    parts["short wrist"] = Part("HandWristShort", short)
    parts["cuff"] = Part("HandCuff", torus_band((WRIST_RADII[0] + 0.012, WRIST_RADII[1] + 0.012), 0.032, 0.075))
    parts["player cuff"] = Part("HandCuffShort", torus_band((WRIST_RADII[0] + 0.01, WRIST_RADII[1] + 0.01), 0.03,
                                                            CUFF_HEIGHT))
    sleeve = lathe_capsule(0.2, 0.2, SLEEVE_TOP - SLEEVE_BOTTOM, around=14, depth=0.66, cap_height=0.25)
    parts["sleeve"] = Part("HandSleeve", sleeve)
    return parts


def renderer(mesh, material):
    return {"type": "MeshRenderer", "fields": {"_mesh": mesh, "_material": material}}


def shape(name, part, offset=(0.0, 0.0, 0.0), material="HandSkin", object_id=None):
    o = {"name": name, "position": r4(add(part.centre, offset)), "scale": r4(part.size),
         "components": [renderer(part.mesh_name, material)]}
    if object_id:
        o["id"] = object_id
    return o


def finger_bone(parts, name, x, lengths, object_prefix):
    """The finger's bone at its knuckle, its segments' bones at its joints, each with its mesh."""
    ids = [object_prefix, object_prefix + "_mid", object_prefix + "_tip"]
    child = None
    for k in reversed(range(3)):
        bone = {"name": SEGMENT_NAMES[k] or name,
                "position": r4((x, KNUCKLE_Y, 0.0) if k == 0 else (0.0, lengths[k - 1], 0.0)),
                "children": [shape("Mesh", parts[(name, k)], object_id=ids[k])]}
        if child:
            bone["children"].append(child)
        child = bone
    return child


def thumb_bone(parts):
    tip = {"name": "Tip", "position": r4((0.0, THUMB_LENGTHS[0], 0.0)),
           "children": [shape("Mesh", parts[("Thumb", 1)], object_id="thumb_tip")]}
    return {"name": "Thumb", "position": r4(THUMB_BASE),
            "children": [shape("Mesh", parts[("Thumb", 0)], object_id="thumb"), tip]}


def rig(parts, opponent):
    children = [shape("Palm", parts["palm"], object_id="palm"), thumb_bone(parts)]
    children += [finger_bone(parts, name, x, lengths, name.lower()) for name, x, _, lengths in FINGERS]
    if opponent:
        children.append(shape("Wrist", parts["wrist"], (0.0, WRIST_BOTTOM, 0.0), object_id="wrist"))
        children.append(shape("Sleeve", parts["sleeve"], (0.0, SLEEVE_BOTTOM, 0.0), "OpponentSleeve", "sleeve"))
        children.append(shape("Cuff", parts["cuff"], (0.0, SLEEVE_TOP, 0.0), "OpponentCuff", "cuff"))
    else:
        children.append(shape("Wrist", parts["short wrist"], (0.0, SHORT_WRIST_BOTTOM, 0.0), object_id="wrist"))
        children.append(shape("Cuff", parts["player cuff"], (0.0, CUFF_Y, 0.0), "PlayerCuff", "cuff"))
    return children


SKIN_IDS = ["thumb"] + [f.lower() for f, _, _, _ in FINGERS] + \
    [f.lower() + s for f, _, _, _ in FINGERS for s in ("_mid", "_tip")] + ["thumb_tip", "wrist"]


def debris(parts, form):
    """The pieces of the hand as it stands in `form`: the palm, the wrist and every segment, placed where the
    pose puts them in the model's frame (the rig stands 0.5 up)."""
    rig_at = (0.0, 0.5, 0.0)
    pose_of = POSES[form]
    pieces = [shape("Palm", parts["palm"], rig_at), shape("Wrist", parts["wrist"], add(rig_at, (0, WRIST_BOTTOM, 0)))]

    def chain(prefix, base, lengths, keys):
        q = (1.0, 0.0, 0.0, 0.0)
        at = add(rig_at, base)
        for k, length in enumerate(lengths):
            bone = prefix + (("", "/Tip")[k] if prefix == "Thumb" else ("", "/Mid", "/Mid/Tip")[k])
            q = quat_mul(q, euler(pose_of[bone]))
            part = parts[keys[k]]
            centre = add(at, rotate(q, part.centre))
            pieces.append({"name": bone.replace("/", ""), "position": r4(centre), "rotation": r4(to_euler(q)),
                           "scale": r4(part.size), "components": [renderer(part.mesh_name, "HandSkin")]})
            at = add(at, rotate(q, (0.0, length, 0.0)))

    chain("Thumb", THUMB_BASE, THUMB_LENGTHS, [("Thumb", 0), ("Thumb", 1)])
    for name, x, _, lengths in FINGERS:
        chain(name, (x, KNUCKLE_Y, 0.0), lengths, [(name, k) for k in range(3)])
    # The bomb goes off about the middle of the hand, and a piece is thrown away from it: the pieces stand a
    # little behind the hand, so that none of them, not even the thumb before a fist, flies back at the
    # hand that struck.
    back = max(p["position"][2] for p in pieces) + 0.02
    for p in pieces:
        p["position"][2] = num(p["position"][2] - back)
    return pieces


# ---- Templates.


def find(node, name):
    for c in node.get("children", []):
        if c.get("name") == name:
            return c
    raise SystemExit(f"no child {name} under {node.get('name')}")


def component(node, kind):
    for c in node.get("components", []):
        if c["type"] == kind:
            return c
    raise SystemExit(f"no {kind} on {node.get('name')}")


def update_template(file, parts, opponent, form, hand_path):
    path = os.path.join(ROOT, "prefabs", file + ".json")
    with open(path) as f:
        doc = json.load(f)
    hand = doc["prefab"]
    for name in hand_path:
        hand = find(hand, name)
    model = find(hand, "Model")
    rig_node = find(model, "Rig")
    rig_node["children"] = rig(parts, opponent)
    colours = component(hand, "ColorChanger")["fields"]
    colours["_objectRenderer"] = "palm"
    colours["_otherRenderers"] = SKIN_IDS
    if form is not None:
        find(model, "Debris")["children"] = debris(parts, form)
    with open(path, "w") as f:
        f.write(json.dumps(doc, indent=1))


def write_crown():
    band = crown_band()
    part = Part("CrownBand", band)
    children = [{"name": "Band", "position": r4(part.centre), "scale": r4(part.size),
                 "components": [renderer("CrownBand", "SampleGold")]}]
    radius, points = 0.27, 5
    for k in range(points):
        a = 2 * math.pi * k / points + math.pi / 2
        c, s = math.cos(a), math.sin(a)
        children.append({"name": "Gem", "position": r4((radius * c * 1.02, 0.085, radius * s * 1.02)),
                         "rotation": [0, num(math.degrees(math.atan2(c, s)) % 360.0, 2), 0],
                         "scale": [0.075, 0.075, 0.04],
                         "components": [renderer("sphere", "CrownGem" if k % 2 == 0 else "CrownGemBlue")]})
    doc = {"prefab": {"name": "Crown", "position": [0, 1.32, 0], "components": [], "children": children}}
    with open(os.path.join(ROOT, "prefabs", "Crown.json"), "w") as f:
        f.write(compact(doc, 118) + "\n")
    return part.triangles


def write_poses():
    path = os.path.join(ROOT, "anim", "Hand.json")
    with open(path) as f:
        doc = json.load(f)
    layer = next(l for l in doc["layers"] if l["name"] == "Form")

    def as_pose(p):
        return {"Model/Rig/" + b: {"rotation": [num(v, 3) for v in p[b]]} for b in BONES}

    for state, p in POSES.items():
        layer["states"][state] = {"pose": as_pose(p)}
    keys = []
    for t, index, middle in SNIP:
        p = dict(POSES["Scissors"])
        p["Index"] = (0, 0, index)
        p["Middle"] = (0, 0, middle)
        keys.append({"time": t, "pose": as_pose(p)})
    layer["states"]["Snip"] = {"clip": {"length": SNIP[-1][0], "keys": keys, "loop": False}}
    with open(path, "w") as f:
        f.write(compact(doc, 118) + "\n")


def main():
    os.makedirs(os.path.join(ROOT, "meshes"), exist_ok=True)
    parts = build_parts()
    for file, opponent, form, hand_path in [
        ("PlayerHand", False, None, []),
        ("OpponentIdle", True, "Idle", []),
        ("OpponentRock", True, "Rock", []),
        ("OpponentPaper", True, "Paper", []),
        ("OpponentScissors", True, "Scissors", []),
        ("TutorialRock", True, None, ["Hand"]),
        ("TutorialPaper", True, None, ["Hand"]),
        ("TutorialScissors", True, None, ["Hand"]),
    ]:
        update_template(file, parts, opponent, form, hand_path)
    crown = write_crown()
    write_poses()
    skin = parts["palm"].triangles + parts["short wrist"].triangles + parts["player cuff"].triangles
    skin += sum(parts[(n, k)].triangles for n, _, _, _ in FINGERS for k in range(3))
    skin += sum(parts[("Thumb", k)].triangles for k in range(2))
    opponent = skin - parts["short wrist"].triangles - parts["player cuff"].triangles
    opponent += parts["wrist"].triangles + parts["cuff"].triangles + parts["sleeve"].triangles
    print(f"the player's hand: {skin} triangles; an opponent's, in its sleeve: {opponent}; "
          f"the crown's band: {crown}")


if __name__ == "__main__":
    main()
