#!/usr/bin/env python3
"""Writes the laser-and-mirror levels: the scenes (resources/Scenes/Reflection_N.scene.json),
the mirror and laser templates, their materials, and the recorded scripts
(tests/levels/replays/Reflection_N.*.replay).

A level is a board of square cells seen from above. The laser stands in one cell
and shines along a row or a column; each mirror stands at 45 degrees in its cell
and a tap turns it a quarter turn, which swaps "/" and "\\". Walls stop the beam.
The girl waits in one cell, the hero beside her.

Every level is checked here on the board itself: every setting of the mirrors is
traced, the starting one must not reach the girl, exactly one must, and the
solution script taps the mirrors that differ between the two. Run from the
repository root:  python3 tools/reflectiongen/gen.py
"""
import itertools
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

CELL = 0.9          # world units per cell
BEAM_Y = 0.5        # height of the beam above the floor
COLS, ROWS = 5, 7
ORIGIN_Z = 1.3      # world z of row 0's centre
CAM_HEIGHT, CAM_PITCH, CAM_FOV = 13.2, 70.0, 43.0

GROUND, CHARACTER, OBSTACLE = 6, 7, 12
PREFABS = "Prefabs/Reflection/"
MAT = PREFABS + "Materials/"
RAINBOW = "Prefabs/PullThePin/Characters/RainbowFX"  # the characters' shared win effect

# Boards, top row first. '.' empty, '#' wall, '/' and '\\' mirrors as they start,
# 'G' the girl, 'H' the hero; '>' '^' '<' 'v' the laser and where it shines.
LEVELS = {
    "Reflection_1": [
        ".....",
        ".....",
        "...GH",
        ".....",
        ".....",
        ">..\\.",
        ".....",
    ],
    "Reflection_2": [
        "...GH",
        ".....",
        ".\\.\\.",
        ".....",
        ".....",
        ".....",
        ".^...",
    ],
    "Reflection_3": [
        ".....",
        "..\\.\\",
        ">...\\",
        "HG/..",
        "....#",
        ".#...",
        ".....",
    ],
    "Reflection_4": [
        ".....",
        ".##..",
        "...\\/",
        ">...\\",
        ".....",
        "#\\./.",
        ".GH..",
    ],
    "Reflection_5": [
        "\\../.",
        ".././",
        ".#//.",
        "GH...",
        ">...\\",
        "...#.",
        "#..#.",
    ],
}

DIRS = {">": (1, 0), "^": (0, 1), "<": (-1, 0), "v": (0, -1)}
# "/" turns east into north; "\\" turns east into south.
REFLECT = {"/": lambda d: (d[1], d[0]), "\\": lambda d: (-d[1], -d[0])}
# Yaw of a mirror's template: its glass runs along its local x axis.
YAW = {"\\": 45, "/": 135}


def parse(rows):
    assert len(rows) == ROWS and all(len(r) == COLS for r in rows), rows
    cells = {}
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            cells[(c, ROWS - 1 - r)] = ch
    return cells


def trace(cells, mirrors, states):
    """The beam's way over the board: (reached the girl, cells visited, mirrors hit)."""
    (lx, ly), = [p for p, ch in cells.items() if ch in DIRS]
    d = DIRS[cells[(lx, ly)]]
    x, y = lx, ly
    hits = 0
    for _ in range(200):
        x, y = x + d[0], y + d[1]
        if not (0 <= x < COLS and 0 <= y < ROWS):
            return False, hits
        ch = cells[(x, y)]
        if ch == "#":
            return False, hits
        if ch == "G":
            return True, hits
        if (x, y) in mirrors:
            d = REFLECT[states[mirrors.index((x, y))]](d)
            hits += 1
    return False, hits


def solve(cells):
    mirrors = sorted(p for p, ch in cells.items() if ch in "/\\")
    start = tuple(cells[p] for p in mirrors)
    wins = []
    for states in itertools.product("/\\", repeat=len(mirrors)):
        ok, hits = trace(cells, mirrors, states)
        if ok:
            wins.append((states, hits))
    return mirrors, start, wins


def world(c, r, y=0.0):
    return [round((c - (COLS - 1) / 2) * CELL, 4), y, round(ORIGIN_Z + r * CELL, 4)]


def camera_position():
    return [0.0, CAM_HEIGHT, 0.0]


def tap_point(p):
    """The floor point under the finger that touches the mirror's middle."""
    cam = camera_position()
    m = world(*p, y=0.45)
    k = cam[1] / (cam[1] - m[1])
    return [cam[0] + (m[0] - cam[0]) * k, cam[2] + (m[2] - cam[2]) * k]


def materials(root):
    mats = {
        "Floor": sg.toon([0.56, 0.74, 0.76, 1]),
        "Tile": sg.toon([0.45, 0.62, 0.66, 1]),
        "Wall": sg.toon([0.36, 0.42, 0.62, 1]),
        "Border": sg.toon([0.45, 0.36, 0.52, 1]),
        "Glass": sg.material("Lit/Simple", [0.72, 0.93, 1.0, 1]),
        "Frame": sg.material("Lit/Simple", [0.95, 0.72, 0.2, 1]),
        "Stand": sg.material("Lit/Simple", [0.3, 0.27, 0.36, 1]),
        "Emitter": sg.toon([0.25, 0.25, 0.3, 1]),
        "Lens": sg.material("Lit/Simple", [1.0, 0.2, 0.2, 1]),
        "Beam": sg.material("Unlit/Transparent", [1, 1, 1, 1]),
        "Spark": sg.spark_material(),
    }
    sg.write_templates(root, MAT, mats, ".mat.json")


def cube(name, pos, scale, mat, layer=None, collider=False, rotation=None):
    return sg.primitive("Cube", MAT + mat, name, pos, scale, rotation, layer, collider)


def templates(root):
    d = os.path.join(root, "resources", PREFABS)
    # The mirror: a framed pane on a stand; its one collider (a thin plate in
    # the pane's middle, on the mirror's own object) takes the taps and
    # reflects the beam, so a reflected beam stays on its row or column.
    mirror = {
        "id": 1, "name": "Mirror", "layer": OBSTACLE,
        "transform": {"$id": 2},
        "components": [
            {"$type": "Rigidbody", "$id": 3, "isKinematic": True, "useGravity": False},
            {"$type": "BoxCollider", "$id": 4, "center": [0, 0.45, 0], "size": [0.78, 0.9, 0.04]},
            {"$type": "ReflectionGame.MirrorPin", "$id": 5, "display": {"$ref": 11}},
        ],
        "children": [
            {"id": 10, "name": "Display", "transform": {"$id": 11},
             "children": [
                 cube("Stand", [0, 0.04, 0], [0.5, 0.08, 0.34], "Stand"),
                 cube("Frame", [0, 0.47, 0], [0.78, 0.8, 0.16], "Frame"),
                 cube("Glass front", [0, 0.49, 0.06], [0.66, 0.66, 0.06], "Glass"),
                 cube("Glass back", [0, 0.49, -0.06], [0.66, 0.66, 0.06], "Glass"),
             ]},
        ],
    }
    write(os.path.join(d, "Mirror.prefab.json"), mirror)
    laser = {
        "id": 1, "name": "Laser",
        "transform": {"$id": 2},
        "components": [
            {"$type": "ReflectionGame.LaserBeam", "$id": 3, "rayLine": {"$ref": 31}, "display": {"$ref": 11},
             "eyePoint": {"$ref": 21}, "sparkFX": {"$ref": 41}, "RAYCAST_LENGTH": 10},
        ],
        "children": [
            {"id": 10, "name": "Display", "transform": {"$id": 11},
             "children": [
                 cube("Base", [0, 0.12, 0], [0.7, 0.24, 0.7], "Emitter"),
                 cube("Body", [0, 0.5, -0.05], [0.42, 0.42, 0.6], "Emitter"),
                 cube("Lens", [0, 0.5, 0.27], [0.26, 0.26, 0.06], "Lens"),
                 {"id": 20, "name": "Eye", "transform": {"$id": 21, "position": [0, BEAM_Y, 0.3]}},
             ]},
            {"id": 30, "name": "Beam",
             "components": [{"$type": "LineRenderer", "$id": 31, "materials": [{"$asset": MAT + "Beam"}],
                             "useWorldSpace": True, "startWidth": 0.12, "endWidth": 0.12,
                             "startColor": [1, 0.15, 0.15, 1], "endColor": [1, 0.3, 0.2, 1],
                             "sortingOrder": 10}]},
            {"id": 40, "name": "Spark",
             "components": [{"$type": "ParticleSystem", "$id": 41, "materials": [{"$asset": MAT + "Spark"}],
                             "playOnAwake": False, "looping": True, "rateOverTime": 40,
                             "startLifetimeMin": 0.2, "startLifetimeMax": 0.4,
                             "startSpeedMin": 1.0, "startSpeedMax": 2.5,
                             "startSizeMin": 0.1, "startSizeMax": 0.22,
                             "startColor": "#ffee66", "startColorMax": "#ff4422",
                             "shape": 2, "shapeRadius": 0.05, "simulationSpace": 1, "randomSeed": 7,
                             "colorOverLifetime": True, "colorStart": [1, 1, 1, 1], "colorEnd": [1, 1, 1, 0]}]},
        ],
    }
    write(os.path.join(d, "Laser.prefab.json"), laser)


def character(name, kind, pos, ids):
    body, comp, disp = ids
    return {"name": name, "layer": CHARACTER, "transform": {"position": pos},
            "components": [
                {"$type": "Rigidbody", "isKinematic": True, "useGravity": False},
                {"$type": "CapsuleCollider", "center": [0, 0.6, 0], "radius": 0.3, "height": 1.2},
                {"$type": "ReflectionGame." + kind, "$id": comp, "display": {"$ref": disp},
                 "emojiHandler": {"$ref": body}, "rainBowPref": {"$asset": RAINBOW}},
            ],
            "children": [
                {"name": "Display", "transform": {"$id": disp, "rotation": [0, 180, 0]}},
                {"id": body, "template": "Prefabs/MiniGame/EmojiHandler", "name": "Emoji",
                 "transform": {"position": [0, 1.65, 0]}},
            ]}


def scene(name, cells, mirrors):
    objs = []
    game = {"$type": "ReflectionGame.Game", "$id": 2, "maxTarget": 0,
            "mainCamera": [{"$ref": 32}], "cameraTransform": {"$ref": 21}, "gameCamera": {"$ref": 22},
            "player": {"$ref": 52}, "enemy": {"$ref": 62}, "charactersParent": {"$ref": 51}}
    objs.append({"id": 1, "name": "Game", "components": [game]})
    objs.append({"name": "CameraRig", "transform": {"$id": 21, "position": [0, 0, 0]},
                 "components": [{"$type": "ReflectionGame.GameCamera", "$id": 22, "player": {"$ref": 52},
                                 "mainCamera": {"$ref": 32}}],
                 "children": [{"name": "MainCamera", "tag": "MainCamera",
                               "transform": {"position": camera_position(), "rotation": [CAM_PITCH, 0, 0]},
                               "components": [sg.camera(cid=32, fov=CAM_FOV, background="#3B2F55", far=100, depth=1),
                                              {"$type": "PhysicsRaycaster",
                                               "eventMask": (1 << GROUND) | (1 << OBSTACLE)}]}]})
    w, h = COLS * CELL, ROWS * CELL
    cz = ORIGIN_Z + (ROWS - 1) / 2 * CELL
    objs.append(cube("Floor", [0, -0.05, cz], [w + 0.4, 0.1, h + 0.4], "Floor", GROUND))
    tiles = [cube("Tile %d %d" % (c, r), [world(c, r)[0], 0.005, world(c, r)[2]], [CELL * 0.92, 0.01, CELL * 0.92],
                  "Tile") for c in range(COLS) for r in range(ROWS) if (c + r) % 2 == 0]
    objs.append({"name": "Tiles", "children": tiles})
    objs.append({"name": "TouchSurface", "layer": GROUND, "transform": {"position": [0, -0.25, cz]},
                 "components": [{"$type": "BoxCollider", "size": [60, 0.5, 60]},
                                {"$type": "EventTrigger", "triggers": [
                                    {"eventID": 2, "callback": [{"$ref": 2, "method": "OnPointerDown"}]},
                                    {"eventID": 3, "callback": [{"$ref": 2, "method": "OnPointerUp"}]},
                                    {"eventID": 5, "callback": [{"$ref": 2, "method": "OnDrag"}]}]}]})
    # A low border stops a beam that leaves the board.
    t, bh = 0.2, 0.8
    border = [("Border left", [-w / 2 - t / 2, bh / 2, cz], [t, bh, h + 2 * t]),
              ("Border right", [w / 2 + t / 2, bh / 2, cz], [t, bh, h + 2 * t]),
              ("Border near", [0, bh / 2 * 0.5, ORIGIN_Z - CELL / 2 - t / 2], [w, bh, t]),
              ("Border far", [0, bh / 2, ORIGIN_Z + (ROWS - 0.5) * CELL + t / 2], [w, bh, t])]
    objs.append({"name": "Border", "children": [cube(n, p, s, "Border", OBSTACLE, True) for n, p, s in border]})
    walls = [cube("Wall %d" % (i + 1), [world(*p)[0], 0.45, world(*p)[2]], [CELL * 0.9, 0.9, CELL * 0.9], "Wall",
                  OBSTACLE, True)
             for i, p in enumerate(sorted(p for p, ch in cells.items() if ch == "#"))]
    objs.append({"name": "Walls", "children": walls})
    objs.append({"name": "Mirrors", "children": [
        {"template": PREFABS + "Mirror", "name": "Mirror %d" % (i + 1),
         "transform": {"position": world(*p), "rotation": [0, YAW[cells[p]], 0]}}
        for i, p in enumerate(mirrors)]})
    (lp, lch), = [(p, ch) for p, ch in cells.items() if ch in DIRS]
    yaw = {">": 90, "^": 0, "<": 270, "v": 180}[lch]
    objs.append({"template": PREFABS + "Laser", "name": "Laser",
                 "transform": {"position": world(*lp), "rotation": [0, yaw, 0]}})
    (gp,), (hp,) = [p for p, ch in cells.items() if ch == "G"], [p for p, ch in cells.items() if ch == "H"]
    objs.append({"name": "Characters", "transform": {"$id": 51}, "children": [
        character("Hero", "Player", world(*hp), (57, 52, 53)),
        character("Girl", "Enemy", world(*gp), (67, 62, 63)),
    ]})
    return {"objects": objs}


# The first level shows the tap on the mirror that must turn first.
TUTORIAL = {"Reflection_1"}
FINGERTIP = (-0.2, 0.55)  # the hand picture's fingertip, from its middle


def tutorial_hand(p):
    """The hand, facing the camera, pressing the mirror in cell p from below."""
    ox, oy = -FINGERTIP[0], -FINGERTIP[1]
    return sg.level_hand("Tutorial", world(*p, y=0.9), [(ox + 0.45, oy - 0.6, 0), (ox, oy, 0)],
                         hold=0.45, wait=0.4, speed=1.4, scale=0.9, rotation=(CAM_PITCH, 0, 0))


def replays(root, name, mirrors, start, solution, hits, girl):
    taps = [i for i, (a, b) in enumerate(zip(start, solution)) if a != b]
    lines = ["# %s: each mirror that must turn is tapped once; the beam then meets %d mirror(s)"
             " on its way to the girl." % (name, hits), "ground", "expect won", "limit 10"]
    frame = 30
    for i in taps:
        x, z = tap_point(mirrors[i])
        lines.append("# Mirror %d" % (i + 1))
        lines.append("@%d tap %.3f %.3f" % (frame, x, z))
        frame += 40
    sg.write_replay(root, name, "solution", lines)
    sg.write_replay(root, name, "nothing",
                    ["# %s: nothing is tapped; the beam never reaches the girl (there is no way to lose)." % name,
                     "ground", "expect timeout", "limit 10"])
    # Every mirror but the last one that must turn, and each of the others
    # twice: one quarter turn short of the solution, whatever else is done.
    wrong = ["# %s: the mirrors that must turn, but one, and the rest turned twice round; a tap on the"
             " girl's tile: no win." % name, "ground", "expect timeout", "limit 12"]
    gx, gz = tap_point(girl)
    wrong.append("@20 tap %.3f %.3f" % (gx, gz))
    frame = 30
    for i in range(len(mirrors)):
        count = 1 if i in taps[:-1] else (0 if i == taps[-1] else 2)
        for _ in range(count):
            x, z = tap_point(mirrors[i])
            wrong.append("@%d tap %.3f %.3f" % (frame, x, z))
            frame += 20
    sg.write_replay(root, name, "wrong", wrong)


write = sg.write


def main():
    root = sg.repo_arg(sys.argv)
    materials(root)
    templates(root)
    for name, rows in LEVELS.items():
        cells = parse(rows)
        mirrors, start, wins = solve(cells)
        assert len(wins) == 1, "%s: %d settings reach the girl" % (name, len(wins))
        (solution, hits), = wins
        assert solution != start, name + ": wins as it starts"
        taps = sum(a != b for a, b in zip(start, solution))
        print("%s: %d mirrors, %d to turn, the beam meets %d" % (name, len(mirrors), taps, hits))
        data = scene(name, cells, mirrors)
        if name in TUTORIAL:
            first = next(i for i, (a, b) in enumerate(zip(start, solution)) if a != b)
            data["objects"].append(tutorial_hand(mirrors[first]))
        sg.write_scene(root, name, data)
        (girl,) = [p for p, ch in cells.items() if ch == "G"]
        replays(root, name, mirrors, start, solution, hits, girl)


if __name__ == "__main__":
    main()
