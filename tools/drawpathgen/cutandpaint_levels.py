#!/usr/bin/env python3
"""Writes the cut-and-paint templates, level scenes, the list of paint masks
(tools/paintgen/cutandpaint.json, drawn into the build's resources by
lumafox-paintgen) and the recorded solutions.

A level is a shoe-cutting board (drawshoe_levels.py: the same board, pencil and
ladybirds, here with a laser pencil) whose cut piece then stays on the table to
be sprayed. The paint canvas lies over the piece: a square of CANVAS world
units around the origin, its local x-y plane on the board (local y = world z).
Each paint layer has a region and a cover (the tape over the rest of the
piece), both given as paintgen shapes in the canvas's 0..1 units.

usage: cutandpaint_levels.py REPO_DIR
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawpath as dp  # noqa: E402
import drawshoe_levels as shoe  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

ROOT = "Prefabs/CutAndPaint"
MASKS = "Textures/Generated/CutAndPaint"
CANVAS = 7.0
TEX = 256
BRUSH_LAYER = 18
GROUND_LAYER = 6
ALL_BUT_BRUSH = 0xFFFFFFFF & ~(1 << BRUSH_LAYER)
FPS = 60


def rename(data):
    """The shoe game's templates in this kind's names."""
    text = json.dumps(data).replace("DrawShoe.", "CutAndPaint.").replace(shoe.ROOT, ROOT)
    return json.loads(text)


def uv(p):
    return [round(p[0] / CANVAS + 0.5, 5), round(p[1] / CANVAS + 0.5, 5)]


def poly(points):
    return {"polygon": [uv(p) for p in points]}


def below(z):  # the half of the canvas below world z
    return {"rect": [0, 0, 1, round(z / CANVAS + 0.5, 5)]}


def above(z):
    return {"rect": [0, round(z / CANVAS + 0.5, 5), 1, 1]}


def flip(op):
    o = dict(op)
    o["op"] = "add" if op.get("op", "add") == "sub" else "sub"
    return o


def templates():
    out = {}
    for name, data in shoe.templates().items():
        if name.startswith("Materials/") or name.startswith("Clips/") or name.endswith("controller") or name == "Bug.prefab":
            out[name] = rename(data)
    pencil = rename(shoe.templates()["Pencil.prefab"])
    comp = pencil["components"][0]
    comp["lazerFX"] = {"$ref": 30}
    # The laser: a thin red beam under the tip and a glow where it cuts.
    pencil["children"][0]["children"].append(
        {"id": 30, "name": "Laser", "active": False, "transform": {}, "children": [
            shoe.mesh("Cylinder", "Laser", (0, 0.02, 0), (0.05, 0.04, 0.05), "Beam", root=ROOT),
            shoe.mesh("Sphere", "LaserGlow", (0, 0.0, 0), (0.16, 0.03, 0.16), "Glow", root=ROOT)]})
    out["Pencil.prefab"] = pencil
    out["Materials/Laser.mat"] = shoe.mat("Unlit/Color", [1.0, 0.15, 0.2, 1])
    out["Materials/LaserGlow.mat"] = shoe.mat("Unlit/Color", [1.0, 0.75, 0.3, 1])
    out["Materials/Brush.mat"] = {"shader": "Custom/Brush", "colors": {"_Color": [1, 1, 1, 1]},
                                  "textures": {"_MainTex": f"{MASKS}/Brush40"}}
    out["Materials/DrawingLayer.mat"] = {"shader": "Custom/PaintMask", "colors": {"_PaintColor": [1, 1, 1, 1]},
                                         "floats": {"_Alpha": 1}}
    out["Materials/ResultLayer.mat"] = {"shader": "Custom/PaintMask", "colors": {"_PaintColor": [1, 1, 1, 1]},
                                        "floats": {"_Alpha": 0}}
    out["Materials/Can.mat"] = shoe.mat("Lit/Toon", [1, 1, 1, 1])
    out["Materials/CanTop.mat"] = shoe.mat("Lit/Toon", [0.85, 0.85, 0.88, 1])
    out["Materials/Spray.mat"] = sg.spark_material()
    out["Canvas.rendertexture"] = {"width": TEX, "height": TEX, "depth": 0, "filterMode": "Bilinear"}

    # The tape: a result-layer template whose animator lets the cover fly in and off.
    out["Tape.controller"] = {
        "parameters": [{"name": "FlyIn", "type": "Trigger"}, {"name": "FlyOut", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "FlyIn", "clip": f"{ROOT}/Clips/TapeIn"},
                               {"name": "FlyOut", "clip": f"{ROOT}/Clips/TapeOut"}],
                    "transitions": [
                        {"from": "Idle", "to": "FlyIn", "conditions": [{"parameter": "FlyIn", "mode": "If"}]},
                        {"from": "FlyIn", "to": "FlyOut", "conditions": [{"parameter": "FlyOut", "mode": "If"}]}]}]}
    out["Clips/TapeIn.anim"] = {"name": "TapeIn", "length": 0.6, "tracks": [
        {"path": "Quad", "property": "position", "keys": [
            {"time": 0, "value": [0.9, 0.2, -0.2]}, {"time": 0.6, "value": [0, 0, 0], "interpolation": "EaseOutQuad"}]},
        {"path": "Quad", "property": "rotation.z", "keys": [
            {"time": 0, "value": 25}, {"time": 0.6, "value": 0, "interpolation": "EaseOutQuad"}]}]}
    out["Clips/TapeOut.anim"] = {"name": "TapeOut", "length": 0.6, "tracks": [
        {"path": "Quad", "property": "position", "keys": [
            {"time": 0, "value": [0, 0, 0]}, {"time": 0.6, "value": [-1.2, 0.3, -0.3], "interpolation": "EaseInQuad"}]},
        {"path": "Quad", "property": "rotation.z", "keys": [
            {"time": 0, "value": 0}, {"time": 0.6, "value": -30, "interpolation": "EaseInQuad"}]}]}
    out["PaintLayer.prefab"] = {
        "id": 1, "name": "PaintLayer", "transform": {"$id": 2},
        "components": [{"$type": "Animator", "controller": {"$asset": f"{ROOT}/Tape"}}],
        "children": [{"name": "Quad", "transform": {}, "components": [
            {"$type": "MeshFilter", "primitive": "Quad"},
            {"$type": "MeshRenderer", "materials": [{"$asset": f"{ROOT}/Materials/ResultLayer"}]}]}]}

    # The spray can: it hangs over the point it sprays, its mist falling below it.
    out["Sprayer.prefab"] = {
        "id": 1, "name": "Sprayer", "transform": {"$id": 2},
        "components": [{"$type": "CutAndPaint.Sprayer", "$id": 3, "sprayerMesh": {"$ref": 13}, "sprayFX": {"$ref": 31}}],
        "children": [
            {"name": "Can", "transform": {"position": [0.35, 1.3, -0.35], "rotation": [-20, 0, -20]}, "children": [
                {"name": "Body", "transform": {"position": [0, 0.45, 0], "scale": [0.42, 0.45, 0.42]},
                 "components": [{"$type": "MeshFilter", "primitive": "Cylinder"},
                                {"$type": "MeshRenderer", "$id": 13, "materials": [{"$asset": f"{ROOT}/Materials/Can"}]}]},
                shoe.mesh("Sphere", "CanTop", (0, 0.95, 0), (0.36, 0.2, 0.36), "Top", root=ROOT),
                shoe.mesh("Cylinder", "CanTop", (0, 1.1, 0), (0.1, 0.08, 0.1), "Nozzle", root=ROOT)]},
            {"id": 30, "name": "Spray", "active": False, "transform": {"position": [0, 0.9, 0], "rotation": [90, 0, 0]},
             "components": [{"$type": "ParticleSystem", "$id": 31, "materials": [{"$asset": f"{ROOT}/Materials/Spray"}],
                             "duration": 1.0, "looping": True, "playOnAwake": True,
                             "startLifetimeMin": 0.2, "startLifetimeMax": 0.35, "startSpeedMin": 2.0,
                             "startSpeedMax": 3.5, "startSizeMin": 0.25, "startSizeMax": 0.45,
                             "startColor": [1, 1, 1, 0.8]}]}]}
    return out


# ---- levels: the cut paths (as in the shoe game) and the paint layers

def layers_for(piece, regions):
    """Regions as paintgen ops; each cover is the rest of the piece."""
    out = []
    for name, colour, ops in regions:
        cover = [dict(poly(piece), op="add")] + [flip(o) for o in ops] + [dict(poly(piece), op="and")]
        out.append((name, colour, ops, cover))
    return out


SNEAKER = shoe.sole_path(toe=1.35, heel=1.0)
SNEAKER_IN = shoe.sole_path(toe=1.35, heel=1.0, scale=0.7)
BOOT = shoe.sole_path(toe=1.3, heel=1.05, waist=0.8)
BOOT_IN = shoe.sole_path(toe=1.3, heel=1.05, waist=0.8, scale=0.7)

SPRAYER_REST = (1.0, 0, 3.55)
PAINT_SWEEP = [(-0.9, 1.6, 0), (0.9, 1.2, 0), (-0.9, 0.2, 0), (0.9, -0.6, 0), (-0.9, -1.6, 0)]
# The pieces stand a little low and small on the board: the start-of-level
# bubble covers the top of the screen, the banner its foot.
RAIN_BOOT = shoe.shape(dp.RAIN_BOOT, scale=0.88, cz=-0.3)
HIGH_TOP = shoe.shape(dp.HIGH_TOP, cz=-0.3)
FLIP_FLOP = shoe.shape(dp.FLIP_FLOP, scale=0.88, cz=-0.3)
FLIP_FLOP_IN = shoe.shape(dp.FLIP_FLOP, scale=0.88 * 0.72, cz=-0.3)

LEVELS = {
    # 1: a rain boot seen from the side, one outline and one colour; the hand shows the hold.
    1: {"paths": [("Boot", "curve", RAIN_BOOT, True, [1.0, 0.42, 0.35, 1])], "drawSpeed": 2.6, "tutorial": True,
        "layers": layers_for(RAIN_BOOT, [("Boot", [0.95, 0.8, 0.15, 1], [dict(poly(RAIN_BOOT), op="add")])])},
    # 2: a high-top sneaker: its sole, then its upper; a slow ladybird over the ankle.
    2: {"paths": [("Sneaker", "curve", HIGH_TOP, True, [0.3, 0.75, 1.0, 1])], "drawSpeed": 2.6,
        "bugs": [((-2.0, 0.3), (2.0, 0.3), 0.35)],
        "layers": layers_for(HIGH_TOP, [
            ("Sole", [0.95, 0.95, 0.95, 1], [dict(poly(HIGH_TOP), op="add"), dict(above(-1.75), op="sub")]),
            ("Upper", [0.25, 0.55, 0.95, 1], [dict(poly(HIGH_TOP), op="add"), dict(below(-1.75), op="sub")])])},
    # 3: a flip-flop with its V strap, three colours (the rim, the front, the back); a ladybird.
    3: {"paths": [("Sole", "curve", FLIP_FLOP, True, [0.55, 0.9, 0.4, 1]),
                  ("Strap", "curve", dp.smooth_resample(dp.outline([(-1.0, 0.5), (-0.5, 1.5), (0.1, 2.3), (0.65, 1.5),
                                                                     (1.05, 0.4)], scale=0.88, cz=-0.3), shoe.STEP, False), False, [1.0, 0.85, 0.2, 1])],
        "bugs": [((-2.0, -0.6), (2.0, -0.6), 0.5)], "drawSpeed": 2.5,
        "layers": layers_for(FLIP_FLOP, [
            ("Rim", [0.95, 0.35, 0.6, 1], [dict(poly(FLIP_FLOP), op="add"), dict(poly(FLIP_FLOP_IN), op="sub")]),
            ("Front", [0.3, 0.8, 0.75, 1], [dict(poly(FLIP_FLOP_IN), op="add"), dict(below(-0.1), op="sub")]),
            ("Back", [1.0, 0.8, 0.2, 1], [dict(poly(FLIP_FLOP_IN), op="add"), dict(above(-0.1), op="sub")])])},
    4: {"paths": [("Sole", "curve", SNEAKER, True, [0.95, 0.35, 0.6, 1]),
                  ("Insole", "curve", SNEAKER_IN, True, [0.35, 0.85, 0.95, 1])],
        "bugs": [((-2.1, 1.4), (2.1, 1.4), 0.5), ((1.9, -1.6), (-1.9, -1.6), 0.4)], "drawSpeed": 2.5,
        "layers": layers_for(SNEAKER, [
            ("Rim", [0.2, 0.2, 0.25, 1], [dict(poly(SNEAKER), op="add"), dict(poly(SNEAKER_IN), op="sub")]),
            ("Insole", [1.0, 0.55, 0.2, 1], [dict(poly(SNEAKER_IN), op="add")])])},
    5: {"paths": [("Sole", "curve", BOOT, True, [1.0, 0.6, 0.15, 1]),
                  ("Insole", "curve", BOOT_IN, True, [0.6, 0.45, 1.0, 1]),
                  ("Heel Cup", "circle", dp.arc(0, -1.9, 0.6, 200, 340, step=shoe.STEP), False, [1, 1, 1, 1])],
        "bugs": [((-2.1, 2.0), (2.1, 2.0), 0.55), ((2.1, -0.6), (-2.1, -0.6), 0.5),
                 ((-2.1, -2.3), (2.1, -2.3), 0.45)], "drawSpeed": 2.5,
        "layers": layers_for(BOOT, [
            ("Rim", [0.45, 0.25, 0.15, 1], [dict(poly(BOOT), op="add"), dict(poly(BOOT_IN), op="sub")]),
            ("Insole Front", [0.95, 0.85, 0.3, 1], [dict(poly(BOOT_IN), op="add"), dict(below(0.3), op="sub")]),
            ("Insole Back", [0.3, 0.7, 0.45, 1], [dict(poly(BOOT_IN), op="add"), dict(above(0.3), op="sub")])])},
}


def mask_list():
    items = []
    for n, spec in LEVELS.items():
        for k, (name, colour, ops, cover) in enumerate(spec["layers"]):
            items.append({"name": f"L{n}_{k + 1}_Region", "shapes": ops})
            items.append({"name": f"L{n}_{k + 1}_Cover", "shapes": cover, "mayBeEmpty": True})
    return {"out": MASKS, "masks": [{"size": [TEX, TEX], "items": items}],
            "brushes": [{"name": "Brush40", "size": [40, 40]}]}


def level_scene(n, spec):
    scene, meshes = shoe.level_scene(n, spec)
    scene = rename(scene)
    meshes = {k.replace(shoe.ROOT, ROOT).replace("DrawShoe_", "CutAndPaint_"): v for k, v in meshes.items()}
    text = json.dumps(scene).replace(f"{ROOT}/Meshes/DrawShoe_", f"{ROOT}/Meshes/CutAndPaint_")
    scene = json.loads(text)
    objs = scene["objects"]
    by_name = {o.get("name"): o for o in objs}
    game = by_name["Game"]["components"][0]
    game["$type"] = "CutAndPaint.Game"
    del game["outroSequence"]
    game.update({"outroSequence_Cut": {"$ref": 212}, "outroSequence_Paint": {"$ref": 222},
                 "touchZone": {"$ref": 61}, "drawCanvas": {"$ref": 41}, "sprayer": {"$ref": 71},
                 "paintLayers": [{"color": colour, "mask": [{"$asset": f"{MASKS}/L{n}_{k + 1}_Region"},
                                                            {"$asset": f"{MASKS}/L{n}_{k + 1}_Cover"}]}
                                 for k, (name, colour, ops, cover) in enumerate(spec["layers"])]})
    # The main camera never sees the brush; the paint shot frames the piece.
    cam = by_name["Main Camera"]
    cam["components"][0]["cullingMask"] = ALL_BUT_BRUSH
    cam["components"][3]["$type"] = "CutAndPaint.GameCamera"
    objs.append({"name": "Paint Shot", "transform": {"position": [0, 8.2, 0.9], "rotation": [90, 0, 0]},
                 "components": [{"$type": "VirtualCamera", "$id": 142, "priority": 0, "fieldOfView": 60}]})
    objs.append(sg.canvas_camera(152, 2.5, BRUSH_LAYER, f"{ROOT}/Canvas"))
    # After the cut the leather around the piece and the cut lines go, and the
    # camera comes down to the piece; after the paint the piece lifts off.
    seqs = {o["name"]: o for o in objs if o.get("name") in ("Intro", "Outro")}
    cut = seqs["Outro"]
    cut["name"] = "Outro Cut"
    cut["components"][0] = {"$type": "Timeline", "$id": 212, "duration": 1.2,
                            "shots": [{"time": 0.0, "camera": {"$ref": 142}, "priority": 30}],
                            "activations": [{"time": 0.1, "target": {"$ref": 450}, "active": False},
                                            {"time": 0.3, "target": {"$ref": 460}, "active": False},
                                            {"time": 0.3, "target": {"$ref": 470}, "active": False}]
                            + ([{"time": 1.1, "target": {"$ref": 480}, "active": True}] if spec.get("tutorial") else [])}
    objs.append({"name": "Outro Paint", "transform": {}, "components": [
        {"$type": "Timeline", "$id": 222, "duration": 2.0,
         "shots": [{"time": 0.0, "camera": {"$ref": 132}, "priority": 40}],
         "clips": [{"time": 0.3, "animation": {"$ref": 502}}]}]})
    board = by_name["Board"]
    kids = {c.get("name"): c for c in board["children"]}
    kids["Leather"]["id"] = 460
    kids["Hole"]["id"] = 470
    piece = kids["Cut Piece"]
    piece["children"].append({"name": "Canvas Plane", "transform": {"position": [0, 0.01, 0], "rotation": [90, 0, 0]},
                              "children": [
        {"id": 40, "name": "Canvas", "transform": {"scale": [CANVAS, CANVAS, 1]},
         "components": [{"$type": "CutAndPaint.DrawCanvas", "$id": 41, "backgroundLayerRoot": {"$ref": 51},
                         "backgroundLayerPrefab": {"$asset": f"{ROOT}/PaintLayer"}, "brushObject": {"$ref": 55},
                         "canvasCamera": {"$ref": 152}, "drawingLayer": {"$ref": 56}, "drawCanvasRenderer": {"$ref": 58},
                         "drawingLayer_Out": {"$ref": 57}, "drawCanvasRenderer_Out": {"$ref": 59},
                         "drawingLayer_OutColor": [0.96, 0.93, 0.82, 1]}],
         "children": [
             {"name": "Result Layers", "transform": {"$id": 51}},
             {"id": 56, "name": "Drawing Layer", "active": False, "transform": {"position": [0, 0, -0.001]},
              "components": [{"$type": "MeshFilter", "primitive": "Quad"},
                             {"$type": "MeshRenderer", "$id": 58, "materials": [{"$asset": f"{ROOT}/Materials/DrawingLayer"}]}]},
             {"id": 57, "name": "Drawing Layer Out", "active": False, "transform": {"position": [0, 0, -0.002]},
              "components": [{"$type": "MeshFilter", "primitive": "Quad"},
                             {"$type": "MeshRenderer", "$id": 59, "materials": [{"$asset": f"{ROOT}/Materials/DrawingLayer"}]}]},
             {"id": 55, "name": "Brush", "active": False, "layer": BRUSH_LAYER, "transform": {},
              "components": [{"$type": "MeshFilter", "primitive": "Quad"},
                             {"$type": "MeshRenderer", "materials": [{"$asset": f"{ROOT}/Materials/Brush"}]}]}]}]})
    touch = kids["Touch Zone"]
    touch["transform"] = {"$id": 61, "position": [0, 0.03, 0]}
    touch["components"][1]["triggers"].append({"eventID": 5, "callback": [{"$ref": 2, "method": "OnDrag"}]})
    board["children"].append({"name": "Floor", "layer": GROUND_LAYER, "transform": {},
                              "components": [{"$type": "BoxCollider", "size": [40, 0.02, 40]}]})
    # The can waits in the top right corner of the paint shot, in view and clear of the piece.
    objs.append({"name": "Sprayer Rest", "transform": {"$id": 81, "position": list(SPRAYER_REST)}})
    objs.append({"template": f"{ROOT}/Sprayer", "name": "Sprayer", "transform": {"position": list(SPRAYER_REST)},
                 "overrides": [{"path": "", "$type": "CutAndPaint.Sprayer", "id": 71,
                                "fields": {"sprayerIdlePos": {"$ref": 81}}}]})
    if spec.get("tutorial"):
        # The paint stage's hand, woken by the cut outro: it sweeps across the piece
        # as the spray does, until the player's next touch.
        hand = sg.level_hand("Paint Tutorial", (0, 0.6, 0.2), PAINT_SWEEP, wait=0.3, speed=2.5, scale=1.0,
                             rotation=(90, 0, 0), delay=1.0)
        hand["id"], hand["active"] = 480, False
        objs.append(hand)
    return scene, meshes


def solution(n, spec):
    """Hold until every path is cut, then sweep the piece row by row, again and
    again, until the last layer is done (strokes outside a layer's turn paint
    nothing)."""
    total = sum(dp.polyline(p[2], p[3], shoe.PATH_Y)["totalDistance"] for p in spec["paths"])
    seconds = total / spec["drawSpeed"] + 1.5 * len(spec["paths"]) + 0.8 * len(spec.get("bugs", [])) * 3 + 2
    frames = int(seconds * FPS)
    lines = [f"# CutAndPaint_{n}: hold until the piece is cut out ({total:.1f} units), then spray it row by row.",
             "ground", "expect won"]
    body = []
    at = 90
    while frames > 0:
        chunk = min(590, frames)
        body.append(f"@{at} drag 0 0 0 0 {chunk}")  # clear of the banner at the foot of the screen
        at += chunk + 2
        frames -= chunk
    at += 150  # the cut outro and the first layer's tape
    xs = [p[0] for p in spec["paths"][0][2]]
    zs = [p[1] for p in spec["paths"][0][2]]
    z, row, rows = min(zs) + 0.2, 0, []
    while z < max(zs) - 0.1:
        rows.append(round(z, 2))
        z += 0.4
    passes = len(spec["layers"]) + 1
    for _ in range(passes):
        for k, z in enumerate(rows):
            x0, x1 = min(xs) - 0.1, max(xs) + 0.1
            if k % 2:
                x0, x1 = x1, x0
            body.append(f"@{at} swipe {x0:.2f} {z:.2f} {x1:.2f} {z:.2f} 16")
            at += 19
    lines.append(f"limit {int(at / FPS + 10)}")
    return "\n".join(lines + body) + "\n"


def nothing(n):
    return (f"# CutAndPaint_{n}: the finger never comes down; nothing is cut or painted.\n"
            "ground\nexpect timeout\nlimit 25\n")


def cut_only(n, spec):
    """The piece is cut out but never sprayed: the level waits at its first layer."""
    text = solution(n, spec).splitlines()
    keep = [l for l in text if not l.startswith("@") or " drag " in l]
    keep = [l if not l.startswith("expect") else "expect timeout" for l in keep]
    keep = [l.replace("then spray it row by row", "and never sprayed") for l in keep]
    return "\n".join(keep) + "\n"


def main():
    repo = sg.repo_arg(sys.argv)
    sg.write_templates(repo, ROOT, templates())
    # The mask list is read by the mask painter at build time: one line, like the meshes.
    sg.write(os.path.join(repo, "tools", "paintgen", "cutandpaint.json"), mask_list(), compact=True)
    for n, spec in LEVELS.items():
        scene, meshes = level_scene(n, spec)
        shoe.write_level(repo, f"CutAndPaint_{n}", scene, meshes,
                         {"solution": solution(n, spec), "nothing": nothing(n), "cut-only": cut_only(n, spec)})


if __name__ == "__main__":
    main()
