#!/usr/bin/env python3
"""Writes the pull-the-pin levels that share the "clear the way, then drop the
hero" frame (docs/levels.md): each level's scene, its orders file and its
recorded solution and wrong replays.

    python3 tools/pinlevels/pin_levels.py .

The frame: the hero stands on his floor pin (`Pin 2`) over the left shaft;
`Pin 1` stands upright at x = 0 and holds back what lies on the chute to its
right. Once pulled, the hero's floor lies across `Pin 1`'s way, so pulling it
first locks `Pin 1` for good. A level adds what waits below and what `Pin 1`
lets go.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

P = "Prefabs/PullThePin/"


def obj(template, name, pos, rot=None, scale=None, overrides=None, **extra):
    o = {"template": P + template, "name": name, "transform": {"position": list(pos)}}
    if rot is not None:
        o["transform"]["rotation"] = rot
    if scale is not None:
        o["transform"]["scale"] = list(scale)
    if overrides:
        o["overrides"] = overrides
    o.update(extra)
    return o


def fields(type_, path="", **f):
    return {"path": path, "$type": type_, "fields": f}


def block(kind, name, pos, scale=None, rot=None):
    return obj("Pieces/Blocks/" + kind, name, pos, rot=rot, scale=scale)


def pin(name, pos, rot, length, travel, move_timer=0.15, template="Core/Pin", extra=None):
    ov = [fields("Transform", "MiddlePin", scale=[1, length, 1]),
          fields("Transform", "EndPin", position=[0, -length, 0]),
          fields("Transform", "Target", position=[0, travel, 0]),
          fields("Transform", "StartPin", position=[0, 0, -0.1]),
          fields("PullThePinGame.Pin", MOVE_TIMER=move_timer, **(extra or {}))]
    return obj(template, name, pos, rot=rot, overrides=ov)


def guy(pos, speed=0.0, direction=(1, 0), name="Guy"):
    return obj("Characters/Guy", name, pos,
               overrides=[fields("PullThePinGame.Guy", speed=speed, direction=list(direction))])


def girl(pos, speed=0.0, direction=(-1, 0), name="Girl", **more):
    return obj("Characters/Girl", name, pos,
               overrides=[fields("PullThePinGame.Girl", speed=speed, direction=list(direction), **more)])


def spawner(kind, name, pos, count, direction=(0, 0)):
    return obj("Liquids/%sSpawner" % kind, name, pos,
               overrides=[fields("PullThePinGame.Water2D.LiquidSpawner", DropCount=count,
                                 Direction=list(direction))])


def bad_boy(name, pos, templates, speed=0.0):
    return {"name": name, "transform": {"position": list(pos)},
            "components": [{"$type": "PullThePinGame.BadBoySpawner",
                            "badBoyPref": [{"$asset": P + "BadBoys/" + t} for t in templates],
                            "speed": speed}]}


def soldier(name, pos, speed=0.0):
    return bad_boy(name, pos, ["Soldier_Green", "Soldier_Desert"], speed)


def scientist(name, pos):
    return bad_boy(name, pos, ["MadScientist"])


GAME = {"id": 1, "name": "Game", "components": [{
    "$type": "PullThePinGame.Game", "$id": 2,
    "mainCamera": [{"$ref": 110}, {"$ref": 120}, {"$ref": 130}],
    "cameraTransform": {"$ref": 101}, "charactersParent": {"$ref": 11}, "pinsParent": {"$ref": 21},
    "hitFXPrefab": {"$asset": P + "Core/HitFX"}, "smokeFXPrefab": {"$asset": P + "Core/SmokeFX"},
    "explosionFXPrefab": {"$asset": P + "Core/ExplosionFX"}, "cutterObj": {"$asset": P + "Core/RopeCutter"},
    "duckPref": {"$asset": P + "BadBoys/Duck"}, "fatGuyPref": {"$asset": P + "BadBoys/FatGuy"},
    "poisonPrefab": {"$asset": P + "BadBoys/PoisonBottle"}}]}
RIG = {"template": P + "Level/CameraRig", "id": 100, "transform": {"$id": 101},
       "overrides": [{"path": "BackgroundCamera", "$type": "Camera", "id": 110},
                     {"path": "MetaballCamera", "$type": "Camera", "id": 120},
                     {"path": "MainCamera", "$type": "Camera", "id": 130}]}
BACKGROUND = obj("Pieces/Background", "Background", (0, 1.5, 20), scale=(13, 21, 1))


def frame_walls(chute=True):
    w = [block("Floor_9", "Floor", (0, -5.15, 0)),
         block("Wall_16", "Left wall", (-4.35, 0, 0), scale=(1, 0.675, 1)),
         block("Wall_16", "Right wall", (4.35, 0, 0), scale=(1, 0.675, 1)),
         block("Floor_9", "Roof", (0, 5.15, 0)),
         block("Floor_2", "Hero ledge", (-3.7, 1.8, 0), scale=(0.4, 1, 1))]
    if chute:
        w.append(block("Floor_4", "Chute", (2.0, -0.38, 0), scale=(1.1, 1, 1), rot=[0, 0, 30]))
    return w


def shelf_walls():
    """The frame for a walking hero: a stop short of his floor's head, a shelf below."""
    return frame_walls() + [block("Wall_2", "Ledge stop", (-1.9, 3.3, 0)),
                            block("Floor_2", "Middle shelf", (-3.05, -1.2, 0), scale=(1.1, 1, 1))]


def frame_pins(pin1_travel=4.0):
    return [pin("Pin 1", (0.0, 0.3, 0), 0, 1.6, pin1_travel),
            pin("Pin 2", (-1.6, 2.0, 0), -90, 1.8, 2.4)]


# ------------------------------------------------ where the frame stands
#
# The levels on the frame differ in where their two knobs stand, so that no two
# are won by the same two taps: the whole puzzle moves sideways by `dx` (the
# outer walls, floor and roof stay; a block that meets a side wall keeps meeting
# it), the hero's floor is `short` shorter at its head (its tail, where the hero
# stands, stays put) and the hero stands `lift` higher, with `Pin 1` pulled as
# much further so that it still clears his floor's line.
FRAME_FIXED = ("Floor", "Left wall", "Right wall", "Roof")
HERO_PARTS = ("Hero ledge", "Ledge stop", "Guy", "Pin 2")
BLOCK_LENGTH = {"Floor_1": 1.0, "Floor_2": 2.0, "Floor_4": 4.0, "Floor_6": 6.0, "Floor_9": 9.0}
WALL_INSIDE = 4.15


def _set_pin(o, length=None, travel=None):
    for ov in o["overrides"]:
        if length is not None and ov["path"] == "MiddlePin":
            ov["fields"]["scale"] = [1, length, 1]
        if length is not None and ov["path"] == "EndPin":
            ov["fields"]["position"] = [0, -length, 0]
        if travel is not None and ov["path"] == "Target":
            ov["fields"]["position"] = [0, travel, 0]


def _pin_field(o, path):
    return next(ov["fields"] for ov in o["overrides"] if ov["path"] == path)


def placed(groups, dx=0.0, short=0.0, lift=0.0):
    """The frame's objects (lists of walls, characters, pins, items) moved as above."""
    head_x = -1.6 - short
    stops = [o["transform"]["position"][0] for objs in groups for o in objs if o.get("name") == "Ledge stop"]
    for objs in groups:
        for o in list(objs):
            name, t = o.get("name"), o.get("transform", {})
            pos = t.get("position")
            if name in FRAME_FIXED or pos is None:
                continue
            x, y, z = pos
            if name == "Pin 2":
                length = _pin_field(o, "MiddlePin")["scale"][1]
                x -= short
                _set_pin(o, length=round(length - short, 4))
            elif name == "Pin 1" and lift:
                _set_pin(o, travel=round(_pin_field(o, "Target")["position"][1] + lift, 4))
            elif name == "Ledge stop":
                # it keeps the walking hero on his floor, short of its head
                x = min(x, head_x - 0.3)
                y = min(y + lift, 5.15 - 1.0) - lift
            if name in HERO_PARTS:
                y += lift
            kind = o.get("template", "").rsplit("/", 1)[-1]
            if kind in BLOCK_LENGTH and not t.get("rotation"):
                half = BLOCK_LENGTH[kind] * t.get("scale", [1, 1, 1])[0] / 2
                x0, x1 = x - half + dx, x + half + dx
                if name == "Hero ledge" and stops:
                    # a walking hero must find a gap of 1.1 between it and the stop, to drop
                    x1 = min(x1, min(min(stops), head_x - 0.3) - 0.2 - 1.1 + dx)
                    if x1 - x0 < 0.5 and -3.4 + dx + WALL_INSIDE < 0.9:
                        # a stub he may stand on with a toe: no ledge at all, as in level 3
                        # (where the gap between his floor's tail and the wall is too narrow
                        # to fall through)
                        objs.remove(o)
                        continue
                if x - half <= -WALL_INSIDE + 0.1:
                    x0 = -WALL_INSIDE
                if x + half >= WALL_INSIDE - 0.1:
                    x1 = WALL_INSIDE
                t["scale"] = [round((x1 - x0) / BLOCK_LENGTH[kind], 4)] + list(t.get("scale", [1, 1, 1])[1:])
                t["position"] = [round((x0 + x1) / 2, 4), round(y, 4), z]
            else:
                t["position"] = [round(x + dx, 4), round(y, 4), z]
    return groups


# Where each level's knobs stand (dx, short, lift): two sideways places 0.75
# apart for `Pin 1`, and for the hero's floor two head places and three heights.
# Level 16 (a hand-written scene) keeps the frame as it is.
FRAME_PLACES = {
    "PullThePin_10": (0.55, 0.0, 0.0), "PullThePin_13": (0.55, 0.55, 0.0),
    "PullThePin_18": (0.55, 0.0, 0.55), "PullThePin_19": (0.55, 0.55, 0.55),
    "PullThePin_23": (0.55, 0.0, 1.1), "PullThePin_25": (0.55, 0.55, 1.1),
    "PullThePin_3": (-0.2, 0.55, 0.0), "PullThePin_8": (-0.2, 0.0, 0.55),
    "PullThePin_9": (-0.2, 0.55, 0.55), "PullThePin_15": (-0.2, 0.0, 1.1),
    "PullThePin_17": (-0.2, 0.55, 1.1),
}


def frame_scene(level, walls, characters, pins, items, ropes=False):
    """The scene of a level on the frame, placed where FRAME_PLACES puts it."""
    dx, short, lift = FRAME_PLACES[level]
    placed([walls, characters, pins, items], dx, short, lift)
    return scene(walls, characters, pins, items, ropes)


# Takes the swipes that cut ropes: presses anywhere behind the pins reach the game.
TOUCH_SURFACE = {"id": 40, "name": "TouchSurface", "layer": "Ignore Raycast", "transform": {"position": [0, 0, 1]},
                 "components": [{"$type": "BoxCollider2D", "size": [12, 20], "isTrigger": True},
                                {"$type": "EventTrigger", "triggers": [
                                    {"eventID": 2, "callback": [{"$ref": 2, "method": "OnPointerDown"}]},
                                    {"eventID": 3, "callback": [{"$ref": 2, "method": "OnPointerUp"}]},
                                    {"eventID": 5, "callback": [{"$ref": 2, "method": "OnDrag"}]}]}]}


def scene(walls, characters, pins, items, ropes=False):
    objects = [GAME, RIG, BACKGROUND] + ([TOUCH_SURFACE] if ropes else []) + [
               {"name": "Walls", "children": walls},
               {"id": 10, "name": "Characters", "transform": {"$id": 11}, "children": characters},
               {"id": 20, "name": "Pins", "transform": {"$id": 21}, "children": pins},
               {"name": "Items", "children": items}]
    return sg.scene_text(objects)


def move(name, what):
    """A move: a pin's name (tapped on its knob) or a swipe (x1, y1, x2, y2)."""
    if isinstance(what, str):
        return {"name": name, "action": "tapknob", "target": "Pins/" + what}
    x1, y1, x2, y2 = what
    return {"name": name, "action": "swipe", "x1": x1, "y1": y1, "x2": x2, "y2": y2, "frames": 8}


def orders(moves, win, limit=12, egg=False):
    return sg.json_text({"moves": [move(n, t) for n, t in moves], "win": win, "limit": limit, "showEasterEgg": egg})


def replay(comment, expect, taps, limit=12):
    out = ["# " + line for line in comment.strip().split("\n")]
    out += ["expect " + expect, "limit %d" % limit]
    for f, t in taps:
        if isinstance(t, str):
            out.append("@%d tapknob Pins/%s" % (f, t))
        else:
            out.append("@%d swipe %g %g %g %g 8" % ((f,) + tuple(t)))
    return "\n".join(out) + "\n"


LEVELS = {}


def level(name):
    def register(fn):
        LEVELS[name] = fn
        return fn
    return register


# ----------------------------------------------------------------- the levels

@level("PullThePin_10")
def banana():
    items = [obj("Pieces/WaterBalloon", "Balloon", (-1.2, -4.54, 0)),
             obj("Pieces/Banana", "Banana", (0.65, -0.7, 0), rot=[0, 0, 30])]
    chars = [guy((-3.0, 2.0, 0)), girl((3.2, -4.9, 0))]
    return {
        "scene": frame_scene("PullThePin_10", frame_walls(), chars, frame_pins(), items),
        "orders": orders([("banana", "Pin 1"), ("floor", "Pin 2")], [["banana", "floor"]]),
        "replays": {
            "solution": replay("The banana first: it slides down the chute onto the balloon, which\n"
                               "bursts. Then the hero's floor: he drops and the girl runs to him.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the girl runs to the hero into the balloon. The\n"
                            "floor now lies across the banana pin's way, so it stays locked.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}


@level("PullThePin_3")
def treasure_over_lava():
    # No ledge under the hero's walk: wherever he is when his floor goes, he drops.
    walls = [w for w in frame_walls() if w["name"] != "Hero ledge"] + [
        block("Wall_2", "Ledge stop", (-2.4, 3.3, 0)),
                             block("Floor_2", "Middle shelf", (-3.05, -1.2, 0), scale=(1.1, 1, 1)),
                             block("Wall_2", "Pit wall", (-0.3, -4.1, 0), scale=(1, 0.8, 1))]
    items = [spawner("Water", "Water", (1.2, 0.2, 0), 24, (-0.3, 0)),
             spawner("Lava", "Lava", (-0.8, -4.5, 0), 4),
             obj("Pieces/Blocks/EndPoint", "Chest", (-2.0, -4.9, 0))]
    return {
        "scene": frame_scene("PullThePin_3", walls, [guy((-3.0, 2.0, 0), speed=1.0)], frame_pins(), items),
        "orders": orders([("water", "Pin 1"), ("floor", "Pin 2")], [["water", "floor"]]),
        "replays": {
            "solution": replay("The water first: it runs down the chute into the lava pit and both are\n"
                               "gone. Then the hero's floor: he drops to the shelf, walks off it into\n"
                               "the empty pit and dances at the treasure chest.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the hero walks off the shelf into the lava. The\n"
                            "floor now lies across the water pin's way, so it stays locked.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}


@level("PullThePin_8")
def portal_over_lava():
    walls = [w for w in frame_walls() if w["name"] != "Hero ledge"] + [
        block("Floor_2", "Shaft floor", (-3.05, -2.4, 0), scale=(1.1, 1, 1)),
        block("Wall_2", "Pit wall", (-0.3, -4.1, 0), scale=(1, 0.8, 1))]
    portals = obj("Pieces/PortalPair", "Portals", (0, 0, 0), overrides=[
        fields("Transform", "PortalA", position=[-3.0, -1.5, 0]),
        fields("Transform", "PortalB", position=[-1.5, 0.8, 0])])
    items = [spawner("Water", "Water", (1.2, 0.2, 0), 24, (-0.3, 0)),
             spawner("Lava", "Lava", (-0.8, -4.5, 0), 3),
             portals,
             obj("Pieces/Blocks/EndPoint", "Chest", (-1.9, -4.9, 0))]
    return {
        "scene": frame_scene("PullThePin_8", walls, [guy((-3.0, 2.0, 0))], frame_pins(), items),
        "orders": orders([("water", "Pin 1"), ("floor", "Pin 2")], [["water", "floor"]]),
        "replays": {
            "solution": replay("The water first: it runs down the chute into the lava pit and both are\n"
                               "gone. Then the hero's floor: he drops into the portal in his shaft, falls\n"
                               "out of the other one into the empty pit and dances at the treasure chest.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the hero drops through the portals into the lava. The\n"
                            "floor now lies across the water pin's way, so it stays locked.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}


@level("PullThePin_13")
def freeze_gun():
    items = [obj("Traps/FreezeGun", "Freeze gun", (-3.7, -4.4, 0), rot=[0, 0, 45], scale=(1.2, 1.2, 1.2)),
             obj("Pieces/WaterBalloon", "Balloon", (0.55, -0.5, 0))]
    chars = [guy((-3.0, 2.0, 0)), girl((3.2, -4.9, 0))]
    return {
        "scene": frame_scene("PullThePin_13", frame_walls(), chars, frame_pins(), items),
        "orders": orders([("balloon", "Pin 1"), ("floor", "Pin 2")], [["balloon", "floor"]]),
        "replays": {
            "solution": replay("The balloon's pin first: the freeze gun in the corner sees the balloon\n"
                               "and spends its one shot on it. Then the hero's floor: he drops past the\n"
                               "spent gun and the girl runs to him.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the hero drops through the freeze gun's line and\n"
                            "freezes. The floor now lies across the balloon pin's way.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}


@level("PullThePin_9")
def rolling_rock():
    walls = shelf_walls()
    chars = [guy((-2.9, 2.0, 0), speed=1.0), soldier("Soldier", (-1.0, -4.9, 0))]
    items = [obj("Pieces/RollingRock", "Rock", (0.75, -0.35, 0)),
             obj("Pieces/Blocks/EndPoint", "Chest", (2.6, -4.9, 0))]
    return {
        "scene": frame_scene("PullThePin_9", walls, chars, frame_pins(), items),
        "orders": orders([("rock", "Pin 1"), ("floor", "Pin 2")], [["rock", "floor"]]),
        "replays": {
            "solution": replay("The rock first: it rolls down the chute onto the soldier below and\n"
                               "kills him. Then the hero's floor: he walks off the shelf and on to\n"
                               "the treasure chest.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the hero walks off the shelf beside the soldier, who\n"
                            "catches him. The floor now lies across the rock pin's way.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}

@level("PullThePin_15")
def soaked_soldier():
    walls = shelf_walls()
    chars = [guy((-2.9, 2.0, 0), speed=1.0), soldier("Soldier", (-1.1, -4.9, 0))]
    items = [obj("Pieces/WaterBalloon", "Balloon", (0.55, -0.5, 0)),
             obj("Pieces/Blocks/EndPoint", "Chest", (2.6, -4.9, 0))]
    return {
        "scene": frame_scene("PullThePin_15", walls, chars, frame_pins(), items),
        "orders": orders([("balloon", "Pin 1"), ("floor", "Pin 2")], [["balloon", "floor"]]),
        "replays": {
            "solution": replay("The balloon first: it rolls down the chute and bursts on the soldier,\n"
                               "who is soaked and vanishes. Then the hero's floor: he walks off the\n"
                               "shelf and on to the treasure chest.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the hero walks off the shelf beside the soldier, who\n"
                            "catches him. The floor now lies across the balloon pin's way.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}


@level("PullThePin_23")
def fire_gun():
    walls = frame_walls() + [block("Wall_2", "Ledge stop", (-1.9, 3.3, 0))]
    items = [obj("Traps/FireGun", "Fire gun", (-3.7, -4.4, 0), rot=[0, 0, 45], scale=(1.2, 1.2, 1.2)),
             obj("Pieces/WaterBalloon", "Balloon", (0.55, -0.5, 0))]
    chars = [guy((-2.9, 2.0, 0), speed=1.0), girl((3.2, -4.9, 0))]
    return {
        "scene": frame_scene("PullThePin_23", walls, chars, frame_pins(), items),
        "orders": orders([("balloon", "Pin 1"), ("floor", "Pin 2")], [["balloon", "floor"]]),
        "replays": {
            "solution": replay("The balloon's pin first: the fire gun in the corner sees the balloon\n"
                               "and spends its one burst on it. Then the hero's floor: he drops past\n"
                               "the spent gun and meets the girl.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the hero drops through the fire gun's line and burns.\n"
                            "The floor now lies across the balloon pin's way.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}


@level("PullThePin_17")
def paper_over_lava():
    walls = shelf_walls() + [block("Wall_2", "Pit wall", (-0.3, -4.1, 0), scale=(1, 0.8, 1))]
    items = [spawner("Paper", "Paper", (2.2, 1.4, 0), 30, (-0.3, 0)),
             spawner("Lava", "Lava", (-1.9, -4.3, 0), 3)]
    return {
        "scene": frame_scene("PullThePin_17", walls, [guy((-2.9, 2.0, 0), speed=1.0)], frame_pins(), items),
        "orders": orders([("paper", "Pin 1"), ("floor", "Pin 2")], [["paper", "floor"]]),
        "replays": {
            "solution": replay("The paper pin first: the paper slides off its ramp, falls into the pit and\n"
                               "burns the lava away drop by drop. Then the hero's floor: he drops to the\n"
                               "shelf, walks off it into the pit and picks up the paper that is left.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the hero drops into the lava pit and burns. His floor now\n"
                            "lies across the paper pin's way, so the paper stays locked.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}


@level("PullThePin_18")
def balloon_on_balloon():
    items = [obj("Pieces/WaterBalloon", "Balloon below", (-1.2, -4.54, 0)),
             obj("Pieces/WaterBalloon", "Balloon above", (0.55, -0.5, 0))]
    chars = [guy((-3.2, 2.0, 0)), girl((3.2, -4.9, 0))]
    # No ledge beside the hero's floor: he would stand on its end with his heel
    # and, as often as not, stay up there when his floor goes.
    walls = [w for w in frame_walls() if w["name"] != "Hero ledge"]
    return {
        "scene": frame_scene("PullThePin_18", walls, chars, frame_pins(), items),
        "orders": orders([("balloon", "Pin 1"), ("floor", "Pin 2")], [["balloon", "floor"]]),
        "replays": {
            "solution": replay("The balloon pin first: the upper balloon rolls down its chute and bursts on\n"
                               "the balloon lying on the floor. Then the hero's floor: he drops down and the\n"
                               "girl runs to him over the clear floor.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the girl runs to the hero and into the balloon on the floor.\n"
                            "The hero's floor now lies across the balloon pin's way, so it stays locked.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}


@level("PullThePin_19")
def soldier_in_the_toilet():
    # The soldier waits behind `Pin 1` at the foot of the chute; let go, he slides
    # off it into the toilet below and is flushed away, and the toilet stays shut.
    walls = shelf_walls()
    chars = [guy((-2.9, 2.0, 0), speed=1.0), soldier("Soldier", (0.55, -0.75, 0))]
    items = [obj("Pieces/Toilet", "Toilet", (-1.2, -4.9, 0)),
             obj("Pieces/Blocks/EndPoint", "Chest", (2.6, -4.9, 0))]
    return {
        "scene": frame_scene("PullThePin_19", walls, chars, frame_pins(), items),
        "orders": orders([("soldier", "Pin 1"), ("floor", "Pin 2")], [["soldier", "floor"]]),
        "replays": {
            "solution": replay("The soldier's pin first: he slides down the chute into the toilet and is\n"
                               "flushed away. Then the hero's floor: he walks off the shelf, over the shut\n"
                               "toilet and on to the treasure chest.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the hero walks off the shelf into the toilet and is flushed\n"
                            "away. The floor now lies across the soldier pin's way.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}


@level("PullThePin_7")
def rope_over_the_gun():
    walls = [w for w in frame_walls() if w["name"] != "Hero ledge"]
    cut = (-2.9, 1.7, -1.5, 1.7)
    chars = [guy((-3.6, -4.9, 0)),
             obj("Pieces/RopeCharacter", "Rope girl", (-2.0, 2.25, 0),
                 overrides=[fields("Transform", "Item", position=[0, -1.2, 0])])]
    items = [obj("Traps/FreezeGun", "Freeze gun", (-3.75, -0.54, 0), scale=(1.2, 1.2, 1.2)),
             obj("Pieces/WaterBalloon", "Balloon", (0.55, -0.5, 0)),
             # The first rope: once the pin is out, the hand swipes across it.
             sg.level_hand("Rope tutorial", ((cut[0] + cut[2]) / 2, cut[1], -0.5),
                           [((cut[0] - cut[2]) / 2 - 0.3, 0, 0), ((cut[2] - cut[0]) / 2 + 0.3, 0, 0)],
                           hold=0.2, wait=0.5, speed=1.5, scale=0.6, delay=0.8)]
    items[-1]["components"][1]["touchesBefore"] = 1
    return {
        "scene": scene(walls, chars, [pin("Pin 1", (0.0, 0.3, 0), 0, 1.6, 4.0)], items, ropes=True),
        "orders": orders([("balloon", "Pin 1"), ("cut", cut)], [["balloon", "cut"]]),
        "replays": {
            "solution": replay("The balloon's pin first: the freeze gun on the wall sees the balloon\n"
                               "and spends its one shot on it. Then cut the girl's rope: she drops\n"
                               "past the spent gun and runs to the hero.",
                               "won", [(30, "Pin 1"), (90, cut)]),
            "wrong": replay("The rope first: the girl drops through the freeze gun's line, which\n"
                            "runs just below her feet, and freezes.",
                            "lost", [(30, cut), (90, "Pin 1")]),
        }}


@level("PullThePin_20")
def bridge_under_the_rope():
    walls = [w for w in frame_walls(chute=False) if w["name"] not in ("Floor", "Hero ledge")] + [
        block("Floor_9", "Floor left", (-2.325, -3.65, 0), scale=(0.4056, 1, 1)),
        block("Floor_9", "Floor right", (2.825, -3.65, 0), scale=(0.2944, 1, 1)),
        obj("Pieces/Blocks/DeadZone", "Pit", (0.5, -3.97, 0), scale=(0.19, 1, 1))]
    cut = (-0.3, -1.25, 1.3, -1.25)
    chars = [guy((-3.2, -3.4, 0)),
             obj("Pieces/RopeCharacter", "Rope girl", (0.5, -0.65, 0),
                 overrides=[fields("Transform", "Item", position=[0, -1.2, 0])])]
    pins = [pin("Bridge", (1.6, -3.55, 0), 90, 2.0, 2.1)]
    return {
        "scene": scene(walls + pit_dressing(-3.2), chars, pins, [], ropes=True),
        "orders": orders([("bridge", "Bridge"), ("cut", cut)], [["bridge", "cut"]]),
        "replays": {
            "solution": replay("The bridge first: the pin slides out across the pit under the girl.\n"
                               "Then cut her rope: she drops onto it and runs to the hero.",
                               "won", [(30, "Bridge"), (90, cut)]),
            "wrong": replay("The rope first: the girl drops straight into the pit before the bridge\n"
                            "can slide under her.",
                            "lost", [(30, cut), (90, "Bridge")]),
        }}


@level("PullThePin_21")
def gate_locks_the_bridge():
    walls = [w for w in frame_walls(chute=False) if w["name"] not in ("Floor", "Hero ledge")] + [
        block("Floor_9", "Floor left", (-2.325, -3.65, 0), scale=(0.4056, 1, 1)),
        block("Floor_9", "Floor right", (2.825, -3.65, 0), scale=(0.2944, 1, 1)),
        obj("Pieces/Blocks/DeadZone", "Pit", (0.5, -3.97, 0), scale=(0.19, 1, 1))]
    cut = (0.3, -1.25, 1.5, -1.25)
    chars = [guy((3.2, -3.4, 0), direction=(-1, 0)),
             obj("Pieces/RopeCharacter", "Rope girl", (0.5, -0.65, 0),
                 overrides=[fields("Transform", "Item", position=[0, -1.2, 0])])]
    pins = [pin("Gate", (1.9, -2.2, 0), 0, 1.35, 1.8),
            pin("Bridge", (-0.6, -3.55, 0), -90, 2.0, 2.1)]
    return {
        "scene": scene(walls + pit_dressing(3.2), chars, pins, [], ropes=True),
        "orders": orders([("gate", "Gate"), ("bridge", "Bridge"), ("cut", cut)], [["gate", "bridge", "cut"]]),
        "replays": {
            "solution": replay("The hero's gate first: it stood in the bridge's way, so the bridge can\n"
                               "now slide out under the girl. Then cut her rope: she drops onto the\n"
                               "bridge and runs to the hero.",
                               "won", [(30, "Gate"), (80, "Bridge"), (130, cut)]),
            "wrong": replay("The bridge first: the gate stands in its way and it only clanks. The\n"
                            "girl, cut down, drops straight into the pit.",
                            "lost", [(30, "Bridge"), (80, "Gate"), (130, cut)]),
        }}


@level("PullThePin_22")
def soldier_runs_into_the_toilet():
    # The hero stands on his floor high over a toilet, the girl waits beyond it and
    # a soldier behind the gate. Raised, the gate shows him the girl: he runs at
    # her and into the toilet, which is then shut. The floor, pulled, ends across
    # the gate's way, so the hero dropped first is flushed and the gate stays down.
    walls = outer_walls()
    # Raised, the gate's head stops 0.05 under the floor's strip, so the floor
    # slides over it, while the gate's way reaches 0.05 into the floor's bar.
    chars = [guy((-2.1, 3.0, 0)), girl((-3.6, -4.9, 0), direction=(1, 0)), soldier("Soldier", (0.35, -4.9, 0))]
    pins = [pin("Gate", (-0.3, -2.5, 0), 0, 1.85, 4.81),
            pin("Floor", (-1.5, 3.0, -0.2), -90, 1.8, 2.0)]  # nearer: the raised gate's touch area reaches it
    items = [obj("Pieces/Toilet", "Toilet", (-1.9, -4.9, 0))]
    return {
        "scene": scene(walls + hall_dressing(-4.9, crate("Crate", 3.6, -4.9)), chars, pins, items),
        "orders": orders([("gate", "Gate"), ("floor", "Floor")], [["gate", "floor"]]),
        "replays": {
            "solution": replay("The gate first: the soldier sees the girl, runs at her and into the toilet,\n"
                               "and is flushed away. Then the hero's floor: he drops onto the shut toilet\n"
                               "and the girl runs to him.",
                               "won", [(30, "Gate"), (90, "Floor")]),
            "wrong": replay("The floor first: the hero drops into the toilet and is flushed away. His\n"
                            "floor now lies across the gate's way.",
                            "lost", [(30, "Floor"), (90, "Gate")]),
        }}


# ------------------------------------------- levels 24 to 27: bad boys and ties
#
# Each of these puts the danger behind a pin whose way the right first move
# blocks for good, so a quick wrong second tap only clanks.


def low_floor_frame(hero_y):
    """The frame's walls without the chute, the hero's ledge at his height."""
    walls = [w for w in frame_walls(chute=False) if w["name"] != "Hero ledge"]
    walls.append(block("Floor_2", "Hero ledge", (-3.7, hero_y - 0.2, 0), scale=(0.4, 1, 1)))
    return walls


@level("PullThePin_24")
def soldier_behind_the_slow_gate():
    # The gate stands between the hero and the soldier and rises slowly; the
    # barrier below it stands in a slot of the floor, its way up blocked by the
    # gate's foot. Tapped while the gate rises, the barrier's tap waits for the
    # gate's arrival and it comes up at once, in the very frame the soldier looks
    # round and sees the hero, so it stands in his way whatever the pace of the
    # taps. The gate alone lets him catch the hero before the girl gets there.
    floor, slot = -2.4, 0.3
    walls = outer_walls() + [floor_span("Hall floor left", -4.15, slot - 0.2, floor),
                             floor_span("Hall floor right", slot + 0.2, 4.15, floor)]
    chars = [guy((-0.6, floor, 0)), girl((-3.7, floor, 0), direction=(1, 0)),
             soldier("Soldier", (1.6, floor, 0))]
    # The barrier's head lies flush with the floor; raised, its bar stands 1.5
    # over it. The gate's foot stops 0.9 over the floor, inside the barrier's
    # way and just above the barrier's knob for the gate's touch area (nothing
    # looks round before the gate arrives, so the gap under it shows nothing);
    # the gate rises 2.4 in 4.6 s, longer than the slowest second tap. Its knob
    # stands 4.4 above the barrier's, outside the barrier's touch area.
    pins = [pin("Gate", (slot, floor + 3.9, 0), 0, 3.0, 2.4, move_timer=4.6),
            pin("Barrier", (slot, floor - 0.5, 0), 0, 1.4, 1.5)]
    props = crate("Crate", 3.75, floor) + crate("Crate", 3.7, floor + 0.7, size=0.55) + barrel("Barrel", 2.8, floor)
    props += [prop("Earth", (0, -3.9, 1.0), (8.3, 3.0, 0.4), "RockDark", layer="Background")]
    moves = [("gate", "Gate"), ("barrier", "Barrier")]
    return {
        "scene": scene(walls + hall_dressing(floor, props), chars, pins, [ceiling_lamp(-2.2)]),
        "orders": orders(moves, [["gate", "barrier"]]),
        "replays": {
            "solution": replay("The gate first, then the barrier while the gate still rises: the tap\n"
                               "waits for the gate's arrival, and the barrier comes up out of the floor\n"
                               "as the soldier sees the hero. He runs into it; the girl runs to the hero.",
                               "won", [(30, "Gate"), (90, "Barrier")]),
            "wrong": replay("The barrier first: the gate's foot stands in its way and it only clanks.\n"
                            "The gate rises, the soldier sees the hero and catches him.",
                            "lost", [(30, "Barrier"), (90, "Gate")]),
            "gate-alone": replay("The gate alone: the soldier sees the hero as it arrives and catches him\n"
                                 "before the girl gets there.",
                                 "lost", [(30, "Gate")]),
        }}


def prop_parts(name, pos, parts):
    """A prop of plain shapes, without colliders: parts are (name, shape, position,
    scale, material); a material without a folder is one of the pieces'."""
    children = [{"name": n, "transform": {"position": list(at), "scale": list(size)},
                 "components": [{"$type": "MeshFilter", "primitive": shape},
                                {"$type": "MeshRenderer", "materials": [
                                    {"$asset": P + ("" if "/" in mat else "Pieces/Materials/") + mat}]}]}
                for n, shape, at, size, mat in parts]
    return {"name": name, "transform": {"position": list(pos)}, "children": children}


def ceiling_lamp(x):
    """A lamp hanging from the roof, to the top of the play area."""
    return prop_parts("Lamp", (x, 4.9, 0.8), [
        ("Cord", "Cube", (0, -0.5, 0), (0.04, 1.0, 0.04), "IronDark"),
        ("Shade", "Sphere", (0, -1.05, 0), (0.7, 0.35, 0.7), "Gold"),
        ("Bulb", "Sphere", (0, -1.2, 0), (0.22, 0.22, 0.22), "Porcelain")])


def crates(x, y):
    """Two crates stacked behind what stands at (x, y)."""
    return prop_parts("Crates", (x, y, 0.7), [
        ("Crate low", "Cube", (0, 0.4, 0), (0.8, 0.8, 0.6), "Wood"),
        ("Crate low band", "Cube", (0, 0.4, -0.31), (0.8, 0.1, 0.02), "WoodDark"),
        ("Crate high", "Cube", (0.1, 1.15, 0), (0.7, 0.7, 0.55), "Wood"),
        ("Crate high band", "Cube", (0.1, 1.15, -0.285), (0.7, 0.1, 0.02), "WoodDark")])


def lab_table(x, y):
    """The scientist's bench, with his flasks, behind him."""
    return prop_parts("Lab bench", (x, y, 0.7), [
        ("Top", "Cube", (0, 0.9, 0), (1.3, 0.08, 0.5), "WoodDark"),
        ("Leg left", "Cube", (-0.58, 0.45, 0), (0.08, 0.9, 0.08), "WoodDark"),
        ("Leg right", "Cube", (0.58, 0.45, 0), (0.08, 0.9, 0.08), "WoodDark"),
        ("Flask", "Sphere", (-0.35, 1.1, 0), (0.3, 0.3, 0.3), "BadBoys/Materials/PoisonGlass"),
        ("Flask neck", "Cube", (-0.35, 1.3, 0), (0.08, 0.16, 0.08), "BadBoys/Materials/PoisonGlass"),
        ("Bottle", "Cube", (0.3, 1.12, 0), (0.16, 0.36, 0.16), "BadBoys/Materials/PoisonGlass"),
        ("Cork", "Cube", (0.3, 1.33, 0), (0.1, 0.06, 0.1), "BadBoys/Materials/Cork")])


def chair(pos):
    """A wooden chair behind a character sitting at pos, the ropes in front of her."""
    x, y, _ = pos
    return prop_parts("Chair", (x, y, 0.35), [
        ("Seat", "Cube", (0, 0.55, 0), (0.8, 0.1, 0.5), "Wood"),
        ("Back", "Cube", (0, 1.15, 0.22), (0.8, 0.9, 0.08), "Wood"),
        ("Back top", "Cube", (0, 1.6, 0.2), (0.9, 0.1, 0.12), "WoodDark"),
        ("Leg left", "Cube", (-0.34, 0.25, 0), (0.08, 0.5, 0.08), "WoodDark"),
        ("Leg right", "Cube", (0.34, 0.25, 0), (0.08, 0.5, 0.08), "WoodDark"),
        ("Rope high", "Cube", (0, 0.95, -0.62), (0.72, 0.06, 0.06), "Rope"),
        ("Rope low", "Cube", (0, 0.7, -0.62), (0.72, 0.06, 0.06), "Rope")])


@level("PullThePin_25")
def girl_on_the_chair():
    items = [obj("Traps/FreezeGun", "Freeze gun", (-3.7, -4.4, 0), rot=[0, 0, 45], scale=(1.2, 1.2, 1.2)),
             obj("Pieces/WaterBalloon", "Balloon", (0.55, -0.5, 0)),
             chair((-2.2, -4.9, 0)), ceiling_lamp(2.6)]
    chars = [guy((-3.0, 2.0, 0)), girl((-2.2, -4.9, 0), tieState=2)]
    return {
        "scene": frame_scene("PullThePin_25", frame_walls(), chars, frame_pins(), items),
        "orders": orders([("balloon", "Pin 1"), ("floor", "Pin 2")], [["balloon", "floor"]]),
        "replays": {
            "solution": replay("The balloon's pin first: the freeze gun under the girl's chair sees the\n"
                               "balloon and spends its one shot on it. Then the hero's floor: he drops\n"
                               "beside the girl tied to her chair and frees her.",
                               "won", [(30, "Pin 1"), (90, "Pin 2")]),
            "wrong": replay("The floor first: the hero drops through the freeze gun's line and\n"
                            "freezes in front of the girl. The floor now lies across the balloon\n"
                            "pin's way.",
                            "lost", [(30, "Pin 2"), (90, "Pin 1")]),
        }}


@level("PullThePin_27")
def sandwich_gun():
    # As 24: the hero's floor, pulled, lies across the gate's way. The gun's line
    # runs along the floor through the gate's bar.
    walls = low_floor_frame(0.0) + [block("Wall_2", "Ledge stop", (-1.9, 1.3, 0))]
    chars = [guy((-2.7, 0.0, 0), speed=1.0), soldier("Soldier", (1.0, -4.9, 0))]
    # Raised, the gate's head stops 0.05 under the floor's touch strip (0.18 wide),
    # so the floor slides by it; its way still reaches 0.05 into the floor's bar.
    pins = [pin("Gate", (0.0, -3.2, 0), 0, 1.2, 2.51),
            pin("Floor", (-1.6, 0.0, 0), -90, 1.8, 2.4)]
    items = [obj("Traps/SandwichGun", "Sandwich gun", (-3.85, -4.28, 0)),
             obj("Pieces/Blocks/EndPoint", "Chest", (3.0, -4.9, 0)),
             ceiling_lamp(1.5), crates(3.6, -4.9)]
    return {
        "scene": scene(walls, chars, pins, items),
        "orders": orders([("gate", "Gate"), ("floor", "Floor")], [["gate", "floor"]]),
        "replays": {
            "solution": replay("The gate first: the sandwich gun sees the soldier behind it and fires;\n"
                               "the sandwich turns him into a fat guy. Then the hero's floor: he drops\n"
                               "past the spent gun and walks to the treasure chest.",
                               "won", [(30, "Gate"), (90, "Floor")]),
            "wrong": replay("The floor first: the hero drops in front of the sandwich gun and turns\n"
                            "into a fat guy. The floor now lies across the gate's way.",
                            "lost", [(30, "Floor"), (90, "Gate")]),
        }}


@level("PullThePin_26")
def shield_before_the_bottle():
    # The shield hangs high over the scientist's line and is pulled down until
    # its tip stands at his hand's height, over his eyes' line: he still sees
    # the girl across the room, but his one bottle bursts on the tip. The hero's
    # floor, pulled, ends across the shield's way, so the shield must come first.
    walls = [w for w in frame_walls(chute=False) if w["name"] != "Hero ledge"]
    chars = [guy((-0.15, 0.0, 0)), girl((3.3, -4.9, 0)), scientist("Scientist", (-3.5, -4.9, 0))]
    # A short floor, so that its knob stands right of the shield's touch area;
    # the shield's knob stands above the floor's.
    pins = [pin("Shield", (-2.7, 1.7, 0), 180, 2.6, 5.7),
            pin("Floor", (-1.0, 0.0, 0), 90, 1.2, 2.0)]
    return {
        "scene": scene(walls, chars, pins, [ceiling_lamp(1.5), lab_table(-3.4, -4.9)]),
        "orders": orders([("shield", "Shield"), ("floor", "Floor")], [["shield", "floor"]]),
        "replays": {
            "solution": replay("The shield first: it comes down in front of the scientist, who sees the\n"
                               "girl and throws; his bottle bursts on the shield's tip. Then the hero's\n"
                               "floor: he drops, and the girl runs to him past the spent scientist.",
                               "won", [(30, "Shield"), (90, "Floor")]),
            "wrong": replay("The floor first: the scientist throws, and his bottle turns the hero, just\n"
                            "landed in its way, into a duck. The pulled floor lies across the\n"
                            "shield's way.",
                            "lost", [(30, "Floor"), (90, "Shield")]),
        }}


# ------------------------------------------------- dressing (props, backdrop)
# Props carry no collider: they sit behind the play (z > 0) and touch nothing.

def prop(name, pos, scale, material, primitive="Cube", rot=None, layer=None):
    """A prop; layer "Background" for a panel behind liquids (the main camera draws over them)."""
    o = sg.primitive(primitive, P + "Pieces/Materials/" + material, name, pos, scale, rot)
    if not layer:
        return o
    # The pin levels' scenes name a prop's layer before its components.
    return {"name": name, "transform": o["transform"], "layer": layer, "components": o["components"]}


def backdrop(name, pos, scale, texture="Shapes/panel", color=None):
    """A flat picture on the background layer, behind everything in the level."""
    sr = {"$type": "SpriteRenderer", "sprite": {"$asset": "Textures/Generated/" + texture}}
    if color is not None:
        sr["color"] = list(color)
    return {"name": name, "layer": "Background", "transform": {"position": list(pos), "scale": list(scale)},
            "components": [sr]}


def brick_wall(x0, x1, y0, y1, z=18, color=(0.93, 0.86, 0.76, 1)):
    """Tiles of the bricks picture (2.56 x 1.28 each) over a rectangle of the backdrop."""
    out, y, row = [], y0, 0
    while y < y1 - 0.01:
        x = x0 - (0.64 if row % 2 else 0.0)
        while x < x1 - 0.01:
            out.append(backdrop("Bricks", (x + 1.28, y + 0.64, z), (1, 1, 1), "Walls/bricks", color))
            x += 2.56
        y += 1.28
        row += 1
    return out


def crate(name, x, y_floor, size=0.7, z=0.6):
    c = y_floor + size / 2
    return [prop(name, (x, c, z), (size, size, 0.6), "Wood"),
            prop(name + " slat", (x, c, z - 0.31), (size * 1.12, 0.09, 0.02), "WoodDark", rot=[0, 0, 45]),
            prop(name + " slat", (x, c, z - 0.31), (size * 1.12, 0.09, 0.02), "WoodDark", rot=[0, 0, -45]),
            prop(name + " rim", (x, c, z + 0.01), (size + 0.08, size + 0.08, 0.58), "Edge")]


def barrel(name, x, y_floor, z=0.7):
    return [prop(name, (x, y_floor + 0.45, z), (0.6, 0.45, 0.6), "WoodDark", primitive="Cylinder"),
            prop(name + " hoop", (x, y_floor + 0.25, z - 0.02), (0.64, 0.03, 0.64), "IronDark", primitive="Cylinder"),
            prop(name + " hoop", (x, y_floor + 0.65, z - 0.02), (0.64, 0.03, 0.64), "IronDark", primitive="Cylinder")]


def lamp(name, x, y_top, drop=1.0, z=0.8):
    return [prop(name + " chain", (x, y_top - drop / 2, z), (0.04, drop, 0.04), "IronDark"),
            prop(name + " shade", (x, y_top - drop, z), (0.5, 0.18, 0.3), "IronDark"),
            prop(name + " bulb", (x, y_top - drop - 0.14, z), (0.22, 0.22, 0.22), "Gold", primitive="Sphere")]


def spikes(name, x0, x1, y, z=0.4):
    out, n = [], max(1, int(round((x1 - x0) / 0.36)))
    for i in range(n):
        x = x0 + (i + 0.5) * (x1 - x0) / n
        out.append(prop(name, (x, y, z), (0.24, 0.24, 0.2), "Iron", rot=[0, 0, 45]))
    return out


def rope_beam(x0, x1, y, z=0.5):
    """The wooden beam a rope hangs from, braced to the walls."""
    mid, length = (x0 + x1) / 2, x1 - x0
    return [prop("Beam", (mid, y, z), (length, 0.26, 0.4), "Wood"),
            prop("Beam rim", (mid, y, z + 0.01), (length + 0.06, 0.32, 0.38), "Edge"),
            prop("Brace", (x0 + 0.35, y - 0.35, z), (0.9, 0.14, 0.3), "WoodDark", rot=[0, 0, -45]),
            prop("Brace", (x1 - 0.35, y - 0.35, z), (0.9, 0.14, 0.3), "WoodDark", rot=[0, 0, 45])]


def pit_dressing(hero_x):
    """Levels 20 to 22: a stone hall over a spiked pit, a rope beam, crates and lamps."""
    d = brick_wall(-4.9, 4.9, -3.4, 5.0)
    for x in (-2.2, 2.4):
        d += [backdrop("Window frame", (x, 2.3, 17.5), (0.62, 0.8, 1), "Shapes/panel", (0.36, 0.25, 0.16, 1)),
              backdrop("Window", (x, 2.3, 17), (0.52, 0.7, 1), "Shapes/panel", (0.2, 0.3, 0.55, 1))]
    d += [backdrop("Moon", (2.55, 2.6, 16.5), (0.2, 0.2, 1), "Shapes/circle", (1.0, 0.95, 0.7, 1)),
          backdrop("Star", (-2.35, 2.7, 16.5), (0.06, 0.06, 1), "Shapes/circle", (1.0, 1.0, 0.9, 1)),
          backdrop("Star", (-2.0, 2.1, 16.5), (0.05, 0.05, 1), "Shapes/circle", (1.0, 1.0, 0.9, 1))]
    # earth under the floors and the dark pit between them
    d += [prop("Earth", (-2.325, -4.55, 1.0), (3.65, 1.5, 0.4), "RockDark", layer="Background"),
          prop("Earth", (2.825, -4.55, 1.0), (2.65, 1.5, 0.4), "RockDark", layer="Background"),
          prop("Pit", (0.5, -4.55, 1.2), (2.0, 1.5, 0.4), "IronDark", layer="Background")]
    d += spikes("Spike", -0.45, 1.45, -4.25)
    d += rope_beam(-0.7, 1.7, -0.5)
    d += lamp("Lamp", -2.6, 5.0, 1.2) + lamp("Lamp", 3.1, 5.0, 1.2)
    side = -1 if hero_x < 0 else 1
    d += crate("Crate", -side * 3.6, -3.4) + crate("Crate", -side * 3.6, -2.7, size=0.55)
    d += barrel("Barrel", side * 3.85, -3.4)
    return [{"name": "Decor", "children": d}]



# ------------------------------------------ levels 4 and 5, and 28 to 30

def outer_walls():
    return [block("Floor_9", "Floor", (0, -5.15, 0)),
            block("Wall_16", "Left wall", (-4.35, 0, 0), scale=(1, 0.675, 1)),
            block("Wall_16", "Right wall", (4.35, 0, 0), scale=(1, 0.675, 1)),
            block("Floor_9", "Roof", (0, 5.15, 0))]


def floor_span(name, x0, x1, top):
    """A floor whose top is at `top`, from x0 to x1 (Floor_9 stretched along its length)."""
    return block("Floor_9", name, ((x0 + x1) / 2, top - 0.25, 0), scale=((x1 - x0) / 9.0, 1, 1))


def wall_span(name, x, y0, y1):
    """A wall (0.4 thick) at x from y0 to y1 (Wall_8 stretched along its length)."""
    return block("Wall_8", name, (x, (y0 + y1) / 2, 0), scale=(1, (y1 - y0) / 8.0, 1))


def hall_dressing(floor_top, props):
    d = brick_wall(-4.9, 4.9, floor_top, 5.0)
    d += lamp("Lamp", -2.4, 5.0, 1.0) + lamp("Lamp", 2.6, 5.0, 1.0)
    return [{"name": "Decor", "children": d + props}]


@level("PullThePin_4")
def gas_under_the_floor():
    # The hero stands on the lid of a gas chamber; the gate to the girl stands in a
    # slot of the floor and is pulled down into it. Down, its foot lies across the
    # lid's way, so the lid can no longer be pulled.
    top = 0.7
    walls = outer_walls() + [
        floor_span("Ledge", -4.15, -3.5, top - 0.14),
        floor_span("Floor left of the gate", -0.9, 1.8, top),
        floor_span("Floor right of the gate", 2.2, 4.15, top),
        wall_span("Chamber wall", -1.1, -1.5, top - 0.2),
        floor_span("Chamber floor", -4.15, -0.9, -1.3)]
    chars = [guy((-2.6, 0.5, 0)), girl((3.3, 0.5, 0))]
    pins = [pin("Gate", (2.0, 1.3, 0), 180, 1.6, 2.25),
            pin("Lid", (-1.3, 0.5, 0), -90, 2.2, 3.0)]
    items = [spawner("Gas", "Gas", (-2.3, -0.7, 0), 30)]
    props = crate("Crate", 3.8, top) + barrel("Barrel", -3.85, top)
    props += [prop("Earth", (0, -3.2, 1.0), (8.3, 3.6, 0.4), "RockDark", layer="Background"),
              prop("Chamber back", (-2.6, -0.3, 1.2), (3.1, 2.0, 0.4), "IronDark", layer="Background")]
    return {
        "scene": scene(walls + hall_dressing(top, props), chars, pins, items),
        "orders": orders([("gate", "Gate"), ("lid", "Lid")], [["gate", "lid"]]),
        "replays": {
            "solution": replay("The gate first: it slides down into the floor and the girl runs over\n"
                               "it to the hero. Its foot now lies across the lid's way, so the lid\n"
                               "under the hero only clanks.",
                               "won", [(30, "Gate"), (90, "Lid")]),
            "wrong": replay("The lid first: the hero drops into the gas chamber under it.",
                            "lost", [(30, "Lid"), (90, "Gate")]),
        }}


@level("PullThePin_5")
def cave_lifts_the_girl():
    # The girl waits in the cave pin, down in a shaft beside a lava pit. The bridge
    # slides over the cave's shaft and on across the pit; the cave, once up, lies
    # across the bridge's way.
    top = 0.5
    walls, pins, props = cave_and_bridge(top)
    chars = [guy((3.2, top, 0), direction=(-1, 0)), girl((-0.3, top - 3.66, 0))]
    items = [spawner("Lava", "Lava", (1.25, -4.4, 0), 12)]
    return {
        "scene": scene(walls + hall_dressing(top, props), chars, pins, items),
        "orders": orders([("bridge", "Bridge"), ("cave", "Cave")], [["bridge", "cave"]]),
        "replays": {
            "solution": replay("The bridge first: it slides over the cave's shaft and on across the\n"
                               "lava pit. Then the cave lifts the girl up to the floor and she runs\n"
                               "over the bridge to the hero.",
                               "won", [(30, "Bridge"), (90, "Cave")]),
            "wrong": replay("The cave first: it lifts the girl up, she sees the hero and runs into\n"
                            "the lava pit. The cave now stands across the bridge's way.",
                            "lost", [(30, "Cave"), (90, "Bridge")]),
        }}



def cave_and_bridge(top=0.5, bar=-0.9):
    """Level 5's hall: the cave pin down its shaft, the bridge left of it, the lava pit."""
    walls = outer_walls() + [
        floor_span("Left floor", -4.15, -2.4, top - 0.3),
        wall_span("Shaft left", -2.2, -4.95, top - 0.4),
        wall_span("Shaft right", 0.5, -4.95, top),
        floor_span("Right floor", 1.8, 4.15, top),
        wall_span("Pit right", 2.0, -4.95, top - 0.4)]
    cave = pin("Cave", (bar, top - 1.8, 0), 0, 2.0, 3.66, move_timer=0.5, template="Core/CavePin")
    cave["overrides"] += [fields("Transform", "UpperPlatform", position=[0, -0.15, 0], scale=[1, 2.0, 1]),
                          fields("Transform", "LowerPlatform", position=[0, -2.0, 0], scale=[1, 2.0, 1])]
    cave["overrides"] += [fields("Transform", plat + "/" + end, scale=[0.4, 0.2, 0.4])
                          for plat in ("UpperPlatform", "LowerPlatform") for end in ("LeftEnd", "RightEnd")]
    # 0.9 long, so its touch area (1 past the tail) ends inside the play area.
    pins = [pin("Bridge", (bar - 1.75, top - 0.14, 0), -90, 0.9, 4.0), cave]
    props = crate("Crate", 3.85, top) + barrel("Barrel", -3.85, top - 0.3)
    props += [prop("Earth", (-3.3, -2.25, 1.0), (1.9, 5.4, 0.4), "RockDark", layer="Background"),
              prop("Earth", (3.1, -2.25, 1.0), (2.1, 5.4, 0.4), "RockDark", layer="Background"),
              prop("Shaft back", (-0.85, -2.25, 1.2), (2.7, 5.4, 0.4), "IronDark", layer="Background"),
              prop("Pit back", (1.25, -2.25, 1.2), (1.5, 5.4, 0.4), "RockDark", layer="Background")]
    return walls, pins, props


@level("PullThePin_28")
def cave_lifts_the_soldier():
    # The soldier waits in the cave pin, down on the hall floor between the hero
    # and the girl's ledge; the cave's bar hides the hero from him. Lifted, the
    # cave carries him up out of the way (its lower platform ends above the
    # girl's head); the girl's ledge, pulled next, drops her to the floor and she
    # runs under the cave to the hero. Pulled first, the ledge ends across the
    # line its upper right cap sweeps, so the cave stays down for good and the
    # soldier sees the girl land.
    floor = -3.0
    bar = -1.0
    walls = outer_walls() + [floor_span("Hall floor", -4.15, 4.15, floor)]
    cave = pin("Cave", (bar, floor + 1.86, 0), 0, 2.0, 2.2, move_timer=0.5, template="Core/CavePin")
    cave["overrides"] += [fields("Transform", "UpperPlatform", position=[0, -0.15, 0], scale=[1, 2.0, 1]),
                          fields("Transform", "LowerPlatform", position=[0, -2.0, 0], scale=[1, 2.0, 1])]
    cave["overrides"] += [fields("Transform", plat + "/" + end, scale=[0.4, 0.2, 0.4])
                          for plat in ("UpperPlatform", "LowerPlatform") for end in ("LeftEnd", "RightEnd")]
    # Pulled 2.3 to the left, its head stops 0.9 right of the cave's bar: over
    # the cave's right caps, and short of the raised cave's bar.
    ledge = pin("Ledge", (bar + 3.2, 0.5, 0), 90, 1.35, 2.3)
    chars = [guy((-3.3, floor, 0)), girl((2.9, 0.65, 0)), soldier("Soldier", (bar + 0.55, floor, 0))]
    props = crate("Crate", 3.8, floor) + crate("Crate", 3.75, floor + 0.7, size=0.55) + barrel("Barrel", -3.9, floor)
    props += [prop("Earth", (0, -4.2, 1.0), (8.3, 2.4, 0.4), "RockDark", layer="Background"),
              prop("Cave back", (bar, -1.05, 1.2), (2.2, 4.1, 0.4), "IronDark", layer="Background")]
    moves = [("cave", "Cave"), ("ledge", "Ledge")]
    return {
        "scene": scene(walls + hall_dressing(floor, props), chars, [ledge, cave], []),
        "orders": orders(moves, [["cave", "ledge"]]),
        "replays": {
            "solution": replay("The cave first: it lifts the soldier up out of the way. Then the girl's\n"
                               "ledge: she drops to the floor, sees the hero and runs under the cave to him.",
                               "won", [(30, "Cave"), (90, "Ledge")]),
            "wrong": replay("The ledge first: the girl drops beside the soldier, who sees her and\n"
                            "catches her. The pulled ledge lies across the cave's way, so it only clanks.",
                            "lost", [(30, "Ledge"), (90, "Cave")]),
        }}

# --------------------------------------- level 30: the gun behind the gate
#
# The hero stands on his floor pin at the right, the girl waits on the floor
# below, and a gun on the left wall looks along the floor through the bar of a
# gate at x = 0. Pulled, the floor lies across the gate's way; raised, the gate
# lies across the floor's. (Level 29, written among these helpers, has a
# layout of its own.)


def gun_hall(hero_y):
    walls = [w for w in frame_walls(chute=False) if w["name"] != "Hero ledge"]
    walls.append(block("Floor_2", "Hero ledge", (3.7, hero_y - 0.2, 0), scale=(0.4, 1, 1)))
    return walls


def gun_hall_dressing():
    """A brick hall with lamps, a window over the hero and crates in front of the gun."""
    d = brick_wall(-4.9, 4.9, -4.9, 5.0)
    d += [backdrop("Window frame", (2.4, 2.6, 17.5), (0.62, 0.8, 1), "Shapes/panel", (0.36, 0.25, 0.16, 1)),
          backdrop("Window", (2.4, 2.6, 17), (0.52, 0.7, 1), "Shapes/panel", (0.2, 0.3, 0.55, 1)),
          backdrop("Moon", (2.55, 2.85, 16.5), (0.2, 0.2, 1), "Shapes/circle", (1.0, 0.95, 0.7, 1))]
    d += lamp("Lamp", -2.4, 5.0, 1.2) + lamp("Lamp", 1.0, 5.0, 1.0)
    d += crate("Crate", -2.5, -4.9) + crate("Crate", -2.45, -4.2, size=0.55)
    d += barrel("Barrel", 3.85, -4.9)
    d += [prop("Gun shelf", (-3.75, -4.5, 0.5), (0.8, 0.08, 0.4), "WoodDark")]
    return [{"name": "Decor", "children": d}]


def gun_hall_pins(floor_travel=2.4):
    # Raised, the gate's head ends at y = 0.8, across the floor's way; the floor,
    # pulled, ends with its bar from -0.8 to 1.0 across the gate's.
    return [pin("Gate", (0.0, -3.2, 0), 0, 1.2, 4.0),
            pin("Floor", (1.6, 0.0, 0), 90, 1.8, floor_travel)]


@level("PullThePin_29")
def girl_walks_to_the_roof_gun():
    # A fire gun on the roof looks straight down at x = 0.7. The girl walks by
    # herself, slowly, in her cell behind the gate; raised, the gate lets her
    # walk on towards the gun's line, which she reaches some 9 s later. The hero
    # walks too, held in place on his floor between two stops; dropped, he lands
    # in her way, they see each other and meet short of the line. Dropped while
    # she is still shut in, he sees nobody and walks into the line himself; his
    # floor, pulled, lies across the gate's way.
    floor, high = -4.4, -0.3
    walls = outer_walls() + [floor_span("Hall floor", -4.15, 4.15, floor),
                             block("Wall_2", "Stop left", (-1.8, high + 1.3, 0)),
                             block("Wall_2", "Stop right", (-0.6, high + 1.3, 0))]
    chars = [guy((-1.2, high, 0), speed=1.0, direction=(1, 0)),
             girl((-3.75, floor, 0), speed=0.5, direction=(1, 0))]
    # Raised, the gate's head stops 0.69 under the hero's floor, inside the
    # floor's way only once the floor is out. The floor's knob stands right of
    # the gate's touch area, and its bar's tail short of the gun's line.
    pins = [pin("Gate", (-3.2, floor + 1.7, 0), 0, 1.6, 1.71),
            pin("Floor", (-1.55, high, 0), 90, 1.8, 2.2)]
    items = [obj("Traps/FireGun", "Fire gun", (0.7, 4.55, 0), rot=[0, 0, -90], scale=(1.2, 1.2, 1.2))]
    props = crate("Crate", 3.75, floor) + barrel("Barrel", 2.8, floor)
    props += [prop("Earth", (0, -4.9, 1.0), (8.3, 1.0, 0.4), "RockDark", layer="Background")]
    return {
        "scene": scene(walls + hall_dressing(floor, props), chars, pins, items),
        "orders": orders([("gate", "Gate"), ("floor", "Floor")], [["gate", "floor"]], limit=16),
        "replays": {
            "solution": replay("The gate first: the girl walks out slowly towards the fire gun's line.\n"
                               "Then the hero's floor: he lands in her way, they see each other and\n"
                               "meet short of the line.",
                               "won", [(30, "Gate"), (90, "Floor")], limit=16),
            "wrong": replay("The floor first: the hero lands with the girl still shut in, sees\n"
                            "nobody and walks into the gun's line. The floor now lies across the\n"
                            "gate's way.",
                            "lost", [(30, "Floor"), (90, "Gate")], limit=16),
            "gate-alone": replay("The gate alone: the girl walks on into the fire gun's line.",
                                 "lost", [(30, "Gate")], limit=16),
        }}


@level("PullThePin_30")
def bolt_gate_and_freeze_gun():
    # The gun hall with a freeze gun and a bolt: a pin pulled down at x = -1.35 stands
    # across the end of the floor's way, so the floor only clanks until the bolt
    # is out; the gate, raised at any time, shows the gun the girl.
    walls = gun_hall(0.0)
    chars = [guy((3.0, 0.0, 0), direction=(-1, 0)), girl((1.2, -4.9, 0), direction=(1, 0))]
    items = [obj("Traps/FreezeGun", "Freeze gun", (-3.85, -4.28, 0), scale=(1.2, 1.2, 1.2))]
    pins = [pin("Bolt", (-1.35, -1.3, 0), 180, 1.6, 2.0)] + gun_hall_pins(2.5)
    moves = [("bolt", "Bolt"), ("floor", "Floor"), ("gate", "Gate")]
    return {
        "scene": scene(walls + gun_hall_dressing(), chars, pins, items),
        "orders": orders(moves, [["bolt", "floor", "gate"]], limit=16),
        "replays": {
            "solution": replay("The bolt first: it stood across the end of the hero's floor's way. Then\n"
                               "the floor: the hero drops beside the girl, who runs to him. The floor\n"
                               "now lies across the gate's way, so the freeze gun stays behind it.",
                               "won", [(30, "Bolt"), (90, "Floor"), (150, "Gate")], limit=16),
            "wrong": replay("The floor first: the bolt stands in its way and it only clanks. The\n"
                            "bolt comes out, and the gate shows the freeze gun the girl.",
                            "lost", [(30, "Floor"), (90, "Bolt"), (150, "Gate")], limit=16),
        }}


import more_levels  # noqa: E402,F401  (levels 31 on, on layouts of their own)


def main(root):
    only = sys.argv[2:] if len(sys.argv) > 2 else None
    for name, fn in LEVELS.items():
        if only and name not in only:
            continue
        out = fn()
        sg.write_scene(root, name, out["scene"])
        sg.write_orders(root, name, out["orders"])
        sg.write_replays(root, name, out["replays"], replace=True)


if __name__ == "__main__":
    main(sg.repo_arg(sys.argv))
