#!/usr/bin/env python3
"""Writes the outline-drawing levels (resources/Scenes/DrawIn_N.scene.json), their
materials and win animation, and the recorded scripts
(tests/levels/replays/DrawIn_N.*.replay).

Each level is one outline: its corners in order, the first one where the line
starts growing upwards. The player holds a finger down (the line grows 0.1 units
a frame) and lets go to guess the perimeter; 80 to 100 % of it wins. The
solution holds for 90 % of the perimeter, the losing scripts for 60 % and for
110 %. Run from the repository root:  python3 tools/drawingen/gen.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

PREFABS = "Prefabs/DrawIn/"
MAT = PREFABS + "Materials/"
GROW = 0.1          # units a frame while the finger is down
CAM_SIZE = 8.0

# name: corners (x, y), from the start corner round the shape; colours of the line.
LEVELS = {
    # A square: the line grows straight along the first edge.
    "DrawIn_1": dict(corners=[(-2, -3.5), (-2, 0.5), (2, 0.5), (2, -3.5)], color="#ff5a5f", tutorial=True),
    # A triangle: the first swing is a small one.
    "DrawIn_2": dict(corners=[(-2.6, -4), (0, 1.2), (2.6, -4)], color="#ffb400"),
    # A house: five edges, the roof's two short ones.
    "DrawIn_3": dict(corners=[(-2.2, -4.5), (-2.2, -0.8), (0, 1.6), (2.2, -0.8), (2.2, -4.5)], color="#2ec4b6"),
    # An arrow pointing right: seven edges of three lengths.
    "DrawIn_4": dict(corners=[(-3.2, -2.4), (-3.2, -0.6), (0.4, -0.6), (0.4, 1.2), (3.4, -1.5), (0.4, -4.2),
                              (0.4, -2.4)], color="#7b61ff"),
    # A star: ten short edges, the line swings at every point.
    "DrawIn_5": dict(corners=None, color="#ff4f9a"),
}


def star(cx, cy, outer, inner, points=5):
    out = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(-90 - 180 / points + i * 180 / points)  # start at a lower inner corner
        out.append((round(cx + r * math.cos(a), 3), round(cy + r * math.sin(a), 3)))
    return out


LEVELS["DrawIn_5"]["corners"] = star(0, -1.2, 3.3, 1.35)


def perimeter(corners):
    pts = corners + [corners[0]]
    return sum(math.dist(a, b) for a, b in zip(pts, pts[1:]))


write = sg.write


def assets(root):
    r = os.path.join(root, "resources")
    write(os.path.join(r, MAT + "Line.mat.json"), sg.material("Unlit/Transparent", [1, 1, 1, 1]))
    write(os.path.join(r, MAT + "Dashed.mat.json"),
          sg.material("Unlit/Transparent", [1, 1, 1, 0.9],
                      textures={"_MainTex": {"texture": "Textures/Generated/MiniGame/DrawIn/dash", "scale": [1.5, 1]}},
                      floats={"_Percentage": 1.2}))
    write(os.path.join(r, PREFABS + "Reveal.anim.json"),
          {"name": "Reveal", "wrapMode": "Clamp", "length": 1.2,
           "tracks": [{"path": "Heart", "property": "scale",
                       "keys": [{"time": 0, "value": [0, 0, 0], "interpolation": "EaseOutQuad"},
                                {"time": 0.3, "value": [2.6, 2.6, 2.6]},
                                {"time": 0.45, "value": [2.2, 2.2, 2.2]},
                                {"time": 1.2, "value": [2.2, 2.2, 2.2]}]}]})
    write(os.path.join(r, PREFABS + "Reveal.controller.json"),
          {"parameters": [{"name": "show", "type": "Trigger"}],
           "layers": [{"name": "Base Layer", "defaultState": "Idle",
                       "states": [{"name": "Idle"}, {"name": "show", "clip": PREFABS + "Reveal"}],
                       "transitions": [{"from": "Idle", "to": "show",
                                        "conditions": [{"parameter": "show", "mode": "If"}]}]}]})


def scene(d):
    corners = d["corners"]
    cx = sum(x for x, _ in corners) / len(corners)
    cy = sum(y for _, y in corners) / len(corners)
    objs = [{"id": 1, "name": "Game",
             "components": [{"$type": "DrawInGame.Game", "$id": 2, "lineRenderer": {"$ref": 11},
                             "previewLineRenderer": {"$ref": 21}, "animator": {"$ref": 41},
                             "itemPoints": {"$ref": 32}, "lineGenerateSpeed": GROW, "WinPercentage": 0.8}],
             "children": [
                 {"name": "Line", "transform": {"position": [0, 0, -0.1]},
                  "components": [{"$type": "LineRenderer", "$id": 11, "materials": [{"$asset": MAT + "Line"}],
                                  "useWorldSpace": True, "startWidth": 0.22, "endWidth": 0.22,
                                  "startColor": d["color"], "endColor": d["color"], "sortingOrder": 20}]},
                 {"name": "Preview",
                  "components": [{"$type": "LineRenderer", "$id": 21, "materials": [{"$asset": MAT + "Dashed"}],
                                  "useWorldSpace": True, "loop": False, "startWidth": 0.4, "endWidth": 0.4,
                                  "textureMode": 1, "sortingOrder": 10}]},
             ]},
            {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
             "components": [sg.camera(ortho=CAM_SIZE, background="#263859", far=100, depth=1)]},
            {"name": "Outline", "components": [{"$type": "DrawInGame.ItemPoints", "$id": 32, "pointRoot": {"$ref": 34}}],
             "children": [{"name": "Corners", "transform": {"$id": 34},
                           "children": [{"name": "Corner %d" % (i + 1), "transform": {"position": [x, y, 0]}}
                                        for i, (x, y) in enumerate(corners)]}]},
            {"name": "Start", "transform": {"position": [corners[0][0], corners[0][1], -0.2], "scale": [0.45, 0.45, 1]},
             "components": [{"$type": "SpriteRenderer", "sprite": {"$asset": "Textures/Generated/Shapes/circle"},
                             "color": d["color"], "sortingOrder": 30}]},
            {"name": "Reveal", "transform": {"position": [cx, cy, -0.3]},
             "components": [{"$type": "Animator", "$id": 41, "controller": {"$asset": PREFABS + "Reveal"}}],
             "children": [{"name": "Heart", "transform": {"scale": [0, 0, 0]},
                           "components": [{"$type": "SpriteRenderer",
                                           "sprite": {"$asset": "Textures/Generated/Icons/heart"},
                                           "sortingOrder": 40}]}]}]
    if d.get("tutorial"):
        # The first outline shows the gesture: the finger stays down, then lets go.
        objs.append(sg.level_hand("Tutorial", (0, corners[0][1] - 1.6, -0.5), [(0, 0, 0)], hold=1.4, wait=0.6))
    return {"objects": objs}


def hold_frames(length):
    # The line grows once in every frame the finger is down after the press,
    # the frame of the release included.
    return max(1, round(length / GROW) - 1)


def replays(root, name, d):
    p = perimeter(d["corners"])
    cx, cy = 0.0, -1.0
    for kind, share, expect in (("solution", 0.9, "won"), ("short", 0.6, "lost"), ("long", 1.1, "lost")):
        frames = hold_frames(p * share)
        sg.write_replay(root, name, kind,
                        ["# %s: the finger stays down for %d frames, a line of %.0f %% of the %.2f-unit outline."
                         % (name, frames + 1, share * 100, p), "expect " + expect, "limit %d" % (frames // 60 + 8),
                         "@90 drag %.2f %.2f 0 0 %d" % (cx, cy, frames)])
    sg.write_replay(root, name, "nothing",
                    ["# %s: nobody touches the screen; the line never starts." % name, "expect timeout", "limit 8"])


def main():
    root = sg.repo_arg(sys.argv)
    assets(root)
    for name, d in LEVELS.items():
        print("%s: %d corners, perimeter %.2f" % (name, len(d["corners"]), perimeter(d["corners"])))
        sg.write_scene(root, name, scene(d))
        replays(root, name, d)


if __name__ == "__main__":
    main()
