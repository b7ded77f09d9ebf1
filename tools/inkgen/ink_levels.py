#!/usr/bin/env python3
"""Writes the colour-fill levels: the pictures list (tools/inkgen/ink.json, drawn
at build time by lumafox-inkgen), the object templates and materials, the HUD
template "UI/HUD/Ink", the level scenes and each level's recorded scripts.

A picture is a stack of zones in units of its side, from the bottom-left corner
(y up); where zones overlap the later one wins. Each level names the colour
every zone opens with: the openings are authored (the shuffle is off), so a
level's difficulty is chosen, not drawn, and a recorded solution holds in every
run. The solution is worked out here from the opening with the dropper's stack
rules, tapping each zone at its most inland point.

The picture is a 7.2-unit square at PICTURE_CENTRE, seen by an orthographic
camera of size 8 looking along +z; the canvas camera frames a CANVAS_SIZE square
around the world origin, where the stamps are drawn on the brush layer only it
sees.

usage: ink_levels.py REPO_DIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import maskshapes  # noqa: E402
import scenegen as sg  # noqa: E402

ROOT = "Prefabs/Ink"
TEX = "Textures/Generated/Ink"
CANVAS_PX = 512
PICTURE_SIDE = 7.2
PICTURE_CENTRE = (0.0, -0.3)
CANVAS_SIZE = 8.0
BRUSH_LAYER = 18
ALL_BUT_BRUSH = 0xFFFFFFFF & ~(1 << BRUSH_LAYER)
FILL_SPEED = 50.0
WAIT = 0.05
PEN_SIZES = [0.2, 1.0, 2.0]
TAP_GAP = 40  # frames between taps; a pour or suck takes about 30


def rect(x0, y0, x1, y1, op="add"): return {"op": op, "rect": [x0, y0, x1, y1]}
def circle(cx, cy, r, op="add"): return {"op": op, "circle": [cx, cy, r]}
def ellipse(cx, cy, rx, ry, op="add"): return {"op": op, "ellipse": [cx, cy, rx, ry]}
def ring(cx, cy, inner, outer, op="add"): return {"op": op, "ring": [cx, cy, inner, outer]}
def stripe(x0, y0, x1, y1, w, op="add"): return {"op": op, "stripe": [x0, y0, x1, y1, w]}
def poly(pts, op="add"): return {"op": op, "poly": pts}


# ---------------------------------------------------------------- the pictures
# (name, [(zone name, colour, shapes)], opening: the colour index each zone holds)

def sun():
    # The first colour-fill level a player meets: the sky opens right and the
    # sun and the hill hold each other's colour, so the first sight is a mix,
    # not the goal turned round, and the lesson is one swap through the
    # dropper (take the sun's colour, take the hill's, drop each back).
    return [("Sky", "#7EC8F2", [rect(0, 0, 1, 1)]),
            ("Sun", "#FFC93C", [circle(0.5, 0.64, 0.21)]),
            ("Hill", "#6CC04A", [ellipse(0.5, 0.0, 0.8, 0.34)])], [0, 2, 1]


def flower():
    petals = [circle(0.5 + 0.18 * math.cos(a * math.pi / 3), 0.55 + 0.18 * math.sin(a * math.pi / 3), 0.13)
              for a in range(6)]
    return [("Ground", "#A8E06C", [rect(0, 0, 1, 1)]),
            ("Petals", "#FF6FA8", petals + [circle(0.5, 0.55, 0.16)]),
            ("Centre", "#FFB020", [circle(0.5, 0.55, 0.11)])], [1, 2, 0]


def boat():
    return [("Sky", "#8FD3F4", [rect(0, 0.36, 1, 1)]),
            ("Sea", "#1F7FC4", [rect(0, 0, 1, 0.36)]),
            ("Hull", "#B5522E", [poly([0.14, 0.4, 0.86, 0.4, 0.72, 0.2, 0.28, 0.2]), stripe(0.48, 0.38, 0.48, 0.88, 0.03)]),
            ("Sail", "#F5B700", [poly([0.51, 0.44, 0.51, 0.86, 0.82, 0.44])])], [1, 0, 3, 2]


def house():
    return [("Sky", "#9AD7F5", [rect(0, 0.3, 1, 1)]),
            ("Grass", "#6CC04A", [rect(0, 0, 1, 0.3)]),
            ("Wall", "#F2C14E", [rect(0.2, 0.18, 0.8, 0.6)]),
            ("Roof", "#D9483B", [poly([0.12, 0.6, 0.5, 0.9, 0.88, 0.6])]),
            ("Door", "#7A4E2D", [rect(0.41, 0.18, 0.59, 0.45)])], [2, 3, 4, 1, 0]


def fish():
    return [("Water", "#4FB6E8", [rect(0, 0, 1, 1)]),
            ("Body", "#FF8C42", [ellipse(0.45, 0.5, 0.31, 0.2)]),
            ("Tail", "#E8505B", [poly([0.7, 0.5, 0.94, 0.72, 0.94, 0.28])]),
            ("Fin", "#FFD23F", [poly([0.3, 0.64, 0.46, 0.84, 0.58, 0.64])]),
            ("Band", "#8E5CD9", [stripe(0.47, 0.39, 0.47, 0.61, 0.1)]),
            ("Eye", "#2B59C3", [circle(0.25, 0.55, 0.05)])], [1, 4, 3, 0, 2, 5]


def rainbow():
    c = (0.5, 0.2)
    bands = [("Red", "#E53935"), ("Orange", "#FB8C00"), ("Yellow", "#FDD835"), ("Green", "#43A047"),
             ("Blue", "#1E88E5")]
    zones = [("Sky", "#A6DDF7", [rect(0, 0, 1, 1)])]
    for i, (name, colour) in enumerate(bands):
        outer = 0.47 - 0.075 * i
        zones.append((name, colour, [ring(c[0], c[1], outer - 0.075, outer)]))
    zones.append(("Grass", "#7CB342", [rect(0, 0, 1, 0.2)]))
    return zones, [0, 3, 4, 5, 2, 1, 6]


LEVELS = [sun, flower, boat, house, fish, rainbow]
# Levels that open with the colours shuffled anew each time (their listed
# opening is unused): their scripts aim at zones by the colours they show.
SHUFFLED = {5}


# ---------------------------------------------------------------- the shapes lumafox-inkgen draws (tools/common)

inside = maskshapes.inside


def zone_map(zones, n):
    out = []
    for y in range(n):
        row = []
        for x in range(n):
            u, v = (x + 0.5) / n, (y + 0.5) / n
            zone = -1
            for k, (_, _, shapes) in enumerate(zones):
                inz = False
                for s in shapes:
                    if inside(s, u, v):
                        inz = s["op"] != "sub"
                if inz:
                    zone = k
            row.append(zone)
        out.append(row)
    return out


def tap_points(zones, n=96):
    """Each zone's most inland point (farthest from other zones and the edge), in picture units."""
    m = zone_map(zones, n)
    big = 10 ** 9
    d = [[big] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            z = m[y][x]
            if x in (0, n - 1) or y in (0, n - 1) or any(
                    m[y + dy][x + dx] != z for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                d[y][x] = 1
    for order in (range(n), range(n - 1, -1, -1)):
        for y in order:
            for x in (range(n) if order.start == 0 else range(n - 1, -1, -1)):
                for dx, dy, c in ((-1, 0, 2), (0, -1, 2), (-1, -1, 3), (1, -1, 3)) if order.start == 0 else \
                        ((1, 0, 2), (0, 1, 2), (1, 1, 3), (-1, 1, 3)):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < n and 0 <= ny < n:
                        d[y][x] = min(d[y][x], d[ny][nx] + c)
    best = {}
    for y in range(n):
        for x in range(n):
            z = m[y][x]
            if z >= 0 and (z not in best or d[y][x] > best[z][0]):
                best[z] = (d[y][x], ((x + 0.5) / n, (y + 0.5) / n))
    missing = [zones[k][0] for k in range(len(zones)) if k not in best]
    if missing:
        raise ValueError("zones without a pixel of their own: %s" % missing)
    return [best[k][1] for k in range(len(zones))]


def world(uv):
    return (round(PICTURE_CENTRE[0] + (uv[0] - 0.5) * PICTURE_SIDE, 3),
            round(PICTURE_CENTRE[1] + (uv[1] - 0.5) * PICTURE_SIDE, 3))


# ---------------------------------------------------------------- solving an opening

def solve(opening):
    """The taps (zone indices) that bring every zone its own colour, following
    each cycle: suck its first zone, then bring each empty zone the colour the
    next one holds."""
    held = list(opening)
    stack = []
    taps = []

    def tap(z):
        taps.append(z)
        if held[z] >= 0:
            stack.append(held[z])
            held[z] = -1
        else:
            held[z] = stack.pop()

    for start in range(len(held)):
        if held[start] == start:
            continue
        tap(start)  # suck: the stack's top is now the colour `start` held
        empty = start
        while True:
            holder = held.index(empty) if empty in held else -1
            if holder < 0:  # the colour is on the stack's top
                tap(empty)
                break
            tap(holder)  # suck the zone holding the empty zone's colour
            tap(empty)   # and pour it where it belongs
            empty = holder
    assert held == list(range(len(held))) and not stack, (opening, taps)
    return taps


def simulate(opening, taps):
    held, stack = list(opening), []
    for z in taps:
        if held[z] >= 0:
            stack.append(held[z])
            held[z] = -1
        elif stack:
            held[z] = stack.pop()
    return held == list(range(len(held)))


# ---------------------------------------------------------------- templates and materials

def mat(shader, colour=None, queue=None, textures=None, floats=None):
    # These files carry the render queue before the colour.
    m = sg.material(shader, queue=queue)
    m.update(sg.material(shader, colour, textures=textures, floats=floats))
    return m


def materials():
    return {
        "Materials/Canvas": mat("Custom/InkCanvas"),
        "Materials/Brush": mat("Custom/Brush", [1, 1, 1, 1], textures={"_MainTex": f"{TEX}/Brush"}),
        "Materials/ClearBrush": mat("Custom/Brush", [1, 1, 1, 1], textures={"_MainTex": f"{TEX}/Brush"}),
        "Materials/Frame": mat("Unlit/Color", [0.18, 0.16, 0.16, 1], queue=1900),
        "Materials/FrameShadow": mat("Unlit/Color", [0.0, 0.0, 0.0, 0.18], queue=1800),
        "Materials/Glass": mat("Unlit/Transparent", [0.9, 0.97, 1.0, 0.55]),
        "Materials/GlassRim": mat("Unlit/Color", [0.55, 0.7, 0.78, 1]),
        "Materials/Bulb": mat("Unlit/Color", [0.86, 0.2, 0.27, 1]),
        "Materials/BulbShine": mat("Unlit/Color", [0.97, 0.52, 0.56, 1]),
        "Materials/Liquid": mat("Unlit/Color", [1, 1, 1, 1]),
    }


def part(name, primitive, material, pos, scale, rot=None, oid=None, active=True):
    return sg.primitive(primitive, f"{ROOT}/{material}", name, pos, scale, rot, oid=oid, active=active)


LIQUID_LAYERS = 8
FLOOR_MESH = {"vertices": [[-0.5, -0.5, 0], [0.5, -0.5, 0], [0.5, 0.5, 0], [-0.5, 0.5, 0]],
              "triangles": [0, 3, 2, 0, 2, 1], "uv": [[0, 0], [1, 0], [1, 1], [0, 1]]}


def dropper():
    """The dropper hangs from its tip (the object's origin) up and to the right;
    its parts sit in front of the picture so that none dips into it."""
    liquids = []
    refs = []
    for i in range(LIQUID_LAYERS):
        oid = 100 + i
        liquids.append(part(f"Liquid {i}", "Cylinder", "Materials/Liquid", (0, 0.66 + 0.222 * i, -0.2),
                            (0.36, 0.105, 0.05), oid=oid))
        refs.append({"$ref": oid})
    # The glass lies behind the liquids, so their colours read at full strength.
    body = {"name": "Body", "transform": {"position": [0, 0, -1.5], "rotation": [0, 0, -18], "scale": [1.35, 1.35, 1.35]},
            "children": [
                part("Tip", "Cylinder", "Materials/GlassRim", (0, 0.3, 0.1), (0.12, 0.3, 0.05)),
                part("Tube", "Cylinder", "Materials/Glass", (0, 1.5, 0.3), (0.46, 0.96, 0.05)),
                part("Rim", "Cylinder", "Materials/GlassRim", (0, 0.56, 0.1), (0.46, 0.04, 0.05)),
                part("Collar", "Cylinder", "Materials/Bulb", (0, 2.5, 0.1), (0.54, 0.08, 0.05)),
                part("Bulb", "Sphere", "Materials/Bulb", (0, 2.9, 0.1), (0.64, 0.74, 0.3)),
                part("Shine", "Sphere", "Materials/BulbShine", (-0.12, 3.05, -0.2), (0.14, 0.22, 0.05)),
            ] + liquids}
    return {"id": 1, "name": "Dropper", "transform": {"$id": 2},
            "components": [{"$type": "InkGame.Dropper", "$id": 3, "liquids": refs}],
            "children": [body]}


# ---------------------------------------------------------------- the HUD

def rt(anchor, pivot, size, pos):
    return {"$type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch(inset=0):
    return {"$type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "sizeDelta": [-inset, -inset], "anchoredPosition": [0, 0]}


def img(colour, sprite="Textures/Generated/Shapes/circle", raycast=False, cid=None, extra=None):
    c = {"$type": "Image", "color": colour, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = {"$asset": sprite}
    if cid is not None:
        c["$id"] = cid
    if extra:
        c.update(extra)
    return c


ui = sg.ui_node


HUD_ROOT = 2


def brush_button(i, size, dot):
    base = 300 + 20 * i
    return ui(f"Brush {i + 1}", rt((1, 0), (0.5, 0.5), (132, 132), (-90 - 150 * (2 - i), 300)), [
        img("#FFF8E7", raycast=True, cid=base + 1),
        {"$type": "Button", "targetGraphic": {"$ref": base + 1}, "onClick": [{"$ref": base + 2, "method": "OnClicked"}]},
        {"$type": "InkGame.SelectButton", "$id": base + 2, "border": {"$ref": base + 3}, "index": i}], [
        ui("Dot", rt((0.5, 0.5), (0.5, 0.5), (dot, dot), (0, 0)), [img("#4A4340")]),
        ui("Border", stretch(-16), [img("#FF8A3D", f"{TEX}/Ring")], oid=base + 3, active=False)],
        oid=base)


def hud():
    # The finished picture, under a strip that names it the goal; the panel
    # stays clear of the canvas above it.
    caption = ui("Caption", rt((0.5, 1), (0.5, 1), (260, 42), (0, -4)), [img("#FF8A3D", "Textures/Generated/Shapes/panel")], [
        ui("Text", stretch(8), [
            {"$type": "Text", "$id": 23, "text": "Goal", "fontSize": 32, "fontStyle": 1, "alignment": 4,
             "color": "#FFFFFF", "raycastTarget": False, "resizeTextForBestFit": True, "resizeTextMinSize": 18,
             "resizeTextMaxSize": 32},
            {"$type": "LumaFox.AutoLoadLocalizationUGUI", "String_ID": "UI_INK_GOAL", "UpdateText": {"$ref": 23}}])],
        oid=22)
    preview = ui("Preview", rt((0, 0), (0, 0), (280, 280), (36, 196)), [img("#FFFFFF", "Textures/Generated/Shapes/panel")], [
        ui("Picture", rt((0.5, 0), (0.5, 0), (226, 226), (0, 12)), [{"$type": "RawImage", "$id": 21, "raycastTarget": False}],
           oid=20), caption])
    toggle = ui("ColorToggle", rt((0, 0), (0.5, 0.5), (150, 150), (430, 300)), [
        img("#FFF8E7", raycast=True, cid=31),
        {"$type": "Toggle", "$id": 32, "isOn": False, "targetGraphic": {"$ref": 31}, "toggleTransition": 0,
         "onValueChanged": [{"$ref": HUD_ROOT, "method": "OnColorToggleChanged"}]}], [
        ui("Swatch", rt((0.5, 0.5), (0.5, 0.5), (92, 92), (0, 0)), [img("#FFFFFF", cid=34)], oid=33),
        ui("Rim", rt((0.5, 0.5), (0.5, 0.5), (100, 100), (0, 0)), [img("#4A4340", f"{TEX}/Ring")])], oid=30)
    base_button = ui("Color 1", rt((0, 1), (0.5, 0.5), (110, 110), (0, 0)), [
        img("#FFFFFF", raycast=True, cid=51),
        {"$type": "Button", "targetGraphic": {"$ref": 51}, "onClick": [{"$ref": 52, "method": "OnClicked"}]},
        {"$type": "InkGame.ColorButton", "$id": 52, "image": {"$ref": 51}, "border": {"$ref": 53}}], [
        ui("Border", stretch(-12), [img("#000000", f"{TEX}/Ring")], oid=53)], oid=50)
    panel = ui("ColorPanel", rt((0, 0), (0.5, 0), (142, 142), (430, 392)), [img("#FFF4DC", "Textures/Generated/Shapes/panel")], [
        ui("Buttons", stretch(), [
            {"$type": "GridLayoutGroup", "$id": 42, "cellSize": [110, 110], "spacing": [16, 16],
             "padding": {"left": 16, "right": 16, "top": 16, "bottom": 16}, "childAlignment": 4}],
           [base_button], oid=41)], oid=40, active=False)
    check = ui("Check", rt((1, 0), (0.5, 0.5), (120, 120), (-100, 470)), [
        img("#3CCF4E", raycast=True, cid=61),
        {"$type": "Button", "targetGraphic": {"$ref": 61}, "onClick": [{"$ref": HUD_ROOT, "method": "OnCheckClicked"}]},
        {"$type": "Animator", "$id": 62, "controller": {"$asset": "UI/HUD/InkCheck"}}], [
        ui("Slider", rt((0.5, 0), (0.5, 1), (200, 24), (0, -10)), [
            {"$type": "Slider", "$id": 65, "fillRect": {"$ref": 67}, "interactable": False}], [
            ui("Track", stretch(), [img("#0000004D", None)]),
            ui("Fill", {"$type": "RectTransform", "$id": 67, "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                        "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}, [img("#FFD23F", None)])],
           oid=64, active=False)], oid=60, active=False)
    timer = ui("HoldTimer", rt((0.5, 0.5), (0.5, 0.5), (160, 160), (0, 0)), [
        {"$type": "InkGame.HoldTimer", "$id": 72, "foreground": {"$ref": 74}}], [
        ui("Back", stretch(), [img("#00000040", f"{TEX}/Ring")]),
        ui("Fill", stretch(), [img("#FFFFFF", f"{TEX}/Ring", cid=74,
                                   extra={"type": 3, "fillMethod": 4, "fillOrigin": 2, "fillAmount": 0,
                                          "fillClockwise": True})], oid=73)], oid=70, active=False)
    return {
        "id": 1, "name": "Ink", "layer": "UI", "transform": stretch(),
        "components": [{
            "$type": "InkGame.HUD", "$id": HUD_ROOT, "isFullscreen": False,
            "colorToogle": {"$ref": 32}, "colorPanel": {"$ref": 40}, "colorButtonIcon": {"$ref": 34},
            "previewImage": {"$ref": 21}, "checkSlider": {"$ref": 65}, "checkButtonAnimator": {"$ref": 62},
            "holdTimer": {"$ref": 72}, "brushButtons": [{"$ref": 300 + 20 * i + 2} for i in range(3)],
            "colorButtonContainer": {"$ref": 41}, "colorButtonLayoutGroup": {"$ref": 42},
            "baseColorButton": {"$ref": 52}}],
        "children": [preview, panel, toggle] + [brush_button(i, *s) for i, s in enumerate([(132, 30), (132, 58), (132, 88)])]
                    + [check, timer]}


def check_controller():
    return {
        "parameters": [{"name": "blink", "type": "Bool", "default": False}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle",
                    "states": [{"name": "Idle", "clip": "UI/HUD/InkCheckIdle"},
                               {"name": "Blink", "clip": "UI/HUD/InkCheckBlink"}],
                    "transitions": [
                        {"from": "Idle", "to": "Blink", "conditions": [{"parameter": "blink", "mode": "If"}]},
                        {"from": "Blink", "to": "Idle", "conditions": [{"parameter": "blink", "mode": "IfNot"}]}]}]}


def check_clips():
    return {
        "InkCheckIdle": {"name": "InkCheckIdle", "wrapMode": "Loop", "length": 1.0, "tracks": [
            {"property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]}]}]},
        "InkCheckBlink": {"name": "InkCheckBlink", "wrapMode": "Loop", "length": 0.8, "tracks": [
            {"property": "scale", "keys": [{"time": 0, "value": [1, 1, 1], "interpolation": "EaseInOutQuad"},
                                           {"time": 0.4, "value": [1.12, 1.12, 1], "interpolation": "EaseInOutQuad"},
                                           {"time": 0.8, "value": [1, 1, 1]}]}]},
    }


# ---------------------------------------------------------------- the levels

def hand(name, at, oid):
    x, y = at
    return {"template": "Prefabs/MiniGame/HandTutorialPath", "name": name, "transform": {"position": [x, y, -3]},
            "overrides": [
                {"path": "", "$type": "HandTutorialPath", "id": oid,
                 "fields": {"holdTime": 0.25, "waitTime": 0.35, "baseSpeed": 1.6}},
                {"path": "Points/Point0", "$type": "Transform", "fields": {"position": [0.55, -0.7, 0]}},
                {"path": "Points/Point1", "$type": "Transform", "fields": {"position": [0.12, -0.16, 0]}},
                {"path": "Points/Point2", "$type": "Transform", "fields": {"position": [0, 0, 0]}}]}


def brush(name, material, oid):
    """A stamp: a quad on the brush layer, which only the canvas camera sees."""
    o = part(name, "Quad", material, (0, 0, 0), (1, 1, 1), oid=oid, active=False)
    o["layer"] = BRUSH_LAYER
    return o


def level_scene(n, zones, opening, taps, points):
    name = f"L{n}"
    fill = [{"mask": {"$asset": f"{TEX}/{name}_Zone{k}"}, "color": colour, "curColorId": opening[k]}
            for k, (_, colour, _) in enumerate(zones)]
    cx, cy = PICTURE_CENTRE
    hands = []
    hand_refs = []
    if n == 1:
        for i, z in enumerate(taps):
            oid = 900 + 10 * i
            hands.append(hand(f"Tutorial {i + 1}", world(points[z]), oid))
            hand_refs.append({"$ref": oid})
    objects = [
        {"id": 1, "name": "Game", "components": [
            {"$type": "InkGame.Game", "$id": 2, "drawCanvas": {"$ref": 41}, "dropper": {"$ref": 81},
             "touchZone": {"$ref": 61}, "gameCamera": {"$ref": 11}, "drawPenSizes": PEN_SIZES, "brushId": 0,
             "tutorialPath": hand_refs}]},
        {"id": 10, "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [
             sg.camera(cid=11, ortho=8, background="#F4E9D8", mask=ALL_BUT_BRUSH, far=30),
             {"$type": "PhysicsRaycaster"}]},
        sg.canvas_camera(16, CANVAS_SIZE / 2, BRUSH_LAYER, f"{ROOT}/Canvas", background=(1, 1, 1, 1), oid=15),
        {"id": 40, "name": "Canvas", "transform": {"position": [cx, cy, 0]},
         "components": [
             {"$type": "InkGame.DrawCanvas", "$id": 41, "brushObject": {"$ref": 50},
              "clearBrushObject": {"$ref": 54}, "canvasCamera": {"$ref": 16}, "fillMasks": fill,
              "isShuffleColor": n in SHUFFLED, "previewImage": {"$asset": f"{TEX}/{name}_Preview"},
              "guideImage": {"$asset": f"{TEX}/{name}_Guide"}, "penSize": PEN_SIZES[0]}],
         "children": [
             {"name": "Picture", "layer": "Ground", "transform": {"scale": [PICTURE_SIDE, PICTURE_SIDE, 1]},
              "components": [{"$type": "MeshFilter", "primitive": "Quad"},
                             {"$type": "MeshRenderer", "materials": [{"$asset": f"{ROOT}/Materials/Canvas"}]}],
              # The floor the taps aim at: the same square, its front (clockwise)
              # faces toward the camera, with the picture's texture coordinates.
              "children": [{"name": "Floor", "layer": "Ground", "transform": {},
                            "components": [{"$type": "MeshCollider", "mesh": FLOOR_MESH}]}]},
             part("Frame", "Quad", "Materials/Frame", (0, 0, 0.02), (PICTURE_SIDE + 0.24, PICTURE_SIDE + 0.24, 1)),
             part("Shadow", "Quad", "Materials/FrameShadow", (0.12, -0.16, 0.04),
                  (PICTURE_SIDE + 0.3, PICTURE_SIDE + 0.3, 1))]},
        {"name": "Brushes", "children": [brush("Brush", "Materials/Brush", 50),
                                          brush("Clear Brush", "Materials/ClearBrush", 54)]},
        # The touch zone's origin lies below the picture, so the aim at the begin
        # misses it and the dropper waits at its place beside the picture.
        {"id": 60, "name": "Touch Zone", "layer": "Collider", "transform": {"$id": 61, "position": [0, -7.6, 0]},
         "components": [{"$type": "BoxCollider", "center": [0, 7.6, 0], "size": [12, 18, 0.002]},
                        {"$type": "EventTrigger", "triggers": [
                            {"eventID": 2, "callback": [{"$ref": 2, "method": "OnPointerDown"}]}]}]},
        {"template": f"{ROOT}/Dropper", "name": "Dropper", "transform": {"position": [2.2, -4.35, 0]},
         "overrides": [{"path": "", "$type": "InkGame.Dropper", "id": 81}]},
    ] + hands
    return {"objects": objects}


def scripts(n, taps, points, zones, opening):
    lines = [f"# {', '.join(zones[z][0] for z in taps)}: every zone its own colour.",
             "expect won", "limit 30"]
    frame = 30
    for z in taps:
        x, y = world(points[z])
        lines.append(f"@{frame} tap {x} {y}  # {zones[z][0]}")
        frame += TAP_GAP
    solution = "\n".join(lines) + "\n"
    nothing = "# Nobody taps: the picture stays in its opening colours.\nexpect timeout\nlimit 12\n"
    # Every wrong zone sucked, then the stack poured out from its top into the
    # zones in the reverse order: each colour goes back where it came from, so
    # the picture ends as it opened. Taps beside the picture and during an
    # animation change nothing.
    sucks = [z for z in taps if opening[z] >= 0]
    seen = []
    for z in sucks:
        if z not in seen:
            seen.append(z)
    wrong_taps = seen + list(reversed(seen))
    assert not simulate(opening, wrong_taps), n
    lines = ["# Every wrong zone sucked, then the stack poured back from its top in the",
             "# reverse order: each colour goes back where it came from and the picture",
             "# ends as it opened. A tap during an animation and one beside the picture",
             "# are ignored.", "expect timeout", "limit 20"]
    frame = 30
    for i, z in enumerate(wrong_taps):
        x, y = world(points[z])
        lines.append(f"@{frame} tap {x} {y}  # {zones[z][0]}")
        if i == 0:
            lines.append(f"@{frame + 8} tap {x} {y}  # again, while it sucks")
        frame += TAP_GAP
    lines.append(f"@{frame} tap 4.3 -0.3  # beside the picture")
    wrong = "\n".join(lines) + "\n"
    return {"solution": solution, "nothing": nothing, "wrong": wrong}


def shuffled_scripts(n, zones):
    """The scripts of a level whose opening is shuffled: whatever the shuffle,
    the solution sucks the zones showing colour 0, 1, ... in turn, so that the
    dropper holds every colour with the last on top, then pours the top into
    the zone it belongs to, down to colour 0."""
    count = len(zones)
    lines = ["# Whatever the shuffle: suck the zone showing each colour in turn, then pour",
             "# each colour from the top of the stack into the zone it belongs to.",
             "expect won", "limit 40"]
    frame = 30
    for c in range(count):
        lines.append(f"@{frame} tapzone showing {c}  # suck {zones[c][0]}'s colour")
        frame += TAP_GAP
    for c in reversed(range(count)):
        lines.append(f"@{frame} tapzone for {c}  # pour into {zones[c][0]}")
        frame += TAP_GAP
    solution = "\n".join(lines) + "\n"
    nothing = "# Nobody taps: the picture stays in its shuffled opening, never solved.\nexpect timeout\nlimit 12\n"
    lines = ["# Every colour sucked, then poured from the top into the zones in their",
             "# own order: the first zone gets the last colour and so on, so at most the",
             "# middle zone ends right.", "expect timeout", "limit 40"]
    frame = 30
    for c in range(count):
        lines.append(f"@{frame} tapzone showing {c}")
        frame += TAP_GAP
    for c in range(count):
        lines.append(f"@{frame} tapzone for {c}")
        frame += TAP_GAP
    wrong = "\n".join(lines) + "\n"
    return {"solution": solution, "nothing": nothing, "wrong": wrong}


write = sg.write


def main():
    repo = sg.repo_arg(sys.argv)
    res = os.path.join(repo, "resources")
    pictures = []
    for n, level in enumerate(LEVELS, start=1):
        zones, opening = level()
        assert sorted(opening) == list(range(len(zones))), f"level {n}: the opening must use every colour once"
        assert len(zones) <= LIQUID_LAYERS, f"level {n}: more zones than the dropper has layers"
        pictures.append({"name": f"L{n}", "size": [CANVAS_PX, CANVAS_PX], "outline": "#2E2A28", "outlineWidth": 5,
                         "zones": [{"color": c, "shapes": s} for _, c, s in zones]})
        points = tap_points(zones)
        taps = solve(opening)
        sg.write_scene(repo, f"Ink_{n}", level_scene(n, zones, opening, taps, points))
        texts = shuffled_scripts(n, zones) if n in SHUFFLED else scripts(n, taps, points, zones, opening)
        sg.write_replays(repo, f"Ink_{n}", texts)
    write(os.path.join(repo, "tools", "inkgen", "ink.json"), {
        "out": TEX, "pictures": pictures, "brush": {"name": "Brush", "size": 256},
        "rings": [{"name": "Ring", "size": 128, "width": 12}]})
    sg.write_templates(repo, ROOT, materials(), ".mat.json")
    write(os.path.join(res, ROOT, "Canvas.rendertexture.json"),
          {"width": CANVAS_PX, "height": CANVAS_PX, "depth": 0, "filterMode": "Bilinear"})
    write(os.path.join(res, ROOT, "Dropper.prefab.json"), dropper())
    write(os.path.join(res, "UI", "HUD", "Ink.prefab.json"), hud())
    write(os.path.join(res, "UI", "HUD", "InkCheck.controller.json"), check_controller())
    for name, clip in check_clips().items():
        write(os.path.join(res, "UI", "HUD", name + ".anim.json"), clip)


if __name__ == "__main__":
    main()
