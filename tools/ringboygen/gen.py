#!/usr/bin/env python3
"""Writes the hide-and-seek level scenes (resources/Scenes/RingBoy_N.scene.json).

Each level is a walled floor from (0, 0) to (width, height) in world x and z.
Walls are boxes; each box becomes a wall outline (a RingBoyGame.Path whose
corners run so that its edges face outwards) with a block and a collider. The
seeker starts near the bottom; the heart wanders along its waypoints behind
the walls. Run from the repository root:  python3 tools/ringboygen/gen.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

MAT = "Prefabs/RingBoy/Materials/"
GROUND, CHARACTER, OBSTACLE = 6, 7, 12
ROOF = 16  # the game's defaultLayer: what the sight line from a camera to the seeker fades
ROOF_Y = 1.6  # roofs stand above the walls (1.2 high)
PREFABS = "Prefabs/RingBoy/"
RAINBOW = "Prefabs/PullThePin/Characters/RainbowFX"  # the characters' shared win effect
EMOJI = "Prefabs/MiniGame/EmojiHandler"

LEVELS = {
    # name: width, height, seeker start, heart waypoints (loop), wall boxes (x0, z0, x1, z1)
    "RingBoy_1": dict(w=8, h=12, start=(4, 2), heart=[(2, 9.5), (6, 9.5)],
                      walls=[(1.5, 6.0, 6.5, 6.6)], tutorial=True, camera=(19, 6.8, 58)),
    # A roof over the first corridor fades while the seeker walks under it;
    # two stars on the way drift to the seeker.
    "RingBoy_2": dict(w=9, h=14, start=(1.5, 2), heart=[(7.5, 11), (7.5, 12.8), (5.5, 12.8)],
                      walls=[(0, 5, 6, 5.6), (3, 9.4, 9, 10)],
                      roofs=[(3.4, 0.4, 6.6, 3.8)], stars=[(2.9, 2.1), (5.0, 2.4)], camera=(16, 2.8, 72)),
    # The egg character hides here, and an egg waits by the start when the
    # configuration shows the eggs.
    "RingBoy_3": dict(w=10, h=16, start=(5, 1.5), heart=[(1.2, 15.3), (3.5, 15.3), (3.5, 13), (1.2, 13)],
                      walls=[(0, 4.5, 4, 5.1), (6, 4.5, 10, 5.1), (2.5, 8.5, 10, 9.1),
                             (0, 11.5, 5, 12.1), (5, 12.1, 5.6, 14.8)],
                      egg=(5.0, 3.0), eggHider=True, stars=[(5.0, 7.0)], camera=(17, 2.0, 70)),
    "RingBoy_4": dict(w=10, h=18, start=(1.5, 1.5), heart=[(8.5, 16.5), (6.5, 16.5), (6.5, 14.5), (8.5, 14.5)],
                      walls=[(3, 0, 3.6, 6), (3.6, 5.4, 8, 6), (0, 9, 7, 9.6), (2, 12.5, 10, 13.1),
                             (5.6, 13.1, 6.2, 15.5), (7.5, 2, 8.5, 3)]),
    "RingBoy_5": dict(w=12, h=20, start=(6, 1.5), heart=[(1.2, 19.2), (1.2, 15.5), (3.2, 15.5), (3.2, 19.2)],
                      walls=[(0, 4, 5, 4.6), (7, 4, 12, 4.6), (2, 7.5, 2.6, 11), (2.6, 7.5, 9, 8.1),
                             (10.2, 8, 12, 8.6), (4.5, 11, 12, 11.6), (0, 14, 8, 14.6), (4.2, 14.6, 4.8, 18.2),
                             (8.5, 1.8, 9.3, 2.6), (10, 16, 11, 17)]),
}


def cube(name, pos, scale, mat, layer=None, collider=True):
    return sg.primitive("Cube", MAT + mat, name, pos, scale, layer=layer, collider=collider)


def wall(i, box):
    x0, z0, x1, z1 = box
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    hx, hz = (x1 - x0) / 2, (z1 - z0) / 2
    # Corners run from +x towards +z, against the border's sense: edges face out.
    corners = [[-hx, 0, -hz], [hx, 0, -hz], [hx, 0, hz], [-hx, 0, hz]]
    return {"name": "Wall %d" % i, "layer": OBSTACLE, "transform": {"position": [cx, 0, cz]},
            "components": [{"$type": "RingBoyGame.Path", "isLoop": True, "points": corners}],
            "children": [cube("Block", [0, 0.6, 0], [x1 - x0, 1.2, z1 - z0], "Wall", OBSTACLE)]}


# The camera over the seeker: height, distance behind the rig and pitch; a
# level may frame itself differently so that, as it starts, its heart is either
# in plain sight below the start-of-level bubble or still beyond the screen's
# top, never under the bubble or the level's title (checked by heart_clear),
# and so are its pickups.
CAMERA = (18, 5.78, 64)
CAMERA_X, CAMERA_FOV = -0.75, 40.0
SCREEN_W, SCREEN_H = 540, 960
BUBBLE_FOOT = 290   # screen rows from the top that the title and the bubble take
OFF_TOP = -30       # a heart drawn wholly above the screen


def screen_point(p, rig, camera):
    """Where the camera over the rig draws the world point p, in screen pixels from the top left."""
    height, back, pitch = camera
    c = (rig[0] + CAMERA_X, rig[1] + height, rig[2] - back)
    d = [p[i] - c[i] for i in range(3)]
    a = math.radians(pitch)
    depth = -d[1] * math.sin(a) + d[2] * math.cos(a)
    up = d[1] * math.cos(a) + d[2] * math.sin(a)
    t = math.tan(math.radians(CAMERA_FOV / 2))
    return ((1 + d[0] / (depth * t * SCREEN_W / SCREEN_H)) / 2 * SCREEN_W, (1 - up / (depth * t)) / 2 * SCREEN_H)


def heart_clear(name, d):
    sx, sz = d["start"]
    rig = (sx, 0, sz - 1)
    camera = d.get("camera", CAMERA)
    for x, z in d["heart"]:
        y = screen_point((x, 0.5, z), rig, camera)[1]
        assert y >= BUBBLE_FOOT or y <= OFF_TOP, "%s: the heart at (%g, %g) starts under the bubble (row %d)" % (
            name, x, z, y)
    for x, z in d.get("stars", []) + ([d["egg"]] if d.get("egg") else []):
        y = screen_point((x, 0.5, z), rig, camera)[1]
        assert y >= BUBBLE_FOOT or y <= OFF_TOP, "%s: the pickup at (%g, %g) starts under the bubble (row %d)" % (
            name, x, z, y)
    seeker = screen_point((sx, 0.5, sz), rig, camera)[1]
    assert seeker <= SCREEN_H - 200, "%s: the seeker starts under the banner (row %d)" % (name, seeker)


def level(name, d):
    w, h = d["w"], d["h"]
    sx, sz = d["start"]
    heart_clear(name, d)
    height, back, pitch = d.get("camera", CAMERA)
    objs = []
    game = {"$type": "RingBoyGame.Game", "$id": 2, "width": w, "height": h, "maxTarget": 0,
            "mainCamera": [{"$ref": 32}], "cameraTransform": {"$ref": 21}, "gameCamera": {"$ref": 22},
            "obstacleRoot": {"$ref": 41}, "player": {"$ref": 52}, "enemy": {"$ref": 62},
            "movingHeart": {"$ref": 72}, "charactersParent": {"$ref": 51}, "defaultLayer": 16,
            "hasEasterEgg": bool(d.get("eggHider"))}
    objs.append({"id": 1, "name": "Game", "components": [game]})
    # Camera rig: follows the seeker; the camera looks down from behind at a point
    # ahead of the rig, which the win shot's fixed offset puts near the found pair.
    objs.append({"name": "GameCamera", "transform": {"$id": 21, "position": [sx, 0, sz - 1]},
                 "components": [{"$type": "RingBoyGame.GameCamera", "$id": 22, "player": {"$ref": 52},
                                 "mainCamera": {"$ref": 32}}],
                 "children": [{"name": "MainCamera", "tag": "MainCamera",
                               "transform": {"position": [CAMERA_X, height, -back], "rotation": [pitch, 0, 0]},
                               "components": [sg.camera(cid=32, fov=40, background="#2E3A59", far=100, depth=1),
                                              {"$type": "PhysicsRaycaster", "eventMask": 1 << GROUND}]}]})
    # Floor and touch surface.
    objs.append(cube("Floor", [w / 2, -0.05, h / 2], [w, 0.1, h], "Floor", GROUND, collider=False))
    objs.append({"name": "TouchSurface", "layer": GROUND, "transform": {"position": [w / 2, -0.25, h / 2]},
                 "components": [{"$type": "BoxCollider", "size": [w + 60, 0.5, h + 60]},
                                {"$type": "EventTrigger", "triggers": [
                                    {"eventID": 2, "callback": [{"$ref": 2, "method": "OnPointerDown"}]},
                                    {"eventID": 3, "callback": [{"$ref": 2, "method": "OnPointerUp"}]},
                                    {"eventID": 5, "callback": [{"$ref": 2, "method": "OnDrag"}]}]}]})
    # Border walls (blocks only: the border outline is the level's own rectangle).
    t = 0.4
    border = [("Border left", [-t / 2, 0.6, h / 2], [t, 1.2, h + 2 * t]),
              ("Border right", [w + t / 2, 0.6, h / 2], [t, 1.2, h + 2 * t]),
              ("Border bottom", [w / 2, 0.6, -t / 2], [w, 1.2, t]),
              ("Border top", [w / 2, 0.6, h + t / 2], [w, 1.2, t])]
    objs.append({"name": "Border", "children": [cube(n, p, s, "Wall", OBSTACLE) for n, p, s in border]})
    objs.append({"name": "Walls", "transform": {"$id": 41},
                 "children": [wall(i + 1, b) for i, b in enumerate(d["walls"])]})
    # Characters: the seeker and the hidden character.
    hx, hz = d["heart"][0]
    seeker = {"name": "Seeker", "layer": CHARACTER, "transform": {"position": [sx, 0, sz]},
              "components": [{"$type": "Rigidbody", "mass": 1, "useGravity": True, "constraints": 112,
                              "drag": 0, "angularDrag": 0},
                             {"$type": "SphereCollider", "center": [0, 0.35, 0], "radius": 0.35},
                             {"$type": "RingBoyGame.Player", "$id": 52, "display": {"$ref": 53},
                              "fov": {"$ref": 54}, "viewAngle": 90, "viewRange": 6, "speed": 3,
                              "moveScale": 4, "rotateSpeed": 720, "rainBowPref": {"$asset": RAINBOW},
                              "emojiHandler": {"$ref": 57}}],
              "children": [{"name": "Display", "transform": {"$id": 53}},
                           emoji(56, 57),
                           {"name": "ViewCone", "transform": {"position": [0, 0.03, 0]},
                            "components": [{"$type": "MeshFilter", "$id": 55},
                                           {"$type": "MeshRenderer",
                                            "materials": [{"$asset": MAT + "ViewCone"}]},
                                           {"$type": "RingBoyGame.FieldOfView", "$id": 54,
                                            "viewMeshFilter": {"$ref": 55}}]}]}
    hider = {"name": "Hider", "transform": {"position": [hx, 0, hz]},
             "components": [{"$type": "RingBoyGame.Enemy", "$id": 62, "display": {"$ref": 63},
                             "rainBowPref": {"$asset": RAINBOW}, "emojiHandler": {"$ref": 67}}],
             "children": [{"name": "Display", "transform": {"$id": 63}}, emoji(66, 67)]}
    objs.append({"name": "Characters", "transform": {"$id": 51}, "children": [seeker, hider]})
    # The heart and its waypoints.
    objs.append({"name": "Heart", "components": [{"$type": "RingBoyGame.Obstacle", "$id": 72,
                                                   "display": {"$ref": 73}, "movingObject": {"$ref": 75}}]})
    objs.append({"name": "HeartDisplay", "transform": {"$id": 73, "position": [hx, 0.5, hz], "scale": [0.5, 0.5, 0.5]},
                 "components": [{"$type": "MeshFilter", "primitive": "Sphere"},
                                {"$type": "MeshRenderer", "materials": [{"$asset": MAT + "Heart"}]}]})
    objs.append({"name": "HeartPath", "transform": {"position": [hx, 0.5, hz]},
                 "components": [{"$type": "MovingObject", "$id": 75, "baseSpeed": 0.6, "isLoop": True}],
                 "children": [{"name": "Point%d" % (i + 1), "transform": {"position": [x - hx, 0, z - hz]}}
                              for i, (x, z) in enumerate(d["heart"][1:])]})
    # Roofs: faded by the game while they stand between a camera and the seeker.
    if d.get("roofs"):
        objs.append({"name": "Roofs", "children": [roof(i + 1, b) for i, b in enumerate(d["roofs"])]})
    pickups = [{"template": PREFABS + "Star", "name": "Star %d" % (i + 1), "transform": {"position": [x, 0, z]}}
               for i, (x, z) in enumerate(d.get("stars", []))]
    if d.get("egg"):
        x, z = d["egg"]
        pickups.append({"template": PREFABS + "EggStar", "name": "Egg", "transform": {"position": [x, 0, z]}})
    if pickups:
        objs.append({"name": "Pickups", "children": pickups})
    if d.get("tutorial"):
        # The first level shows the drag: from the seeker up past the wall's end.
        sx, sz = d["start"]
        objs.append(sg.level_hand("Tutorial", (sx, 0.6, sz + 0.6), [(0, 0, 0), (0, 2.4, 0), (-2.6, 4.2, 0)],
                                  hold=0.3, wait=0.5, speed=1.2, scale=0.8, rotation=(pitch, 0, 0)))
    return {"objects": objs}


def emoji(oid, cid):
    """The speech bubble above a character; it shows the heart when the pair is found."""
    return {"id": oid, "template": EMOJI, "name": "Emoji", "transform": {"position": [0, 1.9, 0]},
            "overrides": [{"path": "", "$type": "EmojiHandler", "id": cid}]}


def roof(i, box):
    x0, z0, x1, z1 = box
    return {"name": "Roof %d" % i, "layer": ROOF,
            "transform": {"position": [(x0 + x1) / 2, ROOF_Y, (z0 + z1) / 2], "scale": [x1 - x0, 0.16, z1 - z0]},
            "components": [{"$type": "MeshFilter", "primitive": "Cube"},
                           {"$type": "MeshRenderer", "materials": [{"$asset": MAT + "Roof"}]},
                           {"$type": "BoxCollider", "size": [1, 1, 1]},
                           {"$type": "RingBoyGame.Ceiling"}]}


def templates():
    """The pickups: a star that drifts to the seeker, and the egg, shown only
    when the configuration shows the eggs, that opens the gift when caught."""
    star_hit = {"id": 1, "name": "StarHit", "transform": {"$id": 2},
                "components": [{"$type": "ParticleSystem", "$id": 3,
                                "materials": [{"$asset": MAT + "Spark"}],
                                "duration": 0.5, "looping": False, "playOnAwake": True,
                                "startLifetimeMin": 0.3, "startLifetimeMax": 0.6, "startSpeedMin": 1.5,
                                "startSpeedMax": 3.0, "startSizeMin": 0.15, "startSizeMax": 0.3,
                                "startColor": [1, 0.9, 0.3, 1]},
                               {"$type": "LumaFox.ParticleSystemLifeCheck"}]}

    def pickup(name, material, tag=None):
        o = {"id": 1, "name": name, "layer": "Item", "transform": {"$id": 2},
             "components": [{"$type": "RingBoyGame.Sphere", "$id": 3,
                             "starHitPrefab": {"$asset": PREFABS + "StarHit"}}],
             "children": [{"name": "Display", "transform": {"position": [0, 0.45, 0], "scale": [0.4, 0.4, 0.4]},
                           "components": [{"$type": "MeshFilter", "primitive": "Sphere"},
                                          {"$type": "MeshRenderer", "materials": [{"$asset": MAT + material}]}]}]}
        if tag:
            o["tag"] = tag
            o["components"].append({"$type": "AssignModel", "$id": 4, "parent": {"$ref": 11}, "models": [
                {"$asset": "Prefabs/PullThePin/Pieces/EggModels/Egg_%d" % i} for i in range(4)]})
            o["children"] = [{"id": 10, "name": "Model", "transform": {"$id": 11, "position": [0, 0.45, 0],
                                                                       "scale": [0.7, 0.7, 0.7]}}]
        return o
    return {"StarHit": star_hit, "Star": pickup("Star", "Star"), "EggStar": pickup("EggStar", "Star", "EasterEgg")}


def materials():
    return {"Roof": sg.material("Unlit/Transparent", [0.78, 0.42, 0.3, 1.0]),
            "Star": sg.toon([1.0, 0.84, 0.2, 1.0]), "Spark": sg.spark_material()}


def main():
    repo = sg.repo_arg(sys.argv)
    sg.write_templates(repo, PREFABS, templates(), ".prefab.json")
    sg.write_templates(repo, MAT, materials(), ".mat.json")
    for name, d in LEVELS.items():
        sg.write_scene(repo, name, level(name, d))


if __name__ == "__main__":
    main()
