#!/usr/bin/env python3
"""Writes the recorded solutions of the walk-and-paint levels.

Each region the player paints by hand is swept in rows (along whichever axis
gives the shortest walk), and every straight leg of the walk becomes one
`drag`: the finger presses behind the floor's centre, moves along the leg's
direction and is released when the character has walked the leg at its
speed. Between regions the character walks on while the next one comes up.
The plan is checked on a grid before it is written: every region must be
covered well past the share that ends it, by the character's brush alone
(the minions it picks up only add to that).

usage: walkpaint_replays.py REPO_DIR
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import walkpaint_levels as levels  # noqa: E402  (puts tools/common on the path)
import maskshapes  # noqa: E402
import scenegen as sg  # noqa: E402

FLOOR = levels.FLOOR
FPS = 60
SPEED = 0.4            # Character::MOVE_SPEED, floor units per second
BRUSH = 0.45           # the brush's radius taken for the check (it is 0.5)
ROW = 0.5              # distance between sweep rows
INSET = 0.3            # a row ends this far inside the region's edge
FINGER = 3.0           # length of a drag's finger path, floor units
PRESS = (0.0, -0.8)    # centre of the finger paths (kept on screen)
THRESHOLD = 0.2        # floor units the finger moves before the drag starts
MAX_FRAMES = 560       # one drag at most (the script format allows 600)
GAP = 3                # frames between a release and the next press
FIRST = 100            # first press: the first region is up by then
NEXT_REGION = 45       # frames after a region's sweep before the next one's
REQUIRED = 0.985       # share of each region the check asks for
GRID = 120             # check grid per floor side


def load_masks(repo):
    with open(os.path.join(repo, "tools", "paintgen", "walkpaint.json")) as f:
        spec = json.load(f)
    out = {}
    for group in spec["masks"]:
        for item in group["items"]:
            out[item["name"]] = item["shapes"]
    return out


def region_points(shapes):
    """The region's grid points in floor units (x, z) around the centre."""
    pts = []
    for j in range(GRID):
        for i in range(GRID):
            u, v = (i + 0.5) / GRID, (j + 0.5) / GRID
            on = False
            for s in shapes:
                hit = maskshapes.inside(s, u, v)
                if s.get("op", "add") == "sub":
                    on = on and not hit
                elif hit:
                    on = True
            if on:
                pts.append(((u - 0.5) * FLOOR, (v - 0.5) * FLOOR))
    return pts


def rotate(p, a):
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c)


def sweep(pts, angle):
    """Rows over the region in a frame turned by `angle`; world points."""
    local = [rotate(p, -angle) for p in pts]
    y0 = min(p[1] for p in local)
    y1 = max(p[1] for p in local)
    n = max(1, math.ceil((y1 - y0 - 2 * INSET) / ROW) + 1)
    step = (y1 - y0 - 2 * INSET) / (n - 1) if n > 1 else 0
    route = []
    right = True
    for k in range(n):
        y = y0 + INSET + step * k if n > 1 else (y0 + y1) / 2
        band = [p[0] for p in local if abs(p[1] - y) <= ROW / 2 + 0.05]
        if not band:
            continue
        a, b = min(band) + INSET, max(band) - INSET
        if a > b:
            a = b = (a + b) / 2
        row = [(a, y), (b, y)] if right else [(b, y), (a, y)]
        route += row
        right = not right
    return [rotate(p, angle) for p in route]


def length(route, start):
    total, at = 0.0, start
    for p in route:
        total += math.dist(at, p)
        at = p
    return total


def plan_region(pts, start):
    best = None
    for deg in (0, 90, 45, -45):
        for flip in (False, True):
            route = sweep(pts, math.radians(deg))
            if flip:
                route = route[::-1]
            cost = length(route, start)
            if best is None or cost < best[0]:
                best = (cost, route)
    return best[1]


def covered(pts, route, start):
    """Share of `pts` within the brush of the walk from `start` along `route`."""
    segs, at = [], start
    for p in route:
        segs.append((at, p))
        at = p
    hit = 0
    for q in pts:
        for a, b in segs:
            ex, ey = b[0] - a[0], b[1] - a[1]
            l2 = ex * ex + ey * ey
            t = ((q[0] - a[0]) * ex + (q[1] - a[1]) * ey) / l2 if l2 > 0 else 0
            t = max(0.0, min(1.0, t))
            if math.hypot(q[0] - a[0] - ex * t, q[1] - a[1] - ey * t) <= BRUSH:
                hit += 1
                break
    return hit / len(pts) if pts else 1.0


def drags(at, to, frame):
    """The drags that walk from `at` to `to` from `frame`; (lines, next frame)."""
    lines = []
    d = math.dist(at, to)
    if d < 1e-3:
        return lines, frame
    ux, uy = (to[0] - at[0]) / d, (to[1] - at[1]) / d
    left = d
    while left > 1e-3:
        leg = left
        # The drag only starts once the finger has passed the threshold: a
        # share THRESHOLD / FINGER of the drag's frames is lost to it.
        frames = math.ceil(leg * FPS / SPEED / (1 - THRESHOLD / FINGER))
        if frames > MAX_FRAMES:
            frames = MAX_FRAMES
            leg = frames * (1 - THRESHOLD / FINGER) * SPEED / FPS
        px, py = PRESS[0] - ux * FINGER / 2, PRESS[1] - uy * FINGER / 2
        lines.append(f"@{frame} drag {px:.3f} {py:.3f} {ux * FINGER:.3f} {uy * FINGER:.3f} {frames}")
        frame += frames + 1 + GAP
        left -= leg
    return lines, frame


def solution(name, spec, masks):
    lines = [f"# {name}: each region swept in rows; written by tools/paintgen/walkpaint_replays.py",
             "ground", "expect won"]
    body = []
    at, frame = (0.0, 0.0), FIRST
    report = []
    for mask, _colour, auto, _stars in spec["layers"]:
        if auto:
            continue
        pts = region_points(masks[mask])
        route = plan_region(pts, at)
        share = covered(pts, route[1:], route[0])
        report.append(f"{mask} {share:.3f}")
        if share < REQUIRED:
            raise SystemExit(f"{name}: the sweep of {mask} covers only {share:.3f}")
        for p in route:
            out, frame = drags(at, p, frame)
            body += out
            at = p
        frame += NEXT_REGION
    seconds = math.ceil(frame / FPS * 1.25) + 10
    lines.append(f"limit {seconds}")
    return lines + body, report


def main():
    repo = sg.repo_arg(sys.argv)
    masks = load_masks(repo)
    for n, spec in levels.LEVELS.items():
        name = f"WalkPaint_{n}"
        lines, report = solution(name, spec, masks)
        sg.write_replays(repo, name, {
            "solution": lines,
            "nothing": [f"# {name}: nobody touches the floor, so no region is ever painted", "ground",
                        "expect timeout", "limit 20"]})
        print(name, ", ".join(report))


if __name__ == "__main__":
    main()
