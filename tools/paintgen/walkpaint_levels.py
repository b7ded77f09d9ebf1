#!/usr/bin/env python3
"""Writes the walk-and-paint object templates and level scenes.

The floor is 5 x 5 world units on the x-z plane around the origin; the canvas,
the touch zone and the character live under "Floor Plane", turned so that
their local x-y plane lies on the floor (local y = world z). Points below are
given in floor units from the bottom-left corner (0..1, like the masks of
walkpaint.json) and turned into world positions here.

usage: walkpaint_levels.py REPO_DIR
"""
import functools
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

FLOOR = 5.0
ROOT = "Prefabs/WalkPaint"
MASKS = "Textures/Generated/WalkPaint"
BRUSH_LAYER = 18
ALL_BUT_BRUSH = 0xFFFFFFFF & ~(1 << BRUSH_LAYER)


def world(u, v):
    return [round((u - 0.5) * FLOOR, 4), 0, round((v - 0.5) * FLOOR, 4)]


mesh = functools.partial(sg.mesh, ROOT)


def templates():
    out = {}
    out["Walker.controller"] = {
        "parameters": [{"name": "IsWalking", "type": "Bool", "default": False},
                       {"name": "idle", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle", "clip": f"{ROOT}/Clips/Idle"},
                               {"name": "Walk", "clip": f"{ROOT}/Clips/Walk"}],
                    "transitions": [
                        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "IsWalking", "mode": "If"}]},
                        {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "IsWalking", "mode": "IfNot"}]},
                        {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "idle", "mode": "If"}]}]}]}
    out["Clips/Idle.anim"] = {"name": "Idle", "wrapMode": "Loop", "length": 1.2, "tracks": [
        {"path": "Body", "property": "scale", "keys": [
            {"time": 0, "value": [1, 1, 1]}, {"time": 0.6, "value": [1.04, 0.96, 1.04]}, {"time": 1.2, "value": [1, 1, 1]}]}]}
    out["Clips/Walk.anim"] = {"name": "Walk", "wrapMode": "Loop", "length": 0.4, "tracks": [
        {"path": "Body", "property": "position", "keys": [
            {"time": 0, "value": [0, 0, 0]}, {"time": 0.2, "value": [0, 0.08, 0]}, {"time": 0.4, "value": [0, 0, 0]}]}]}

    def painter(model, scale, animator_id):
        """A model of tools/modelgen in overalls; its animator walks it ("IsWalking", "idle")."""
        return {"template": f"{ROOT}/Models/{model}", "name": "Body",
                "transform": {"scale": [scale, scale, scale]},
                "overrides": [{"path": "", "$type": "Animator", "id": animator_id}]}

    out["Character.prefab"] = {
        "id": 1, "name": "Character", "layer": "Character", "transform": {"$id": 2},
        "components": [{"$type": "WalkPaint.Character", "$id": 3, "display": {"$ref": 11}, "animator": {"$ref": 12},
                        "minionParent": {"$ref": 21}, "starHit": {"$ref": 31}, "LIMIT_RANGE": FLOOR / 2,
                        "bubblePopFXPrefab": {"$asset": f"{ROOT}/BubblePop"}, "vel": [0, 1.5, 0],
                        "minionPrefabs": [{"$asset": f"{ROOT}/Minion_Pink"}, {"$asset": f"{ROOT}/Minion_Green"}]}],
        "children": [
            {"id": 10, "name": "Display", "transform": {"$id": 11, "rotation": [-90, 0, 0]},
             "children": [painter("Painter", 0.72, 12)]},
            {"id": 20, "name": "Minions", "transform": {"$id": 21, "rotation": [-90, 0, 0]}},
            {"id": 30, "name": "StarHit", "transform": {"position": [0, 0, -0.5]},
             "components": [{"$type": "ParticleSystem", "$id": 31,
                             "materials": [{"$asset": f"{ROOT}/Materials/Spark"}],
                             "duration": 0.4, "looping": False, "playOnAwake": False,
                             "startLifetimeMin": 0.3, "startLifetimeMax": 0.5, "startSpeedMin": 1.5,
                             "startSpeedMax": 3.0, "startSizeMin": 0.15, "startSizeMax": 0.3,
                             "startColor": [1, 0.9, 0.3, 1]}]}]}
    for name, model in (("Minion_Pink", "HelperPink"), ("Minion_Green", "HelperGreen")):
        out[f"{name}.prefab"] = {
            "id": 1, "name": name, "layer": "Character", "transform": {"$id": 2},
            "components": [{"$type": "WalkPaint.Minion", "$id": 4, "animator": {"$ref": 3}}],
            "children": [painter(model, 0.45, 3)]}
    for name, material, tag in (("Star", "Star", None), ("EggStar", "EggStar", "EasterEgg")):
        star = {"id": 1, "name": name, "layer": "Item", "transform": {"$id": 2},
                "components": [{"$type": "WalkPaint.Sphere", "$id": 3}],
                "children": [mesh("Sphere", material, (0, 0.3, 0), (0.32, 0.32, 0.32), "Display")]}
        if tag:
            # One of the shop's egg models takes the placeholder's place, so the
            # gift that follows shows the egg that was caught.
            star["tag"] = tag
            star["components"].append({"$type": "AssignModel", "$id": 4, "parent": {"$ref": 11}, "models": [
                {"$asset": f"Prefabs/PullThePin/Pieces/EggModels/Egg_{i}"} for i in range(4)]})
            star["children"] = [{"id": 10, "name": "Model", "transform": {"$id": 11, "position": [0, 0.35, 0],
                                                                          "rotation": [45, 0, 0],
                                                                          "scale": [0.6, 0.6, 0.6]},
                                 "children": [mesh("Sphere", material, (0, 0, 0), (0.5, 0.5, 0.5), "Placeholder")]}]
        out[f"{name}.prefab"] = star
    out["Obstacle.prefab"] = {
        "id": 1, "name": "Obstacle", "layer": "Obstacle", "transform": {"$id": 2},
        "components": [{"$type": "WalkPaint.Obstacle", "$id": 3, "display": {"$ref": 11}, "movingObject": {"$ref": 22},
                        "animator": {"$ref": 12}}],
        "children": [
            {"id": 10, "name": "Display", "transform": {"$id": 11},
             "components": [{"$type": "Animator", "$id": 12, "controller": {"$asset": f"{ROOT}/Walker"}}],
             "children": [{"name": "Body", "transform": {"position": [0, 0, 0]}, "children": [
                 mesh("Cube", "Obstacle", (0, 0.3, 0), (0.6, 0.6, 0.6), "Block")]}]},
            {"id": 20, "name": "Path", "transform": {"$id": 21},
             "components": [{"$type": "MovingObject", "$id": 22, "baseSpeed": 0.25, "isLoop": False,
                             "isWaitAtTheEnd": True, "waitTime": 0.6}],
             "children": [{"name": "Point1", "transform": {"position": [1, 0, 0]}}]}]}
    out["BubblePop.prefab"] = {
        "id": 1, "name": "BubblePop", "transform": {"$id": 2},
        "components": [{"$type": "ParticleSystem", "$id": 3, "materials": [{"$asset": f"{ROOT}/Materials/Spark"}],
                        "duration": 0.3, "looping": False, "playOnAwake": True,
                        "startLifetimeMin": 0.2, "startLifetimeMax": 0.35, "startSpeedMin": 1.0,
                        "startSpeedMax": 2.0, "startSizeMin": 0.1, "startSizeMax": 0.2,
                        "startColor": [0.7, 0.9, 1, 1]}]}
    # The brush: a handle, a metal band and a tip dipped in paint, lying by the
    # floor; its animator answers the drawing triggers with a small dab.
    out["Brush.controller"] = {
        "parameters": [{"name": t, "type": "Trigger"} for t in ("start", "up", "down", "end")],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle", "clip": f"{ROOT}/Clips/Idle"},
                               {"name": "Down", "clip": f"{ROOT}/Clips/BrushDown"}],
                    "transitions": [
                        {"from": "Idle", "to": "Down", "conditions": [{"parameter": "down", "mode": "If"}]},
                        {"from": "Down", "to": "Idle", "conditions": [{"parameter": "up", "mode": "If"}]},
                        {"from": "Down", "to": "Idle", "conditions": [{"parameter": "end", "mode": "If"}]}]}]}
    out["Clips/BrushDown.anim"] = {"name": "BrushDown", "wrapMode": "Once", "length": 0.2, "tracks": [
        {"path": "Body", "property": "position", "keys": [
            {"time": 0, "value": [0, 0, 0]}, {"time": 0.2, "value": [0, -0.08, 0]}]}]}
    out["Brush.prefab"] = {
        "id": 1, "name": "Brush", "layer": "Item", "transform": {"$id": 2},
        "components": [{"$type": "WalkPaint.Brush", "$id": 3, "meshRenderer": {"$ref": 32},
                        "animator": {"$ref": 12}},
                       {"$type": "Animator", "$id": 12, "controller": {"$asset": f"{ROOT}/Brush"}}],
        "children": [{"name": "Body", "transform": {"rotation": [0, 0, 90]}, "children": [
            mesh("Cylinder", "BrushHandle", (0, 0.45, 0), (0.14, 0.45, 0.14), "Handle"),
            mesh("Cylinder", "BrushBand", (0, -0.05, 0), (0.17, 0.08, 0.17), "Band"),
            {"id": 30, "name": "Tip", "transform": {"position": [0, -0.3, 0], "scale": [0.2, 0.22, 0.2]},
             "components": [{"$type": "MeshFilter", "primitive": "Capsule"},
                            {"$type": "MeshRenderer", "$id": 32,
                             "materials": [{"$asset": f"{ROOT}/Materials/BrushTip"}]}]}]}]}
    # The stencil: a card that shows a region's mask in its paint colour,
    # sliding in and out with its animator's "In" and "Out".
    out["Stencil.controller"] = {
        "parameters": [{"name": "In", "type": "Trigger"}, {"name": "Out", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "defaultState": "Shown",
                    "states": [{"name": "Shown", "clip": f"{ROOT}/Clips/StencilShown"},
                               {"name": "In", "clip": f"{ROOT}/Clips/StencilIn"},
                               {"name": "Out", "clip": f"{ROOT}/Clips/StencilOut"}],
                    "transitions": [
                        {"from": "Shown", "to": "In", "conditions": [{"parameter": "In", "mode": "If"}]},
                        {"from": "Shown", "to": "Out", "conditions": [{"parameter": "Out", "mode": "If"}]},
                        {"from": "Out", "to": "In", "conditions": [{"parameter": "In", "mode": "If"}]},
                        {"from": "In", "to": "Out", "conditions": [{"parameter": "Out", "mode": "If"}]}]}]}
    for clip, a, b in (("StencilShown", 1, 1), ("StencilIn", 0, 1), ("StencilOut", 1, 0)):
        out[f"Clips/{clip}.anim"] = {"name": clip, "wrapMode": "Once", "length": 0.3, "tracks": [
            {"path": "Card", "property": "scale", "keys": [
                {"time": 0, "value": [a, a, a]}, {"time": 0.3, "value": [b, b, b]}]}]}
    out["Stencil.prefab"] = {
        "id": 1, "name": "Stencil", "layer": "Item", "transform": {"$id": 2},
        "components": [{"$type": "WalkPaint.StencilMask", "$id": 3, "meshRenderer": {"$ref": 22},
                        "animator": {"$ref": 4}},
                       {"$type": "Animator", "$id": 4, "controller": {"$asset": f"{ROOT}/Stencil"}}],
        "children": [{"name": "Card", "transform": {}, "children": [
            mesh("Cube", "StencilCard", (0, 0.02, 0), (1.1, 0.04, 1.1), "Plate"),
            {"id": 20, "name": "Cutout", "transform": {"position": [0, 0.05, 0], "rotation": [90, 0, 0]},
             "components": [{"$type": "MeshFilter", "primitive": "Quad"},
                            {"$type": "MeshRenderer", "$id": 22,
                             "materials": [{"$asset": f"{ROOT}/Materials/Stencil"}]}]}]}]}
    out["Materials/BrushHandle.mat"] = sg.toon([0.72, 0.45, 0.24, 1.0])
    out["Materials/BrushBand.mat"] = sg.toon([0.78, 0.8, 0.84, 1.0])
    out["Materials/BrushTip.mat"] = sg.toon([1.0, 0.44, 0.38, 1.0])
    out["Materials/StencilCard.mat"] = sg.toon([0.95, 0.93, 0.86, 1.0])
    out["Materials/Stencil.mat"] = {"shader": "Custom/PaintMask", "colors": {"_PaintColor": [1, 0.44, 0.38, 1]},
                                    "floats": {"_Alpha": 1}}
    out["ResultLayer.prefab"] = {
        "id": 1, "name": "ResultLayer", "transform": {"$id": 2},
        "components": [{"$type": "MeshFilter", "primitive": "Quad"},
                       {"$type": "MeshRenderer", "materials": [{"$asset": f"{ROOT}/Materials/ResultLayer"}]}]}
    return out


# ---- levels: layers (mask, colour, autoDraw, stars), obstacles, easter egg
LEVELS = {
    1: {"layers": [("L1_Disc", "#ff6f61", False, [(0.5, 0.62), (0.62, 0.5)])]},
    2: {"layers": [("L2_Frame", "#7fb8ff", True, []),
                   ("L2_Square", "#ffb347", False, [(0.5, 0.38), (0.38, 0.6), (0.62, 0.62)])]},
    3: {"layers": [("L3_Rise", "#8fd16f", False, [(0.35, 0.35), (0.65, 0.65)]),
                   ("L3_Fall", "#ff7eb6", False, [(0.35, 0.65)]),
                   ("L3_Hub", "#ffd23f", False, [])]},
    4: {"layers": [("L4_Ground", "#9ad0c2", True, []),
                   ("L4_Ring", "#b28dff", False, [(0.5, 0.25), (0.25, 0.5), (0.75, 0.5)]),
                   ("L4_Core", "#ff9f43", False, [(0.5, 0.5)])],
        "obstacles": [((0.2, 0.85), (0.8, 0.85))]},
    5: {"layers": [("L5_Cross", "#e0e0e0", True, []),
                   ("L5_SouthWest", "#ff6f61", False, [(0.3, 0.3), (0.18, 0.22)]),
                   ("L5_SouthEast", "#4ecdc4", False, [(0.7, 0.3)]),
                   ("L5_NorthEast", "#ffd23f", False, [(0.7, 0.7)]),
                   ("L5_NorthWest", "#a78bfa", False, [(0.3, 0.7)])],
        "obstacles": [((0.1, 0.5), (0.9, 0.5)), ((0.5, 0.9), (0.5, 0.1))],
        "egg": (0.5, 0.72)},
}


def hex_color(h):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [1.0]


def level_scene(n, spec):
    objects = []
    layers = []
    next_id = [1000]

    def new_id():
        next_id[0] += 1
        return next_id[0]

    for k, (mask, colour, auto, stars) in enumerate(spec["layers"]):
        layer = {"color": hex_color(colour), "mask": {"$asset": f"{MASKS}/{mask}"}, "autoDraw": auto}
        if stars or (spec.get("egg") and k == 1):
            tid = new_id()
            children = [{"template": f"{ROOT}/Star", "name": f"Star {i + 1}", "transform": {"position": world(*p)}}
                        for i, p in enumerate(stars)]
            if spec.get("egg") and k == 1:
                children.append({"template": f"{ROOT}/EggStar", "name": "Egg Star",
                                 "transform": {"position": world(*spec["egg"])}})
            objects.append({"name": f"Stars {k + 1}", "transform": {"$id": tid}, "children": children})
            layer["stars"] = {"$ref": tid}
        layers.append(layer)

    for i, (a, b) in enumerate(spec.get("obstacles", [])):
        wa, wb = world(*a), world(*b)
        objects.append({"template": f"{ROOT}/Obstacle", "name": f"Obstacle {i + 1}", "transform": {"position": wa},
                        "overrides": [{"path": "Path/Point1", "$type": "Transform",
                                       "fields": {"position": [wb[0] - wa[0], 0, wb[2] - wa[2]]}}]})

    game = {"id": 1, "name": "Game", "components": [
        {"$type": "WalkPaint.Game", "$id": 2, "touchZone": {"$ref": 61}, "drawCanvas": {"$ref": 41},
         "character": {"$ref": 71}, "followCamera": {"$ref": 112}, "endCamera": {"$ref": 122},
         "paintLayers": layers}]}
    cameras = [
        {"name": "Main Camera", "tag": "MainCamera",
         "transform": {"position": [0, 9.2, -5.0], "rotation": [60, 0, 0]},
         "components": [sg.camera(fov=60, background="#5C8C6B", mask=ALL_BUT_BRUSH, far=60),
                        {"$type": "CameraBrain", "defaultBlend": 1.5},
                        {"$type": "PhysicsRaycaster"}]},
        {"name": "Follow Camera", "transform": {"position": [0, 9.2, -5.0], "rotation": [60, 0, 0]},
         "components": [{"$type": "VirtualCamera", "$id": 112, "priority": 10, "fieldOfView": 60}]},
        {"name": "End Camera", "transform": {"position": [0, 10.6, -3.2], "rotation": [72, 0, 0]},
         "components": [{"$type": "VirtualCamera", "$id": 122, "priority": 10, "fieldOfView": 60}]},
        sg.canvas_camera(132, 2.5, BRUSH_LAYER, f"{ROOT}/Canvas")]
    floor = {"name": "Floor Plane", "transform": {"rotation": [90, 0, 0]}, "children": [
        mesh("Quad", "Ground", (0, 0, 0.03), (16, 16, 1), "Ground"),
        mesh("Quad", "Border", (0, 0, 0.02), (FLOOR + 0.3, FLOOR + 0.3, 1), "Border"),
        mesh("Quad", "Floor", (0, 0, 0.01), (FLOOR, FLOOR, 1), "Floor"),
        {"id": 40, "name": "Canvas", "transform": {"scale": [FLOOR, FLOOR, 1]},
         "components": [{"$type": "WalkPaint.DrawCanvas", "$id": 41, "backgroundLayerRoot": {"$ref": 51},
                         "backgroundLayerPrefab": {"$asset": f"{ROOT}/ResultLayer"}, "brushObject": {"$ref": 55},
                         "canvasCamera": {"$ref": 132}, "drawingLayer": {"$ref": 56},
                         "drawCanvasRenderer": {"$ref": 58}}],
         "children": [
             {"name": "Result Layers", "transform": {"$id": 51}},
             {"id": 56, "name": "Drawing Layer", "active": False, "transform": {"position": [0, 0, -0.001]},
              "components": [{"$type": "MeshFilter", "primitive": "Quad"},
                             {"$type": "MeshRenderer", "$id": 58,
                              "materials": [{"$asset": f"{ROOT}/Materials/DrawingLayer"}]}]},
             {"id": 55, "name": "Brush", "active": False, "layer": BRUSH_LAYER, "transform": {},
              "components": [{"$type": "MeshFilter", "primitive": "Quad"},
                             {"$type": "MeshRenderer", "materials": [{"$asset": f"{ROOT}/Materials/Brush"}]}]}]},
        {"name": "Touch Zone", "layer": "Collider", "transform": {"$id": 61},
         "components": [{"$type": "BoxCollider", "size": [40, 40, 0.02]},
                        {"$type": "EventTrigger", "triggers": [
                            {"eventID": 2, "callback": [{"$ref": 2, "method": "OnPointerDown"}]},
                            {"eventID": 3, "callback": [{"$ref": 2, "method": "OnPointerUp"}]},
                            {"eventID": 5, "callback": [{"$ref": 2, "method": "OnDrag"}]}]}]},
        {"template": f"{ROOT}/Character", "name": "Character", "active": False,
         "transform": {"position": [0, 0, -0.002]},
         "overrides": [{"path": "", "$type": "WalkPaint.Character", "id": 71}]}]}
    # The brush and the stencil of the level's first painted region stand by
    # the floor's near edge.
    tools = [
        {"template": f"{ROOT}/Brush", "name": "Brush",
         "transform": {"position": [1.55, 0.12, -3.05], "rotation": [0, -30, 0]}},
        {"template": f"{ROOT}/Stencil", "name": "Stencil Mask",
         "transform": {"position": [-1.55, 0, -3.05], "rotation": [0, 12, 0]},
         "overrides": [{"path": "Card/Cutout", "$type": "MeshRenderer", "fields": {"materials": [
             {"$asset": f"{ROOT}/Materials/Stencil_{n}"}]}}]}]
    if n == 1:
        # The first floor shows the drag: a loop from the character over the first stars.
        objects.append(sg.level_hand("Tutorial", (0, 0.6, 0), [(0, 0, 0), (0, 0.8, 0), (0.8, 0.2, 0), (0, -0.5, 0)],
                                     hold=0.2, wait=0.5, speed=1.0, scale=0.7, rotation=(60, 0, 0)))
    # The painters' workshop round the floor (tools/modelgen).
    room = {"template": f"{ROOT}/Models/Workshop", "name": "Workshop", "transform": {}}
    return {"objects": [game] + cameras + [room, floor] + objects + tools}


def stencil_materials():
    """Each level's stencil shows its first painted region in that region's colour."""
    out = {}
    for n, spec in LEVELS.items():
        mask, colour = next((layer[0], layer[1]) for layer in spec["layers"] if not layer[2])
        m = sg.material("Custom/PaintMask", textures={"_MaskTex": f"{MASKS}/{mask}"}, floats={"_Alpha": 1})
        out[f"Materials/Stencil_{n}.mat"] = {"shader": m.pop("shader"), "colors": {"_PaintColor": hex_color(colour)},
                                             **m}
    return out


def main():
    repo = sg.repo_arg(sys.argv)
    sg.write_templates(repo, ROOT, {**templates(), **stencil_materials()})
    for n, spec in LEVELS.items():
        sg.write_scene(repo, f"WalkPaint_{n}", level_scene(n, spec))


if __name__ == "__main__":
    main()
