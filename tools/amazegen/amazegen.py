#!/usr/bin/env python3
"""Writes the roll-and-paint maze levels: each maze's level text, its scene and
its recorded solution, found by a breadth-first search over (piece cell,
painted cells). Run from the repository root: python3 tools/amazegen/amazegen.py
"""
import math
import os
import sys
from collections import deque

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

# Inner rows, top row first; "1" is a wall, "0" a floor cell with a star.
# start: (column, row) counted inside the border from the bottom-left, and the
# direction the piece faces (0 +z, 1 +x, 2 -z, 3 -x).
LEVELS = [
    dict(rows=["00000",
               "01110",
               "00000"], start=(0, 0, 0), fov=60, corners=[(0, "Tree"), (2, "Tree")], colors=0, tutorial=True),
    dict(rows=["0000100",
               "0110100",
               "0000000",
               "0101110",
               "0100000"], start=(0, 0, 1), fov=60, corners=[(1, "Tree"), (3, "Bush")], colors=1),
    dict(rows=["111000",
               "000011",
               "110000",
               "001000",
               "001000",
               "000001"], start=(0, 0, 0), fov=60, corners=[(0, "Bush"), (2, "Tree")], colors=2),
    dict(rows=["0100100",
               "0000000",
               "0010000",
               "0000101",
               "0011000",
               "1000000",
               "0011011"], start=(0, 0, 0), fov=60, corners=[(1, "Tree"), (3, "Tree")], colors=3),
    dict(rows=["001010000",
               "100000010",
               "000011001",
               "001100000",
               "001001000",
               "010010100",
               "100000001",
               "000110001"], start=(0, 0, 0), fov=60, corners=[(0, "Tree"), (1, "Bush"), (2, "Tree"), (3, "Bush")],
         colors=4),
]

PALETTE = [
    [[1.0, 0.42, 0.55, 1], [0.98, 0.55, 0.25, 1]],
    [[0.25, 0.75, 1.0, 1], [0.55, 0.45, 1.0, 1]],
    [[0.3, 0.85, 0.5, 1], [1.0, 0.8, 0.2, 1]],
    [[1.0, 0.35, 0.35, 1], [0.2, 0.8, 0.8, 1]],
    [[0.85, 0.4, 1.0, 1], [1.0, 0.55, 0.3, 1]],
]

DX = [0, 1, 0, -1]
DY = [1, 0, -1, 0]
SLIDE_SPEED = 15.0


def grid(level):
    rows = level["rows"]
    h, w = len(rows), len(rows[0])
    W, H = w + 2, h + 2
    wall = [[True] * W for _ in range(H)]
    for i, row in enumerate(rows):
        assert len(row) == w
        yy = H - 2 - i
        for j, ch in enumerate(row):
            wall[yy][j + 1] = ch == "1"
    return W, H, wall


def solve(level):
    W, H, wall = grid(level)
    cells = [(x, y) for y in range(H) for x in range(W) if not wall[y][x]]
    bit = {c: i for i, c in enumerate(cells)}
    sx, sy, _ = level["start"]
    start = (sx + 1, sy + 1)
    assert start in bit, "start on a wall"
    full = (1 << len(cells)) - 1
    s0 = (start, 1 << bit[start])
    prev = {s0: None}
    q = deque([s0])
    while q:
        s = q.popleft()
        (x, y), painted = s
        if painted == full:
            path = []
            while prev[s]:
                s, d, n = prev[s]
                path.append((d, n))
            return list(reversed(path))
        for d in range(4):
            n, cx, cy, p = 0, x, y, painted
            while not wall[cy + DY[d]][cx + DX[d]]:
                cx, cy = cx + DX[d], cy + DY[d]
                p |= 1 << bit[(cx, cy)]
                n += 1
            if n == 0:
                continue
            t = ((cx, cy), p)
            if t not in prev:
                prev[t] = (s, d, n)
                q.append(t)
    raise SystemExit("a maze cannot be painted whole")


def level_text(level):
    rows = level["rows"]
    out = [f"{len(rows[0])} {len(rows)}", str(level["fov"]), str(len(level["corners"]))]
    out += [f"{cid} {name}" for cid, name in level["corners"]]
    sx, sy, sd = level["start"]
    out += [f"{sx} {sy} {sd}"] + rows
    return "\n".join(out) + "\n"


def camera(W, H, fov):
    aspect = 540.0 / 960.0
    half_v = math.tan(math.radians(fov / 2))
    dist = max((W / 2 + 0.4) / (half_v * aspect), (H / 2 + 0.6) / half_v)
    tilt = math.radians(80)
    cx, cz = W / 2, H / 2
    return [round(cx, 3), round(dist * math.sin(tilt), 3), round(cz - dist * math.cos(tilt), 3)]


FINGERTIP = (-0.2, 0.55)  # the hand picture's fingertip, from its middle


def tutorial_hand(level, first):
    """The first level shows the swipe: the hand, facing the camera, draws the
    first roll's direction from the piece's cell."""
    sx, sy, _ = level["start"]
    ox, oy = -FINGERTIP[0], -FINGERTIP[1]
    d = 2.0
    return sg.level_hand("Tutorial", (sx + 1.5, 1.2, sy + 1.5), [(ox, oy, 0), (ox + DX[first] * d, oy + DY[first] * d, 0)],
                         hold=0.3, wait=0.5, speed=1.2, scale=0.9, rotation=(80, 0, 0))


def scene(n, level, path=()):
    W, H, _ = grid(level)
    name = f"Amaze_{n}"
    extra = [tutorial_hand(level, path[0][0])] if level.get("tutorial") and path else []
    return {"objects": [
        {"id": 1, "name": "Game", "components": [{
            "$type": "Amaze.Game", "$id": 2,
            "data": {"$asset": f"Scenes/{name}.maze"},
            "slideSpeed": SLIDE_SPEED,
            "blockPrefab": {"$asset": "Prefabs/Amaze/Block"},
            "floorBlockPrefab": {"$asset": "Prefabs/Amaze/Floor"},
            "fillBlockPrefab": {"$asset": "Prefabs/Amaze/FillBlock"},
            "starPrefab": {"$asset": "Prefabs/Amaze/Star"},
            "blockRoot": {"$ref": 21}, "objectRoot": {"$ref": 31}, "itemRoot": {"$ref": 31},
            "colors": PALETTE[level["colors"]],
            "car": {"$ref": 41}, "gameCamera": {"$ref": 12}}]},
        {"name": "Main Camera", "tag": "MainCamera",
         "transform": {"position": camera(W, H, level["fov"]), "rotation": [80, 0, 0]},
         "components": [
             sg.camera(cid=12, fov=level["fov"], background="#F4D9A8", mask=4294705151, far=80),
             {"$type": "PhysicsRaycaster"}]},
        {"name": "Ground", "transform": {"position": [W / 2, -0.12, H / 2], "rotation": [90, 0, 0],
                                         "scale": [W + 30, H + 30, 1]},
         "components": [{"$type": "MeshFilter", "primitive": "Quad"},
                        {"$type": "MeshRenderer", "materials": [{"$asset": "Prefabs/Amaze/Materials/Ground"}]}]},
        {"name": "Blocks", "transform": {"$id": 21}},
        {"name": "Objects", "transform": {"$id": 31}},
        {"name": "Touch Zone", "layer": "Collider", "transform": {"position": [W / 2, 0, H / 2]},
         "components": [
             {"$type": "BoxCollider", "size": [80, 0.02, 80]},
             {"$type": "EventTrigger", "triggers": [
                 {"eventID": 2, "callback": [{"$ref": 2, "method": "OnPointerDown"}]},
                 {"eventID": 3, "callback": [{"$ref": 2, "method": "OnPointerUp"}]},
                 {"eventID": 5, "callback": [{"$ref": 2, "method": "OnDrag"}]}]}]},
        {"template": "Prefabs/Amaze/Car", "name": "Car",
         "overrides": [{"path": "", "$type": "Amaze.Car", "id": 41}]},
        auto_play_button(),
    ] + extra}


def auto_play_button():
    """The level's auto-play switch: a round play button in the bottom-right
    corner; each tap turns the piece's rolling on its own on or off."""
    def rect(anchor, size, pos, rid=None):
        r = {"$type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": [0.5, 0.5],
             "sizeDelta": list(size), "anchoredPosition": list(pos)}
        if rid is not None:
            r["$id"] = rid
        return r
    return {"name": "HUD", "layer": "UI",
            "transform": {"$type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                          "sizeDelta": [1080, 1920]},
            "components": [{"$type": "Canvas", "renderMode": 0, "sortingOrder": 5},
                           {"$type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920],
                            "matchWidthOrHeight": 0.5},
                           {"$type": "GraphicRaycaster"}],
            "children": [{"name": "AutoPlay", "layer": "UI", "transform": rect((1, 0), (170, 170), (-130, 230)),
                          "components": [
                              {"$type": "Image", "$id": 81, "color": "#FFF8E7", "raycastTarget": True,
                               "sprite": {"$asset": "Textures/Generated/Shapes/circle"}},
                              {"$type": "Button", "targetGraphic": {"$ref": 81},
                               "onClick": [{"$ref": 2, "method": "OnAutoPlayClicked"}]}],
                          "children": [{"name": "Icon", "layer": "UI", "transform": rect((0.5, 0.5), (96, 96), (6, 0)),
                                        "components": [{"$type": "Image", "color": "#FF8A3D", "raycastTarget": False,
                                                        "sprite": {"$asset": "Textures/Generated/Icons/play"}}]}]}]}


def replay(n, level, path):
    W, H, _ = grid(level)
    cx, cz = W / 2, H / 2
    lines = [f"# Amaze_{n}: the piece rolls " + ", ".join("up right down left".split()[d] for d, _ in path)
             + " and every cell is painted.", "expect won"]
    frame, body = 30, []
    for d, cells in path:
        ex, ez = cx + DX[d] * 1.5, cz + DY[d] * 1.5
        body.append(f"@{frame} swipe {cx:g} {cz:g} {ex:g} {ez:g} 6")
        frame += 8 + math.ceil(cells / SLIDE_SPEED * 60) + 6
    lines.append(f"limit {math.ceil(frame / 60) + 4}")
    return "\n".join(lines + body) + "\n"


def main():
    repo = sg.repo_arg(sys.argv)
    for n, level in enumerate(LEVELS, 1):
        path = solve(level)
        sg.write(sg.resource_path(repo, f"Scenes/Amaze_{n}.maze.txt"), level_text(level))
        sg.write_scene(repo, f"Amaze_{n}", scene(n, level, path))
        sg.write_replay(repo, f"Amaze_{n}", "solution", replay(n, level, path))
        print(f"Amaze_{n}: {len(path)} swipes")


if __name__ == "__main__":
    main()
