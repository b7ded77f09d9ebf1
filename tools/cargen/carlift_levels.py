#!/usr/bin/env python3
"""Writes the car-lift object templates and level scenes.

The track runs along +z on the layer "Ground". The car's base rides 0.1 to
0.7 above it; its cabin sits 0.8 to 1.6 up when lowered and 2.8 to 3.6 when
raised. A bar (0.9 to 1.5 up) stops a lowered cabin: raise it to pass. A beam
(2.3 to 3.1 up) stops a raised one: lower it to pass. The camera rig follows
the car and looks at it from the side; the touch zone is a trigger in front of
the camera on "Ignore Raycast", the only layer its physics ray caster sees.

usage: carlift_levels.py REPO_DIR
"""
import functools
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

ROOT = "Prefabs/CarLift"
IGNORE_RAYCAST = 2


mat = functools.partial(sg.material_asset, ROOT)
mesh = functools.partial(sg.mesh, ROOT)


MATERIALS = {
    "Base": [0.25, 0.45, 0.95, 1], "Cabin": [1.0, 0.8, 0.2, 1], "Glass": [0.6, 0.9, 1.0, 1],
    "Tyre": [0.15, 0.15, 0.18, 1], "Arm": [0.7, 0.7, 0.75, 1], "Ground": [0.55, 0.78, 0.45, 1],
    "Road": [0.45, 0.45, 0.5, 1], "Bar": [0.95, 0.3, 0.3, 1], "Beam": [0.6, 0.35, 0.9, 1],
    "Post": [0.9, 0.9, 0.9, 1], "Finish": [1, 1, 1, 1], "Checker": [0.1, 0.1, 0.1, 1],
}


def templates():
    out = sg.toon_materials(MATERIALS)
    out["Materials/Spark.mat"] = sg.spark_material()
    out["Slick.asset"] = {"$type": "PhysicMaterial", "dynamicFriction": 0, "staticFriction": 0,
                          "frictionCombine": 2}
    wheels = []
    for i, (x, z) in enumerate(((-0.75, 0.85), (0.75, 0.85), (-0.75, -0.85), (0.75, -0.85))):
        wheels.append({"id": 100 + i * 2, "name": f"Wheel{i + 1}",
                       "transform": {"$id": 101 + i * 2, "position": [x, 0.3, z]},
                       "children": [mesh("Cylinder", "Tyre", (0, 0, 0), (0.55, 0.12, 0.55), "Tyre", (0, 0, 90)),
                                    mesh("Cube", "Arm", (0, 0, 0), (0.26, 0.4, 0.1), "Spoke")]})
    out["Car.prefab"] = {
        "id": 1, "name": "Car", "tag": "Player", "layer": "Character", "transform": {"$id": 2},
        "components": [
            {"$type": "Rigidbody", "$id": 3, "mass": 100, "isKinematic": True, "useGravity": False,
             "constraints": 112 | 2},
            {"$type": "BoxCollider", "center": [0, 0.4, 0], "size": [1.6, 0.6, 2.6],
             "material": {"$asset": f"{ROOT}/Slick"}},
            {"$type": "CarLift.Player", "$id": 4, "display": {"$ref": 11}, "cabin": {"$ref": 31},
             "upSpeed": 3, "downSpeed": 4, "wheels": [{"$ref": 101 + i * 2} for i in range(4)],
             "starHit": {"$ref": 51}}],
        "children": [
            # The truck and its cabin are models of tools/modelgen.
            {"id": 10, "name": "Display", "transform": {"$id": 11}, "children": [
                {"template": f"{ROOT}/Models/LiftTruck", "name": "Base", "transform": {}}] + wheels},
            {"name": "Lift", "transform": {"rotation": [-90, 0, 0]}, "children": [
                {"id": 30, "name": "Cabin", "layer": "Character", "tag": "Player",
                 "transform": {"$id": 31, "position": [0, 0, 0.8]},
                 "components": [{"$type": "BoxCollider", "center": [0, 0, 0.4], "size": [1.5, 2.2, 0.8],
                                 "material": {"$asset": f"{ROOT}/Slick"}}],
                 # The lift's arms hang from the cabin down to the base; lowered,
                 # they sink into the base out of sight.
                 "children": [mesh("Cube", "Arm", (0, -0.5, -1.0), (0.15, 0.15, 2.0), "ArmFront"),
                              mesh("Cube", "Arm", (0, 0.5, -1.0), (0.15, 0.15, 2.0), "ArmBack"),
                              {"template": f"{ROOT}/Models/LiftCabin", "name": "Shell",
                               "transform": {"rotation": [90, 0, 0]}}]}]},
            {"id": 50, "name": "StarHit", "transform": {"position": [0, 1.6, 1.2]},
             "components": [{"$type": "ParticleSystem", "$id": 51, "materials": [mat("Spark")],
                             "duration": 0.4, "looping": False, "playOnAwake": False,
                             "startLifetimeMin": 0.3, "startLifetimeMax": 0.5, "startSpeedMin": 2,
                             "startSpeedMax": 4, "startSizeMin": 0.2, "startSizeMax": 0.4,
                             "startColor": [1, 0.9, 0.3, 1], "bursts": [{"time": 0, "count": 16}]}]}]}
    out["Bar.prefab"] = {
        "name": "Bar", "layer": "Obstacle", "transform": {},
        "components": [{"$type": "BoxCollider", "center": [0, 1.2, 0], "size": [2.6, 0.6, 0.4]},
                       {"$type": "CarLift.Obstacle"}],
        "children": [mesh("Cube", "Bar", (0, 1.2, 0), (2.6, 0.6, 0.4), "Bar"),
                     mesh("Cube", "Post", (-1.4, 0.75, 0), (0.2, 1.5, 0.2), "PostL"),
                     mesh("Cube", "Post", (1.4, 0.75, 0), (0.2, 1.5, 0.2), "PostR")]}
    out["Beam.prefab"] = {
        "name": "Beam", "layer": "Obstacle", "transform": {},
        "components": [{"$type": "BoxCollider", "center": [0, 2.7, 0], "size": [2.6, 0.8, 0.6]},
                       {"$type": "CarLift.Obstacle"}],
        "children": [mesh("Cube", "Beam", (0, 2.7, 0), (2.6, 0.8, 0.6), "Beam"),
                     mesh("Cube", "Post", (-1.4, 1.55, 0), (0.2, 3.1, 0.2), "PostL"),
                     mesh("Cube", "Post", (1.4, 1.55, 0), (0.2, 3.1, 0.2), "PostR")]}
    out["EndPoint.prefab"] = {
        "name": "EndPoint", "layer": "EndPoint", "transform": {},
        "components": [{"$type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [5, 3, 1]},
                       {"$type": "CarLift.EndPoint"},
                       {"$type": "CarLift.Confetti", "confetti": {"$ref": 61}}],
        "children": [mesh("Cube", "Finish", (0, 0.01, 0), (5, 0.02, 1.2), "Line"),
                     mesh("Cube", "Checker", (0, 0.02, 0), (5, 0.02, 0.3), "Stripe"),
                     mesh("Cube", "Post", (-2.6, 2, 0), (0.2, 4, 0.2), "PostL"),
                     mesh("Cube", "Post", (2.6, 2, 0), (0.2, 4, 0.2), "PostR"),
                     {"id": 60, "name": "Confetti", "transform": {"position": [0, 3.5, 0]},
                      "components": [{"$type": "ParticleSystem", "$id": 61, "materials": [mat("Spark")],
                                      "duration": 1, "looping": False, "playOnAwake": False,
                                      "startLifetimeMin": 0.8, "startLifetimeMax": 1.4, "startSpeedMin": 3,
                                      "startSpeedMax": 6, "startSizeMin": 0.2, "startSizeMax": 0.4,
                                      "startColor": [1, 0.4, 0.7, 1], "startColorMax": [0.3, 0.9, 1, 1],
                                      "gravityModifier": 0.5, "bursts": [{"time": 0, "count": 60}]}]}]}
    return out


def hill(n, z0, run, top, angle):
    """A hump on the track: up `run` units at `angle` degrees, flat for `top`, and down again."""
    a = math.radians(angle)
    h = run * math.tan(a)
    slope = run / math.cos(a)
    thick = 1.0
    parts = []

    def box(name, centre, size, rot):
        return {"name": f"Hill {n} {name}", "layer": "Ground",
                "transform": {"position": [round(v, 4) for v in centre], "rotation": rot},
                "components": [{"$type": "BoxCollider", "size": size}],
                "children": [mesh("Cube", "Road", (0, 0, 0), size, "Surface")]}

    # Each slope's top face runs from the ground to the top's edge.
    for name, zc, sign in (("Up", z0 + run / 2, -1), ("Down", z0 + run + top + run / 2, 1)):
        centre = (0, h / 2 - math.cos(a) * thick / 2, zc - sign * math.sin(a) * thick / 2)
        parts.append(box(name, centre, [5, thick, slope], [sign * angle, 0, 0]))
    parts.append(box("Top", (0, h - thick / 2, z0 + run + top / 2), [5, thick, top], [0, 0, 0]))
    return parts


def level_scene(spec):
    length = spec["end"] + 20
    game = {"name": "Game", "components": [
        {"$type": "CarLift.Game", "$id": 3, "tutorialPath": {"$ref": 71}, "mainCamera": [{"$ref": 22}],
         "gameCamera": {"$ref": 12}, "player": {"$ref": 41}, "maxTarget": 1}]}
    rig = {"id": 10, "name": "Camera Rig", "transform": {"position": [0, 0, -1.5]},
           "components": [{"$type": "CarLift.GameCamera", "$id": 12, "player": {"$ref": 41},
                           "mainCamera": {"$ref": 22}}],
           "children": [{"id": 20, "name": "Main Camera", "tag": "MainCamera",
                         "transform": {"position": [12, 4.2, 3.0], "rotation": [12, -90, 0]},
                         "components": [sg.camera(cid=22, fov=60, background="#9AD8FF", far=200),
                                        {"$type": "PhysicsRaycaster", "eventMask": 1 << IGNORE_RAYCAST}],
                         "children": [
                             {"name": "Touch Zone", "layer": IGNORE_RAYCAST, "transform": {"position": [0, 0, 1.0]},
                              "components": [{"$type": "BoxCollider", "isTrigger": True, "size": [40, 40, 0.02]},
                                             {"$type": "EventTrigger", "triggers": [
                                                 {"eventID": 2,
                                                  "callback": [{"$ref": 3, "method": "OnPointerDown"}]}]}]},
                             {"id": 70, "template": "Prefabs/MiniGame/HandTutorialPath", "name": "Tutorial Hand",
                              "transform": {"position": [0, -1.6, 6], "scale": [0.8, 0.8, 0.8]},
                              "overrides": [{"path": "", "$type": "HandTutorialPath", "id": 71,
                                             "fields": {"holdTime": 0.2}},
                                            {"path": "Points/Point0", "$type": "Transform",
                                             "fields": {"position": [0, 0.5, 0]}},
                                            {"path": "Points/Point1", "$type": "Transform",
                                             "fields": {"position": [0, 0, 0]}},
                                            {"path": "Points/Point2", "$type": "Transform",
                                             "fields": {"position": [0, 0.5, 0]}}]}]}]}
    ground = {"name": "Ground", "layer": "Ground", "transform": {"position": [0, -0.5, length / 2 - 20]},
              "components": [{"$type": "BoxCollider", "size": [40, 1, length + 20]}],
              "children": [mesh("Cube", "Ground", (0, 0, 0), (80, 1, length + 60), "Grass"),
                           mesh("Cube", "Road", (0, 0.505, 0), (5, 0.01, length + 60), "Road")]}
    car = {"template": f"{ROOT}/Car", "name": "Car", "transform": {"position": [0, 0, 0]},
           "overrides": [{"path": "", "$type": "CarLift.Player", "id": 41}]}
    street = {"template": f"{ROOT}/Models/Street", "name": "Street", "transform": {}}
    objects = [game, rig, ground, street, car]
    for i, (kind, z) in enumerate(spec["obstacles"]):
        objects.append({"template": f"{ROOT}/{kind}", "name": f"{kind} {i + 1}", "transform": {"position": [0, 0, z]}})
    for i, (z0, run, top, angle) in enumerate(spec.get("hills", [])):
        objects += hill(i + 1, z0, run, top, angle)
    objects.append({"template": f"{ROOT}/EndPoint", "name": "End Point", "transform": {"position": [0, 0, spec["end"]]}})
    return {"objects": objects}


LEVELS = {
    1: {"obstacles": [("Bar", 12)], "end": 22},
    2: {"obstacles": [("Bar", 12), ("Beam", 24)], "end": 34},
    3: {"obstacles": [("Beam", 12), ("Bar", 22), ("Beam", 30)], "end": 40},
    4: {"obstacles": [("Bar", 10), ("Beam", 17), ("Bar", 24), ("Beam", 31)], "end": 40},
    5: {"obstacles": [("Bar", 10), ("Beam", 15), ("Bar", 20), ("Beam", 26), ("Bar", 31), ("Beam", 36)],
        "hills": [(40, 5, 4, 10)], "end": 58},
}


UP_SPEED, DOWN_SPEED, HALF_CABIN = 3.0, 4.0, 1.1
HALF_DEPTH = {"Bar": 0.2, "Beam": 0.3}


def solution(spec, start=45, frac=0.5):
    """Tap frames that start the car and give the cabin the right height at each
    obstacle: toggled `frac` of the way from clearing one obstacle to meeting the next."""
    taps = [start]
    up, z, frame, cleared = False, 0.0, start + 1, -10.0
    for kind, oz in spec["obstacles"]:
        want_up = kind == "Bar"
        meet = oz - HALF_DEPTH[kind] - HALF_CABIN  # car z where the cabin's front meets it
        if want_up != up:
            at = cleared + (meet - cleared) * frac if cleared > -10 else meet - 3.0 * (1 - frac)
            while z < at:
                z += (UP_SPEED if up else DOWN_SPEED) / 60
                frame += 1
            taps.append(frame)
            up = want_up
        cleared = oz + HALF_DEPTH[kind] + HALF_CABIN
    return taps


def replays(n, spec):
    name = f"CarLift_{n}"
    out = {"solution": [f"# {name}: tap to start, then raise the cabin before each bar and lower it before each beam.",
                        "expect won", "limit 40", "ground"] + [f"@{f} tap Car" for f in solution(spec)]}
    # The same taps early and late in each window: the level is a puzzle of
    # order, not of a precise moment.
    for tag, frac in (("early", 0.2), ("late", 0.8)):
        out[tag] = [f"# {name}: the solution's taps {tag} in each window.", "expect won", "limit 40", "ground"] + [
            f"@{f} tap Car" for f in solution(spec, frac=frac)]
    out["start-only"] = (
        [f"# {name}: only the start: the car keeps bouncing off the first obstacle it cannot pass.",
         "expect timeout", "limit 25", "ground", "@45 tap Car"] if spec["obstacles"][0][0] == "Bar" else
        [f"# {name}: nobody taps: the car never starts.", "expect timeout", "limit 20"])
    return out


def main():
    repo = sg.repo_arg(sys.argv)
    sg.write_templates(repo, ROOT, templates())
    for n, spec in LEVELS.items():
        sg.write_scene(repo, f"CarLift_{n}", level_scene(spec))
        sg.write_replays(repo, f"CarLift_{n}", replays(n, spec))


if __name__ == "__main__":
    main()
