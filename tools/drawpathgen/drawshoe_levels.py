#!/usr/bin/env python3
"""Writes the shoe-cutting templates, path meshes, level scenes and their
recorded solutions.

The board is the world's x-z plane seen from straight above (screen up is +z),
the shoe's toe pointing up the screen. Each level lists its paths in cutting
order (outlines, straps, arcs, eyelets), its walkers (a start and an end point,
walked back and forth) and its speeds. Paths become polylines with up and
forward vectors and cumulative distances (drawpath.py), a ribbon mesh for the
cut line, and, for the first path, the cut-out piece that lifts off at the end.

usage: drawshoe_levels.py REPO_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawpath as dp  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

ROOT = "Prefabs/DrawShoe"
PATH_Y = 0.012
STEP = 0.05
LINE_WIDTH = 0.09
FPS = 60


def mat(shader, color=None, queue=None, extra=None):
    """A material of one colour; `extra` adds further colours beside it."""
    m = sg.material(shader, color, queue)
    if extra:
        m.setdefault("colors", {}).update(extra)
    return m


def mesh(primitive, material, pos=(0, 0, 0), scale=(1, 1, 1), name="Mesh", rot=None, root=ROOT):
    return sg.mesh(root, primitive, material, pos, scale, name, rot)


def templates():
    out = {}
    m = {
        "Table": mat("Unlit/Color", [0.55, 0.38, 0.26, 1], 1000),
        "TableEdge": mat("Unlit/Color", [0.45, 0.3, 0.2, 1], 1000),
        "Mat": mat("Unlit/Color", [0.2, 0.45, 0.38, 1], 1001),
        "Sheet": mat("Unlit/Color", [0.78, 0.56, 0.36, 1], 1002),
        "Hole": mat("Unlit/Color", [0.12, 0.2, 0.17, 1], 1003),
        "Piece": mat("Unlit/Color", [0.9, 0.72, 0.5, 1], 1004),
        "PencilBody": mat("Lit/Toon", [1.0, 0.78, 0.15, 1]),
        "PencilTip": mat("Lit/Toon", [0.25, 0.25, 0.28, 1]),
        "PencilCap": mat("Lit/Toon", [0.95, 0.45, 0.5, 1]),
        "Blade": mat("Lit/Toon", [0.85, 0.88, 0.92, 1]),
        "BugShell": mat("Lit/Toon", [0.9, 0.15, 0.12, 1]),
        "BugHead": mat("Lit/Toon", [0.12, 0.1, 0.1, 1]),
        "BugSpot": mat("Lit/Toon", [0.1, 0.08, 0.08, 1]),
    }
    for name, data in m.items():
        out[f"Materials/{name}.mat"] = data
    out["Materials/CutLine.mat"] = {"shader": "Custom/CutLine", "colors": {"_Color": [0.15, 0.1, 0.08, 0.85],
                                                                         "_CutoffColor": [1, 1, 1, 1]}}

    # ---- the pencil: the tip sits on the path, the body leans back along the way
    out["Pencil.controller"] = {
        "parameters": [{"name": "Vibrate", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Vibrate", "clip": f"{ROOT}/Clips/Vibrate"}],
                    "transitions": [
                        {"from": "Any State", "to": "Vibrate", "conditions": [{"parameter": "Vibrate", "mode": "If"}]},
                        {"from": "Vibrate", "to": "Idle", "hasExitTime": True, "exitTime": 1.0}]}]}
    out["Clips/Vibrate.anim"] = {"name": "Vibrate", "length": 0.3, "tracks": [
        {"path": "Lean", "property": "rotation.z", "keys": [
            {"time": 0, "value": 0}, {"time": 0.05, "value": 12}, {"time": 0.1, "value": -12},
            {"time": 0.15, "value": 9}, {"time": 0.2, "value": -6}, {"time": 0.3, "value": 0}]}]}
    out["Pencil.prefab"] = {
        "id": 1, "name": "Pencil", "transform": {"$id": 2},
        "components": [{"$type": "DrawShoe.Pencil", "$id": 3, "display": {"$ref": 10}, "animator": {"$ref": 12},
                        "upMaxDistance": 0.45, "upSpeed": 3.0, "downSpeed": 3.0}],
        "children": [
            {"id": 10, "name": "Display", "active": False, "transform": {"$id": 11},
             "components": [{"$type": "Animator", "$id": 12, "controller": {"$asset": f"{ROOT}/Pencil"}}],
             "children": [
                 {"name": "Lean", "transform": {"rotation": [-35, 0, 0]}, "children": [
                     mesh("Sphere", "Blade", (0, 0.05, 0), (0.12, 0.12, 0.12), "Tip"),
                     mesh("Cylinder", "PencilTip", (0, 0.2, 0), (0.16, 0.12, 0.16), "Collar"),
                     mesh("Cylinder", "PencilBody", (0, 0.85, 0), (0.26, 0.55, 0.26), "Body"),
                     mesh("Cylinder", "PencilCap", (0, 1.48, 0), (0.27, 0.09, 0.27), "Cap")]}]}]}

    # ---- the walker: a ladybird on a back-and-forth path
    out["Bug.controller"] = {
        "parameters": [{"name": "IsWalking", "type": "Bool", "default": False}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Walk", "clip": f"{ROOT}/Clips/BugWalk"}],
                    "transitions": [
                        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "IsWalking", "mode": "If"}]},
                        {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "IsWalking", "mode": "IfNot"}]}]}]}
    out["Clips/BugWalk.anim"] = {"name": "BugWalk", "wrapMode": "Loop", "length": 0.3, "tracks": [
        {"path": "Body", "property": "rotation.z", "keys": [
            {"time": 0, "value": -6}, {"time": 0.15, "value": 6}, {"time": 0.3, "value": -6}]}]}
    out["Bug.prefab"] = {
        "id": 1, "name": "Bug", "layer": "Obstacle", "transform": {"$id": 2},
        "components": [{"$type": "DrawShoe.Obstacle", "$id": 3, "display": {"$ref": 11}, "movingObject": {"$ref": 22},
                        "animator": {"$ref": 12}}],
        "children": [
            {"id": 10, "name": "Display", "transform": {"$id": 11},
             "components": [{"$type": "Animator", "$id": 12, "controller": {"$asset": f"{ROOT}/Bug"}}],
             "children": [{"name": "Body", "transform": {}, "children": [
                 mesh("Sphere", "BugShell", (0, 0.1, 0), (0.5, 0.22, 0.6), "Shell"),
                 mesh("Sphere", "BugHead", (0, 0.1, 0.3), (0.26, 0.18, 0.22), "Head"),
                 mesh("Sphere", "BugSpot", (0.12, 0.2, 0.05), (0.1, 0.06, 0.1), "Spot 1"),
                 mesh("Sphere", "BugSpot", (-0.12, 0.2, 0.05), (0.1, 0.06, 0.1), "Spot 2"),
                 mesh("Sphere", "BugSpot", (0.0, 0.21, -0.15), (0.1, 0.06, 0.1), "Spot 3")]}]},
            {"id": 20, "name": "Path", "transform": {"$id": 21},
             "components": [{"$type": "MovingObject", "$id": 22, "baseSpeed": 0.5, "isLoop": False,
                             "isWaitAtTheEnd": True, "waitTime": 0.5}],
             "children": [{"name": "Point1", "transform": {"position": [1, 0, 0]}}]}]}

    # ---- the cut piece lifting off, and the camera shots
    out["Clips/PieceLift.anim"] = {"name": "PieceLift", "length": 1.6, "tracks": [
        {"property": "position", "keys": [{"time": 0, "value": [0, 0, 0]},
                                          {"time": 1.2, "value": [0, 1.4, 0.3], "interpolation": "EaseOutQuad"},
                                          {"time": 1.6, "value": [0, 1.4, 0.3]}]},
        {"property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]},
                                          {"time": 1.2, "value": [-12, 0, 6], "interpolation": "EaseOutQuad"},
                                          {"time": 1.6, "value": [-12, 0, 6]}]}]}
    return out


# ---- levels ---------------------------------------------------------------

def sole_path(**kw):
    return dp.smooth_resample(dp.sole(**kw), STEP, True)


def shape(coarse, **kw):
    """A smooth closed path through a coarse outline of drawpath.py."""
    return dp.smooth_resample(dp.outline(coarse, **kw), STEP, True)


def strap(z, half, bulge):
    pts = [(-half, z), (-half * 0.5, z + bulge * 0.8), (0, z + bulge), (half * 0.5, z + bulge * 0.8), (half, z)]
    return dp.smooth_resample(pts, STEP, False)


LEVELS = {
    # Level 1: the sole, one outline, the tutorial hand shows the hold.
    1: {"paths": [("Sole", "curve", sole_path(), True, [1.0, 0.42, 0.35, 1])],
        "drawSpeed": 2.6, "tutorial": True, "tilling": 1.0},
    # Level 2: a pointed pump, its heel tip cut after it; a slow ladybird crosses the waist.
    2: {"paths": [("Sole", "curve", shape(dp.POINTED_PUMP, scale=0.9, cz=-0.25), True, [0.3, 0.75, 1.0, 1]),
                  ("Heel Tip", "circle", dp.arc(0, -2.45 * 0.9 - 0.25, 0.3, 90, 90 + 360, step=STEP), True,
                   [1.0, 0.85, 0.2, 1])],
        "bugs": [((-1.9, -0.9), (1.9, -0.9), 0.35)],
        "drawSpeed": 2.5},
    # Level 3: an ankle boot seen from the side, then its buckle strap and its sole seam;
    # two ladybirds, one over the shaft and one over the foot.
    3: {"paths": [("Boot", "curve", shape(dp.ANKLE_BOOT, cz=-0.2), True, [0.55, 0.9, 0.4, 1]),
                  ("Buckle Strap", "curve", dp.smooth_resample([(-1.2, 0.7), (-0.6, 0.85), (0.1, 0.8)], STEP, False),
                   False, [1.0, 0.55, 0.2, 1]),
                  ("Sole Seam", "curve", dp.smooth_resample([(-0.45, -2.35), (0.5, -2.4), (1.4, -2.45)], STEP,
                                                            False), False, [0.95, 0.95, 0.95, 1])],
        "bugs": [((-2.0, 1.7), (2.0, 1.7), 0.45), ((1.9, -1.5), (-1.9, -1.5), 0.4)],
        "drawSpeed": 2.4},
    # Level 4: a sneaker sole with its insole; two ladybirds.
    4: {"paths": [("Sole", "curve", sole_path(toe=1.35, heel=1.0), True, [0.95, 0.35, 0.6, 1]),
                  ("Insole", "curve", sole_path(toe=1.35, heel=1.0, scale=0.72), True, [0.35, 0.85, 0.95, 1])],
        "bugs": [((-2.1, 1.4), (2.1, 1.4), 0.5), ((1.9, -1.6), (-1.9, -1.6), 0.4)],
        "drawSpeed": 2.4},
    # Level 5: a boot sole, its insole with three eyelets, three ladybirds.
    5: {"paths": [("Sole", "curve", sole_path(toe=1.3, heel=1.05, waist=0.8), True, [1.0, 0.6, 0.15, 1]),
                  ("Insole", "compound", sole_path(toe=1.3, heel=1.05, waist=0.8, scale=0.7), True,
                   [0.6, 0.45, 1.0, 1]),
                  ("Eyelet 1", "circle", dp.arc(0, 1.5, 0.22, 90, 90 + 360, step=STEP), True, [1, 1, 1, 1]),
                  ("Eyelet 2", "circle", dp.arc(0, 0.8, 0.22, 90, 90 + 360, step=STEP), True, [1, 1, 1, 1]),
                  ("Eyelet 3", "circle", dp.arc(0, 0.1, 0.22, 90, 90 + 360, step=STEP), True, [1, 1, 1, 1])],
        "bugs": [((-2.1, 2.0), (2.1, 2.0), 0.55), ((2.1, -0.6), (-2.1, -0.6), 0.5), ((-2.1, -2.3), (2.1, -2.3), 0.45)],
        "drawSpeed": 2.5},
}


def level_scene(n, spec):
    objects = []
    ids = iter(range(1000, 100000))
    shape_refs, line_meshes = [], {}
    board_children = []
    first_points = spec["paths"][0][2]
    compound_children = []
    for k, (name, kind, points, loop, colour) in enumerate(spec["paths"]):
        poly = dp.polyline(points, loop, PATH_Y)
        mesh_path = f"{ROOT}/Meshes/DrawShoe_{n}_{k + 1}"
        line_meshes[mesh_path] = dp.ribbon_mesh(poly, LINE_WIDTH)
        sid, cid, lid, fid = next(ids), next(ids), next(ids), next(ids)
        comp = {"$type": {"curve": "DrawShoe.DrawCurve", "circle": "DrawShoe.DrawCircle",
                          "compound": "DrawShoe.DrawCompoundShape"}[kind], "$id": cid,
                "drawMeshFilter": {"$ref": fid}, "color": colour,
                # one dash and gap every 0.2 units of the way
                "tillingX": round(poly["totalDistance"] * 5, 3)}
        comp.update(poly)
        if kind in ("curve",):
            comp["splitDistance"] = STEP
        if kind == "circle":
            comp["splitDistance"] = STEP
        shape_refs.append({"$ref": cid})
        if name.startswith("Eyelet"):
            compound_children.append({"$ref": cid})
        board_children.append({"id": sid, "name": name, "transform": {}, "components": [comp], "children": [
            {"id": lid, "name": "Line", "transform": {}, "components": [
                {"$type": "MeshFilter", "$id": fid, "mesh": {"$asset": mesh_path}},
                {"$type": "MeshRenderer", "materials": [{"$asset": f"{ROOT}/Materials/CutLine"}]}]}]})
    for child in board_children:
        comp = child["components"][0]
        if comp["$type"] == "DrawShoe.DrawCompoundShape":
            comp["children"] = compound_children

    piece_mesh = f"{ROOT}/Meshes/DrawShoe_{n}_Piece"
    hole_mesh = f"{ROOT}/Meshes/DrawShoe_{n}_Hole"
    line_meshes[piece_mesh] = dp.fill_mesh(first_points, 0.006)
    line_meshes[hole_mesh] = dp.fill_mesh(first_points, 0.003)

    bugs = []
    for i, (a, b, speed) in enumerate(spec.get("bugs", [])):
        bid = next(ids)
        bugs.append({"$ref": bid})
        objects.append({"template": f"{ROOT}/Bug", "name": f"Bug {i + 1}", "transform": {"position": [a[0], 0, a[1]]},
                        "overrides": [{"path": "", "$type": "DrawShoe.Obstacle", "id": bid},
                                      {"path": "Path", "$type": "MovingObject", "fields": {"baseSpeed": speed}},
                                      {"path": "Path/Point1", "$type": "Transform",
                                       "fields": {"position": [b[0] - a[0], 0, b[1] - a[1]]}}]})

    start = first_points[0]
    tutorial = None
    if spec.get("tutorial"):
        # The hand comes up from below the pencil's start and holds there.
        tutorial = {"template": "Prefabs/MiniGame/HandTutorialPath", "name": "Tutorial",
                    "transform": {"position": [start[0] + 0.35, 0.6, start[1] - 0.55], "rotation": [90, 0, 0]},
                    "overrides": [{"path": "", "$type": "HandTutorialPath", "id": 310,
                                   "fields": {"holdTime": 1.2, "waitTime": 0.4, "baseSpeed": 1.0}},
                                  {"path": "Hand", "$type": "Transform", "fields": {"scale": [1.4, 1.4, 1.4]}},
                                  {"path": "Points/Point0", "$type": "Transform", "fields": {"position": [0, -0.8, 0]}},
                                  {"path": "Points/Point1", "$type": "Transform", "fields": {"position": [0, -0.05, 0]}},
                                  {"path": "Points/Point2", "$type": "Transform", "fields": {"position": [0, 0, 0]}}]}

    game_fields = {"$type": "DrawShoe.Game", "$id": 2, "shapes": shape_refs, "pencil": {"$ref": 402},
                   "badBoys": bugs, "drawSpeed": spec["drawSpeed"], "moveSpeed": 4.0,
                   "gameCamera": {"$ref": 103}, "introSequence": {"$ref": 202}, "outroSequence": {"$ref": 212}}
    if tutorial:
        game_fields["tutorialPath"] = {"$ref": 310}
    game = {"id": 1, "name": "Game", "components": [game_fields]}

    above = [0, 8.6, 0.75]
    cameras = [
        {"id": 100, "name": "Main Camera", "tag": "MainCamera", "transform": {"position": above, "rotation": [90, 0, 0]},
         "components": [sg.camera(fov=60, background="#3A2A20", far=60),
                        {"$type": "CameraBrain", "defaultBlend": 1.0},
                        {"$type": "PhysicsRaycaster"},
                        {"$type": "DrawShoe.GameCamera", "$id": 103, "mainCamera": {"$ref": 104}}]},
        {"name": "Game Shot", "transform": {"position": above, "rotation": [90, 0, 0]},
         "components": [{"$type": "VirtualCamera", "$id": 112, "priority": 10, "fieldOfView": 60}]},
        {"name": "Intro Shot", "transform": {"position": [0, 12.5, -5.0], "rotation": [62, 0, 0]},
         "components": [{"$type": "VirtualCamera", "$id": 122, "priority": 20, "fieldOfView": 60}]},
        {"name": "Outro Shot", "transform": {"position": [0, 9.6, -4.2], "rotation": [64, 0, 0]},
         "components": [{"$type": "VirtualCamera", "$id": 132, "priority": 0, "fieldOfView": 60}]},
    ]
    # The camera component's id for the game camera item.
    cameras[0]["components"][0]["$id"] = 104

    sequences = [
        {"name": "Intro", "transform": {}, "components": [
            {"$type": "Timeline", "$id": 202, "duration": 1.3, "playOnAwake": True,
             "shots": [{"time": 0.15, "camera": {"$ref": 122}, "priority": 0}]}]},
        {"name": "Outro", "transform": {}, "components": [
            {"$type": "Timeline", "$id": 212, "duration": 2.0,
             "shots": [{"time": 0.0, "camera": {"$ref": 132}, "priority": 30}],
             "clips": [{"time": 0.2, "animation": {"$ref": 502}}],
             "activations": [{"time": 0.2, "target": {"$ref": 450}, "active": False}]}]},
    ]

    board = {"name": "Board", "transform": {}, "children": [
        mesh("Quad", "Table", (0, -0.02, 0), (40, 40, 1), "Table", rot=[90, 0, 0]),
        mesh("Quad", "Mat", (0, -0.01, 0.0), (4.6, 7.4, 1), "Cutting Mat", rot=[90, 0, 0]),
        mesh("Quad", "Sheet", (0, 0, 0.0), (3.6, 6.8, 1), "Leather", rot=[90, 0, 0]),
        {"name": "Hole", "transform": {}, "components": [
            {"$type": "MeshFilter", "mesh": {"$asset": hole_mesh}},
            {"$type": "MeshRenderer", "materials": [{"$asset": f"{ROOT}/Materials/Hole"}]}]},
        {"id": 500, "name": "Cut Piece", "transform": {}, "components": [
            {"$type": "Animation", "$id": 502, "clip": {"$asset": f"{ROOT}/Clips/PieceLift"},
             "playAutomatically": False}],
         "children": [{"name": "Leather", "transform": {}, "components": [
             {"$type": "MeshFilter", "mesh": {"$asset": piece_mesh}},
             {"$type": "MeshRenderer", "materials": [{"$asset": f"{ROOT}/Materials/Piece"}]}]}]},
        {"id": 450, "name": "Paths", "transform": {}, "children": board_children},
        {"template": f"{ROOT}/Pencil", "name": "Pencil", "transform": {},
         "overrides": [{"path": "", "$type": "DrawShoe.Pencil", "id": 402}]},
        {"name": "Touch Zone", "layer": "Collider", "transform": {"position": [0, 0, 0]},
         "components": [{"$type": "BoxCollider", "size": [40, 0.02, 40]},
                        {"$type": "EventTrigger", "triggers": [
                            {"eventID": 2, "callback": [{"$ref": 2, "method": "OnPointerDown"}]},
                            {"eventID": 3, "callback": [{"$ref": 2, "method": "OnPointerUp"}]}]}]}]}
    objs = [game] + cameras + sequences + [board] + objects
    if tutorial:
        objs.append(tutorial)
    return {"objects": objs}, line_meshes


def solution(n, spec):
    """Hold the finger down until the last path is cut: one long hold, split
    into holds of at most 590 frames with a frame's release between them."""
    total = sum(dp.polyline(p[2], p[3], PATH_Y)["totalDistance"] for p in spec["paths"])
    seconds = total / spec["drawSpeed"] + 1.5 * len(spec["paths"]) + 0.8 * len(spec.get("bugs", [])) * 3 + 4
    frames = int(seconds * FPS)
    head = f"# DrawShoe_{n}: hold the finger down until every path is cut ({total:.1f} units)"
    # The first level's run, the one read first, says where the finger is held.
    head = [head + ", on the", "# middle of the table, clear of the banner at the foot of the screen."] if n == 1 \
        else [head + "."]
    lines = head + ["ground", "expect won", f"limit {int(seconds + 20)}"]
    at = 90  # after the intro
    while frames > 0:
        chunk = min(590, frames)
        lines.append(f"@{at} drag 0 0 0 0 {chunk}")  # clear of the banner at the foot of the screen
        at += chunk + 2
        frames -= chunk
    return "\n".join(lines) + "\n"


def nothing(n):
    return (f"# DrawShoe_{n}: the finger never comes down; nothing is cut and the level never ends.\n"
            "ground\nexpect timeout\nlimit 25\n")


def write_level(repo, name, scene, meshes, replays):
    """Writes a drawing level: its scene, its path meshes (compact: they are
    long lists of numbers) and its recorded runs."""
    sg.write_scene(repo, name, scene)
    sg.write_templates(repo, "", meshes, ".mesh.json", compact=True)
    sg.write_replays(repo, name, replays)


def main():
    repo = sg.repo_arg(sys.argv)
    sg.write_templates(repo, ROOT, templates())
    for n, spec in LEVELS.items():
        scene, meshes = level_scene(n, spec)
        write_level(repo, f"DrawShoe_{n}", scene, meshes, {"solution": solution(n, spec), "nothing": nothing(n)})


if __name__ == "__main__":
    main()
