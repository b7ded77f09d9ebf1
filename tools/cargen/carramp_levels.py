#!/usr/bin/env python3
"""Writes the car-ramp object templates and level scenes.

The track runs along +z from the start (z = 0) over a flat run-up, up a ramp
and off its lip, over a landing field 240 units wide. The ramp and the ground
are on the layer "Collider" (what the flying car's ground test sees); pads and
the take-off trigger are on "Item", the car on "Character". The touch zone is
a trigger in front of the camera on "Ignore Raycast", the only layer the
camera's physics ray caster looks at, so it collides with nothing.

usage: carramp_levels.py REPO_DIR
"""
import functools
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

ROOT = "Prefabs/CarRamp"
IGNORE_RAYCAST = 2


mat = functools.partial(sg.material_asset, ROOT)
mesh = functools.partial(sg.mesh, ROOT)


MATERIALS = {
    "Body": [0.95, 0.3, 0.25, 1], "Cabin": [0.55, 0.85, 1.0, 1], "Tyre": [0.15, 0.15, 0.18, 1],
    "Rim": [0.85, 0.85, 0.9, 1], "Wing": [1.0, 0.85, 0.2, 1], "Ground": [0.45, 0.72, 0.38, 1],
    "Road": [0.42, 0.42, 0.48, 1], "Stripe": [1, 1, 1, 1], "Ramp": [1.0, 0.6, 0.2, 1],
    "RampSide": [0.75, 0.4, 0.15, 1], "Energy": [0.3, 0.9, 1.0, 1], "Cash": [0.35, 0.85, 0.35, 1],
    "CashX": [1.0, 0.95, 0.4, 1], "Star": [1.0, 0.85, 0.1, 1], "Pole": [0.9, 0.9, 0.9, 1],
    "Flag": [0.95, 0.2, 0.3, 1], "Marker": [1, 1, 1, 1], "Gate": [0.6, 0.4, 0.9, 1],
    "Rock": [0.62, 0.5, 0.42, 1], "Water": [0.25, 0.55, 0.95, 1], "Hill": [0.38, 0.66, 0.33, 1],
    "Crate": [0.8, 0.58, 0.3, 1],
}


def templates():
    out = sg.toon_materials(MATERIALS)
    out["Materials/Flame.mat"] = sg.spark_material()
    out["Wings.controller"] = {
        "parameters": [{"name": "IsOpenWing", "type": "Bool", "default": False}],
        "layers": [{"name": "Base Layer", "defaultState": "Closed",
                    "states": [{"name": "Closed", "clip": f"{ROOT}/Clips/Closed"},
                               {"name": "Open", "clip": f"{ROOT}/Clips/Open"}],
                    "transitions": [
                        {"from": "Closed", "to": "Open", "conditions": [{"parameter": "IsOpenWing", "mode": "If"}]},
                        {"from": "Open", "to": "Closed",
                         "conditions": [{"parameter": "IsOpenWing", "mode": "IfNot"}]}]}]}
    for clip, span in (("Closed", 0.05), ("Open", 1.0)):
        out[f"Clips/{clip}.anim"] = {"name": clip, "wrapMode": "Loop", "length": 0.25, "tracks": [
            {"path": side, "property": "scale", "keys": [
                {"time": 0, "value": [span, 1, 1]}, {"time": 0.25, "value": [span, 1, 1]}]}
            for side in ("WingL", "WingR")]}

    wheels = [("FL", -0.8, 1.3), ("FR", 0.8, 1.3), ("RL", -0.8, -1.3), ("RR", 0.8, -1.3)]
    children = [
        {"name": "Body", "transform": {}, "children": [
            mesh("Cube", "Body", (0, 0.55, 0), (1.8, 0.5, 4.0), "Chassis"),
            mesh("Cube", "Cabin", (0, 1.0, -0.3), (1.5, 0.45, 2.0), "Cabin"),
            mesh("Cube", "Body", (0, 0.8, 1.95), (1.6, 0.15, 0.2), "Bumper")]},
        {"id": 40, "name": "Wings", "transform": {"$id": 41, "position": [0, 0.7, -0.2]},
         "components": [{"$type": "Animator", "$id": 42, "controller": {"$asset": f"{ROOT}/Wings"}}],
         "children": [
             {"name": "WingL", "transform": {"position": [-0.9, 0, 0], "scale": [0.05, 1, 1]}, "children": [
                 mesh("Cube", "Wing", (-1.2, 0, 0), (2.4, 0.08, 1.2), "Blade")]},
             {"name": "WingR", "transform": {"position": [0.9, 0, 0], "scale": [0.05, 1, 1]}, "children": [
                 mesh("Cube", "Wing", (1.2, 0, 0), (2.4, 0.08, 1.2), "Blade")]}]},
        {"id": 50, "name": "CenterOfMass", "transform": {"$id": 51, "position": [0, 0.3, 0]}},
        {"id": 60, "name": "StarHit", "transform": {"position": [0, 1.2, 0]},
         "components": [{"$type": "ParticleSystem", "$id": 61, "materials": [mat("Flame")],
                         "duration": 0.4, "looping": False, "playOnAwake": False,
                         "startLifetimeMin": 0.3, "startLifetimeMax": 0.6, "startSpeedMin": 3, "startSpeedMax": 6,
                         "startSizeMin": 0.3, "startSizeMax": 0.6, "startColor": [1, 0.9, 0.3, 1],
                         "bursts": [{"time": 0, "count": 24}]}]},
        {"id": 70, "name": "BoostSound", "transform": {},
         "components": [{"$type": "AudioSource", "$id": 71, "clip": {"$asset": "Audio/Sounds/SFX_FLAME_THROWER"},
                         "loop": True, "playOnAwake": False, "volume": 0.5}]},
    ]
    thrusters = []
    for i, x in enumerate((-0.5, 0.5)):
        tid = 80 + i * 2
        thrusters.append({"$ref": tid + 1})
        children.append({"id": tid, "name": f"Thruster{i + 1}",
                         "transform": {"position": [x, 0.55, -2.05], "rotation": [0, 180, 0]},
                         "components": [{"$type": "ParticleSystem", "$id": tid + 1, "materials": [mat("Flame")],
                                         "duration": 1, "looping": True, "playOnAwake": False,
                                         "startLifetimeMin": 0.15, "startLifetimeMax": 0.3,
                                         "startSpeedMin": 6, "startSpeedMax": 9, "startSizeMin": 0.35,
                                         "startSizeMax": 0.6, "startColor": [1, 0.55, 0.15, 1],
                                         "rateOverTime": 60, "shape": 3, "shapeAngle": 12, "shapeRadius": 0.1}]})
        children.append(mesh("Cylinder", "Rim", (x, 0.55, -2.0), (0.3, 0.15, 0.3), f"Nozzle{i + 1}", (90, 0, 0)))
    wheel_refs, display_refs = [], []
    for i, (name, x, z) in enumerate(wheels):
        wid, did = 100 + i * 10, 105 + i * 10
        wheel_refs.append({"$ref": wid + 1})
        display_refs.append({"$ref": did + 1})
        children.append({"id": wid, "name": f"Wheel{name}", "transform": {"position": [x, 0.43, z]},
                         "components": [{"$type": "WheelCollider", "$id": wid + 1, "radius": 0.35,
                                         "suspensionDistance": 0.3, "mass": 20,
                                         "suspensionSpring": {"spring": 35000, "damper": 4500,
                                                              "targetPosition": 0.5}}]})
        children.append({"id": did, "name": f"Display{name}", "transform": {"$id": did + 1, "position": [x, 0.28, z]},
                         "children": [mesh("Cylinder", "Tyre", (0, 0, 0), (0.7, 0.15, 0.7), "Tyre", (0, 0, 90)),
                                      mesh("Cube", "Rim", (0, 0, 0), (0.32, 0.5, 0.12), "Spoke")]})
    out["Car.prefab"] = {
        "id": 1, "name": "Car", "tag": "Player", "layer": "Character", "transform": {"$id": 2},
        "components": [
            {"$type": "Rigidbody", "$id": 3, "mass": 1000, "angularDrag": 0.5, "drag": 0.02},
            {"$type": "BoxCollider", "center": [0, 0.7, 0], "size": [1.8, 0.8, 4.0]},
            {"$type": "CarRamp.Car", "$id": 4, "motorWheels": wheel_refs[2:], "allWheels": wheel_refs,
             "allWheelDisplays": display_refs, "thrusters": thrusters, "motorSpeed": 600, "straightForce": 4,
             "boostForce": 7, "runForce": 6, "runDownForce": 5, "flyForce": 6, "flyDownForce": 6,
             "boostTime": 1.5, "startBoostTime": 1.5, "centerOfMass": {"$ref": 51}, "boostSound": {"$ref": 71},
             "wingAnimator": {"$ref": 42}, "starHit": {"$ref": 61}},
            {"$type": "CarRamp.AntiRollBar", "body": {"$ref": 3}, "WheelL": wheel_refs[0],
             "WheelR": wheel_refs[1], "AntiRoll": 5000},
            {"$type": "CarRamp.AntiRollBar", "body": {"$ref": 3}, "WheelL": wheel_refs[2],
             "WheelR": wheel_refs[3], "AntiRoll": 5000}],
        "children": children}
    out["Flag.prefab"] = {
        "name": "Flag", "transform": {},
        "children": [mesh("Cylinder", "Pole", (0, 1.5, 0), (0.15, 1.5, 0.15), "Pole"),
                     mesh("Cube", "Flag", (0.7, 2.5, 0), (1.4, 0.9, 0.05), "Cloth")]}
    out["EnergyPad.prefab"] = {
        "name": "EnergyPad", "layer": "Item", "transform": {},
        "components": [{"$type": "BoxCollider", "center": [0, 0.1, 0], "size": [5, 0.2, 8]},
                       {"$type": "BoxCollider", "isTrigger": True, "center": [0, 2.0, 0], "size": [5, 4, 8]},
                       {"$type": "CarRamp.EnergyPad", "flyForce": 110}],
        "children": [mesh("Cube", "Energy", (0, 0.1, 0), (5, 0.2, 8), "Pad"),
                     mesh("Cube", "Stripe", (0, 0.21, 0), (2.6, 0.02, 0.4), "Arrow")]}

    def pickup(name, material, tag=None):
        node = {"id": 300 if tag else 200, "name": name, "layer": "Item",
                "transform": {"$id": 301 if tag else 201, "position": [0, 2.2, 0]},
                "components": [{"$type": "CarRamp.Sphere"}],
                "children": [mesh("Sphere", material, (0, 0, 0), (1.1, 1.1, 1.1), "Display")]}
        if tag:
            node["tag"] = tag
            node["components"].append({"$type": "AssignModel", "parent": {"$ref": 311}, "models": [
                {"$asset": f"Prefabs/PullThePin/Pieces/EggModels/Egg_{i}"} for i in range(4)]})
            node["children"] = [{"id": 310, "name": "Model", "transform": {"$id": 311, "scale": [1.6, 1.6, 1.6]},
                                 "children": [mesh("Sphere", material, (0, 0, 0), (0.6, 0.8, 0.6), "Placeholder")]}]
        return node

    out["CashPad.prefab"] = {
        "id": 1, "name": "CashPad", "layer": "Collider", "transform": {"$id": 2},
        "components": [{"$type": "BoxCollider", "center": [0, 0.05, 0], "size": [6, 0.1, 6]},
                       {"$type": "BoxCollider", "isTrigger": True, "center": [0, 1.0, 0], "size": [6, 2, 6]},
                       {"$type": "CarRamp.DoubleCashPad", "cashMultiplier": 2, "starRoot": {"$ref": 2},
                        "starPrefabs": [{"$ref": 200}, {"$ref": 300}]}],
        "children": [mesh("Cube", "Cash", (0, 0.05, 0), (6, 0.1, 6), "Pad"),
                     mesh("Cube", "CashX", (-0.6, 0.11, 0), (0.3, 0.02, 1.6), "X1", (0, 45, 0)),
                     mesh("Cube", "CashX", (-0.6, 0.11, 0), (0.3, 0.02, 1.6), "X2", (0, -45, 0)),
                     mesh("Cube", "CashX", (0.8, 0.11, 0), (1.0, 0.02, 0.3), "Two"),
                     pickup("Star", "Star"), pickup("Egg", "Star", "EasterEgg")]}
    return out


def ramp(z0, length, angle, width=7.0):
    """The ramp's top starts on the ground at z0 and rises `angle` degrees."""
    a = math.radians(angle)
    u = (0, math.sin(a), math.cos(a))
    n = (0, math.cos(a), -math.sin(a))
    thick = 1.0
    c = [0, u[1] * length / 2 - n[1] * thick / 2, z0 + u[2] * length / 2 - n[2] * thick / 2]
    lip = (u[1] * length, z0 + u[2] * length)
    node = {"name": "Ramp", "layer": "Collider",
            "transform": {"position": [round(v, 4) for v in c], "rotation": [-angle, 0, 0]},
            "components": [{"$type": "BoxCollider", "size": [width, thick, length]}],
            "children": [mesh("Cube", "Ramp", (0, 0, 0), (width, thick, length), "Surface"),
                         mesh("Cube", "Stripe", (0, 0.51, 0), (0.3, 0.02, length), "Centre")]}
    sides = [mesh("Cube", "RampSide", (x, lip[0] / 2, lip[1] - 0.5), (0.6, lip[0], 0.6), f"Pillar{i}")
             for i, x in enumerate((-width / 2 + 0.3, width / 2 - 0.3))]
    return node, sides, lip


# The run camera: position, rotation, field of view and offset behind the car.
# The low one keeps the ramp below the start-of-level bubble; every level uses
# it. The drag is read on the screen (`steerScale` metres of sideways throw for
# a drag as long as the screen is high), so neither camera changes how a drag
# steers.
STEER_SCALE = 16
HIGH_RUN_CAMERA = ([0, 5, -10], [18, 0, 0], 60, [0, 4.5, -10])
LOW_RUN_CAMERA = ([0, 1.4, -12], [6, 0, 0], 70, [0, 1.3, -12])


def level_scene(spec):
    run_cam = LOW_RUN_CAMERA if spec.get("lowCamera") else HIGH_RUN_CAMERA
    objects = []
    game = {"id": 1, "name": "Game", "transform": {"$id": 2}, "components": [
        {"$type": "CarRamp.Game", "$id": 3, "hud": {"$ref": 91}, "carPrefab": {"$asset": f"{ROOT}/Car"},
         "gameCamera": {"$ref": 21}, "startPos": {"$ref": 11}, "flagPrefab": {"$asset": f"{ROOT}/Flag"},
         "maxRestTime": spec.get("maxRestTime", 10), "steerScale": STEER_SCALE}]}
    start = {"id": 10, "name": "Start", "transform": {"$id": 11, "position": [0, 0.1, 0]}}
    cameras = [
        {"id": 20, "name": "Main Camera", "tag": "MainCamera",
         "transform": {"position": run_cam[0], "rotation": run_cam[1]},
         "components": [sg.camera(cid=22, fov=run_cam[2], background="#8FD3FF", far=400),
                        {"$type": "CameraBrain", "defaultBlend": 0.8},
                        {"$type": "PhysicsRaycaster", "eventMask": 1 << IGNORE_RAYCAST},
                        {"$type": "CarRamp.GameCamera", "$id": 21, "viewCamera": {"$ref": 22},
                         "runCamera": {"$ref": 32}, "flyCamera": {"$ref": 42}}],
         "children": [{"name": "Touch Zone", "layer": IGNORE_RAYCAST, "transform": {"position": [0, 0, 1.0]},
                       "components": [{"$type": "BoxCollider", "isTrigger": True, "size": [40, 40, 0.02]},
                                      {"$type": "EventTrigger", "triggers": [
                                          {"eventID": 2, "callback": [{"$ref": 3, "method": "OnPointerDown"}]},
                                          {"eventID": 3, "callback": [{"$ref": 3, "method": "OnPointerUp"}]},
                                          {"eventID": 5, "callback": [{"$ref": 3, "method": "OnDrag"}]}]}]}]},
        {"name": "Run Camera", "transform": {"position": run_cam[0], "rotation": run_cam[1]},
         "components": [{"$type": "VirtualCamera", "$id": 32, "priority": 10, "fieldOfView": run_cam[2],
                         "followOffset": run_cam[3], "followDamping": [0.2, 0.4, 0.2]}]},
        {"name": "Fly Camera", "transform": {"position": [0, 8, -14]},
         "components": [{"$type": "VirtualCamera", "$id": 42, "priority": 9, "fieldOfView": 60,
                         "followOffset": [7, 6, -13], "followDamping": [0.3, 0.5, 0.3]}]}]
    ground = []
    cut = spec.get("canyon")  # (near edge z, far edge z, depth): a river below the flight
    spans = [(-30, cut[0]), (cut[1], 390)] if cut else [(-30, 390)]
    for i, (z0, z1) in enumerate(spans):
        size, mid = z1 - z0, (z0 + z1) // 2 if (z0 + z1) % 2 == 0 else (z0 + z1) / 2
        ground.append({"name": f"Ground {i + 1}" if cut else "Ground", "layer": "Collider", "transform": {"position": [0, -0.5, mid]},
                       "components": [{"$type": "BoxCollider", "size": [240, 1, size]}],
                       "children": [mesh("Cube", "Ground", (0, 0, 0), (240, 1, size), "Grass"),
                                    mesh("Cube", "Road", (0, 0.505, 0), (9, 0.01, size), "Road")]})
    if cut:
        size, mid = cut[1] - cut[0], (cut[0] + cut[1]) / 2
        ground.append({"name": "Canyon", "layer": "Collider", "transform": {"position": [0, -cut[2] - 0.5, mid]},
                       "components": [{"$type": "BoxCollider", "size": [240, 1, size]}],
                       "children": [mesh("Cube", "Rock", (0, 0, 0), (240, 1, size), "Floor"),
                                    mesh("Cube", "Water", (0, 0.52, 0), (240, 0.02, size * 0.5), "River")]})
        for z in cut[:2]:
            ground.append(mesh("Cube", "Rock", (0, -cut[2] / 2, z), (240, cut[2], 0.6), f"Cliff {z}"))
    for i, (z, height, length) in enumerate(spec.get("mounds", [])):
        # A low hill across the field: a slope up, a flat top, a slope down.
        slope = math.degrees(math.atan2(height, length / 3))
        side = math.hypot(height, length / 3)
        for k, (dz, angle) in enumerate(((-length / 3, -slope), (length / 3, slope))):
            ground.append({"name": f"Mound {i + 1} Slope {k + 1}", "layer": "Collider",
                           "transform": {"position": [0, height / 2 - 0.5, z + dz], "rotation": [angle, 0, 0]},
                           "components": [{"$type": "BoxCollider", "size": [240, 1, side]}],
                           "children": [mesh("Cube", "Hill", (0, 0, 0), (240, 1, side), "Grass")]})
        ground.append({"name": f"Mound {i + 1} Top", "layer": "Collider",
                       "transform": {"position": [0, height - 0.5, z]},
                       "components": [{"$type": "BoxCollider", "size": [240, 1, length / 3 + 0.4]}],
                       "children": [mesh("Cube", "Hill", (0, 0, 0), (240, 1, length / 3 + 0.4), "Grass")]})
    for i, (x, z, w, h) in enumerate(spec.get("crates", [])):
        # A stack of crates to fly over: the car that meets it comes down there.
        ground.append({"name": f"Crates {i + 1}", "layer": "Collider", "transform": {"position": [x, h / 2, z]},
                       "components": [{"$type": "BoxCollider", "size": [w, h, 2]}],
                       "children": [mesh("Cube", "Crate", (0, 0, 0), (w, h, 2), "Stack")]})
    markers = {"name": "Markers", "transform": {}, "children": [
        mesh("Cube", "Marker", (side * 5.2, 0.3, z), (0.4, 0.6, 0.4), f"Marker {z} {side}")
        for z in range(10, 380, 10) for side in (-1, 1)] + [
        # Lines across the field every 20 units, so speed and distance read in flight.
        mesh("Cube", "Stripe", (0, 0.01, z), (70, 0.02, 0.35), f"Line {z}") for z in range(40, 380, 20)]}
    node, pillars, lip = ramp(spec["rampStart"], spec["rampLength"], spec["rampAngle"])
    detector = {"name": "Take-off", "layer": "Item",
                "transform": {"position": [0, round(lip[0] + 1.5, 3), round(lip[1] + 3.5, 3)]},
                "components": [{"$type": "BoxCollider", "isTrigger": True, "size": [10, 5, 1]},
                               {"$type": "CarRamp.CarFlyDetector"}]}
    objects += [start] + ground + [markers, node, detector] + pillars
    for i, (x, z) in enumerate(spec.get("energy", [])):
        objects.append({"template": f"{ROOT}/EnergyPad", "name": f"Energy Pad {i + 1}",
                        "transform": {"position": [x, 0, z]}})
    for i, (x, z, mul) in enumerate(spec.get("cash", [])):
        objects.append({"template": f"{ROOT}/CashPad", "name": f"Cash Pad {i + 1}", "transform": {"position": [x, 0, z]},
                        "overrides": [{"path": "", "$type": "CarRamp.DoubleCashPad",
                                       "fields": {"cashMultiplier": mul}},
                                      {"path": "Star", "$type": "Transform",
                                       "fields": {"position": [0, spec.get("starHeight", 2.2), 0]}},
                                      {"path": "Egg", "$type": "Transform",
                                       "fields": {"position": [0, spec.get("starHeight", 2.2), 0]}}]})
    hud = {"name": "HUD", "layer": "UI",
           "transform": {"$type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                         "sizeDelta": [1080, 1920]},
           "components": [{"$type": "Canvas", "renderMode": 0, "sortingOrder": 5},
                          {"$type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920],
                           "matchWidthOrHeight": 0.5},
                          {"$type": "CarRamp.HUD", "$id": 91, "Content": {"$ref": 93}, "distanceText": {"$ref": 95}}],
           "children": [{"name": "Content", "transform": {"$type": "RectTransform", "$id": 93, "anchorMin": [0, 0],
                                                          "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                         "children": [{"name": "Distance", "active": False,
                                       "transform": {"$type": "RectTransform", "anchorMin": [0.5, 1],
                                                     "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                                     "sizeDelta": [700, 140], "anchoredPosition": [0, -540]},
                                       "components": [{"$type": "Text", "$id": 95, "text": "0m", "fontSize": 110,
                                                       "alignment": 4, "color": [1, 1, 1, 1], "fontStyle": 1,
                                                       "raycastTarget": False}]}]}]}
    if spec.get("tutorial"):
        # The first ramp shows the hold: the finger stays down while the car climbs and flies.
        objects.append(sg.level_hand("Tutorial", (0, 1.0, -5.5), [(0, 0, 0)], hold=1.5, wait=0.6, scale=0.5))
    return {"objects": [game] + cameras + objects + [hud]}


LEVELS = {
    # 1: a short ramp; hold to drive up and fly.
    1: {"rampStart": 12, "rampLength": 12, "rampAngle": 16, "tutorial": True, "lowCamera": True},
    # 2: a longer ramp over a canyon with a river; hold in flight to clear it, the cash pad beyond.
    2: {"rampStart": 14, "rampLength": 16, "rampAngle": 18, "canyon": (38, 92, 5), "cash": [(0, 150, 2)],
        "lowCamera": True},
    # 3: a steep ramp before a wall of crates and two hills; an energy pad on the left past the wall
    #    (drag left in flight), the star above the cash pad before the second hill.
    3: {"rampStart": 12, "rampLength": 14, "rampAngle": 24, "crates": [(0, 70, 30, 6)],
        "mounds": [(150, 3, 24), (215, 4, 30)], "energy": [(-5, 110)], "cash": [(-11.5, 200, 3)], "starHeight": 3.0,
        "lowCamera": True},
    # 4: the pads lie to the right: a small drag to the right, held through the flight, reaches them.
    4: {"rampStart": 14, "rampLength": 18, "rampAngle": 20, "energy": [(6.6, 130)], "cash": [(11.8, 232, 3)],
        "starHeight": 3.0, "lowCamera": True},
    # 5: the big ramp, two energy pads to chain while steering left (a small drag held), the star far out.
    5: {"rampStart": 16, "rampLength": 20, "rampAngle": 22, "energy": [(-9.3, 155), (-15.2, 236)],
        "cash": [(-21.2, 345, 5)], "starHeight": 3.0, "maxRestTime": 12, "lowCamera": True},
}


def main():
    repo = sg.repo_arg(sys.argv)
    sg.write_templates(repo, ROOT, templates())
    for n, spec in LEVELS.items():
        sg.write_scene(repo, f"CarRamp_{n}", level_scene(spec))


if __name__ == "__main__":
    main()
