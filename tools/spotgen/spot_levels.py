#!/usr/bin/env python3
"""Writes the spot-the-differences pictures list (spot.json, drawn at build time
by lumafox-spotgen), the object templates and the level scenes.

Each picture is 500 x 400 pixels at 100 pixels a world unit (5 x 4 units). The
first picture sits above the second on a 5.4 x 9.6 unit portrait screen, the
tick row above both. A level lists flat shapes (pixels from the top-left) and
its differences: a shape that the second picture leaves out ("remove") or
draws in another colour ("color"). Each difference gets a pick point on the
first picture over the shape's box.

usage: spot_levels.py REPO_DIR
"""
import copy
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

ROOT = "Prefabs/SpotTheDifferences"
TEX = "Textures/Generated/SpotTheDifferences"
W, H = 500, 400
PPU = 100.0
# The camera shows 9.6 units from top to bottom (100 px a unit on a 960 px
# screen). The level's header (title, buttons and its band) and the
# start-of-level bubble under it take the top 255 px, the banner the bottom
# 85 px: the two pictures, shrunk to fit, and the row of found-difference
# ticks between them share the 6.2 units left.
PICTURE_SCALE = 0.71
PICTURE_A = (0.0, 0.80)
PICTURE_B = (0.0, -2.52)
HUD_Y = -0.86
# The hand picture's fingertip, from the picture's middle, in world units.
FINGERTIP = (-0.2, 0.55)


def rect(x, y, w, h, c): return {"type": "rect", "x": x, "y": y, "w": w, "h": h, "color": c}
def circle(x, y, r, c): return {"type": "circle", "x": x, "y": y, "r": r, "color": c}
def ellipse(x, y, rx, ry, c): return {"type": "ellipse", "x": x, "y": y, "rx": rx, "ry": ry, "color": c}
def poly(pts, c): return {"type": "poly", "pts": pts, "color": c}
def line(x1, y1, x2, y2, w, c): return {"type": "line", "pts": [x1, y1, x2, y2], "width": w, "color": c}
def ring(x, y, r, w, c): return {"type": "ring", "x": x, "y": y, "r": r, "width": w, "color": c}


def box(s):
    t = s["type"]
    if t == "rect": return s["x"], s["y"], s["x"] + s["w"], s["y"] + s["h"]
    if t in ("circle", "ring"):
        r = s["r"] + s.get("width", 0) / 2
        return s["x"] - r, s["y"] - r, s["x"] + r, s["y"] + r
    if t == "ellipse": return s["x"] - s["rx"], s["y"] - s["ry"], s["x"] + s["rx"], s["y"] + s["ry"]
    xs, ys = s["pts"][0::2], s["pts"][1::2]
    pad = s.get("width", 0) / 2
    return min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad


def group_box(shapes):
    bs = [box(s) for s in shapes]
    return min(b[0] for b in bs), min(b[1] for b in bs), max(b[2] for b in bs), max(b[3] for b in bs)


# ---------------------------------------------------------------- the scenes
# Each scene: (background shapes, [(difference name, shapes, change)]) where a
# change is "remove" or a colour for every shape of the difference.

def house():
    base = [rect(0, 0, 500, 270, "#8FD3F4"), rect(0, 270, 500, 130, "#6CC04A"),
            rect(70, 170, 180, 150, "#F2C14E"), poly([50, 175, 160, 90, 270, 175], "#C0392B"),
            rect(110, 210, 45, 45, "#FFFFFF"), rect(114, 214, 37, 37, "#7EC8E3"),
            rect(350, 220, 30, 110, "#8B5A2B"), circle(365, 190, 62, "#2E8B3A")]
    diffs = [("Sun", [circle(425, 62, 42, "#FFD700")], "remove"),
             ("Door", [rect(180, 240, 48, 80, "#8E44AD")], "#2D6CDF"),
             ("Cloud", [ellipse(150, 60, 60, 24, "#FFFFFF"), ellipse(185, 45, 38, 24, "#FFFFFF")], "remove")]
    return base, diffs


def beach():
    base = [rect(0, 0, 500, 200, "#9ED8F0"), rect(0, 200, 500, 90, "#2A86C9"), rect(0, 290, 500, 110, "#F3D58A"),
            poly([60, 200, 200, 200, 180, 232, 80, 232], "#8B4513"), line(130, 200, 130, 95, 6, "#5B3A1A"),
            line(330, 380, 360, 250, 6, "#555555"), poly([280, 262, 360, 215, 440, 262], "#E74C3C")]
    diffs = [("Sail", [poly([136, 100, 136, 192, 200, 192], "#FFFFFF")], "#F1C40F"),
             ("Ball", [circle(120, 345, 26, "#E74C3C")], "#3498DB"),
             ("Starfish", [poly([430, 320, 438, 340, 460, 342, 443, 355, 450, 376, 430, 364, 410, 376, 417, 355,
                                 400, 342, 422, 340], "#FF7F50")], "remove"),
             ("Gull", [line(300, 70, 322, 85, 6, "#333333"), line(322, 85, 344, 70, 6, "#333333")], "remove")]
    return base, diffs


def city():
    base = [rect(0, 0, 500, 400, "#1B2440"), rect(0, 340, 500, 60, "#333A44"),
            rect(30, 160, 110, 180, "#4A5470"), rect(170, 110, 120, 230, "#5B6685"), rect(320, 190, 140, 150, "#46506B")]
    for x in (48, 98):
        for y in (180, 230, 280):
            base.append(rect(x, y, 26, 30, "#F7DC6F"))
    for x in (190, 245):
        for y in (130, 190, 250):
            base.append(rect(x, y, 26, 30, "#F7DC6F"))
    base += [rect(345, 210, 30, 30, "#F7DC6F"), rect(405, 210, 30, 30, "#F7DC6F"), rect(345, 270, 30, 30, "#F7DC6F")]
    diffs = [("Moon", [circle(420, 70, 34, "#F5F3CE")], "#F39C12"),
             ("Window", [rect(405, 270, 30, 30, "#F7DC6F")], "#2C3345"),
             ("Star", [poly([90, 40, 97, 58, 116, 58, 101, 70, 107, 88, 90, 77, 73, 88, 79, 70, 64, 58, 83, 58],
                            "#FFFFFF")], "remove"),
             ("Car", [rect(60, 348, 110, 28, "#E74C3C"), rect(82, 330, 64, 22, "#E74C3C")], "#27AE60"),
             ("Antenna", [line(230, 110, 230, 55, 5, "#AAB2C5"), circle(230, 52, 7, "#FF4D4D")], "remove")]
    return base, diffs


def garden():
    base = [rect(0, 0, 500, 220, "#A8E0FF"), rect(0, 220, 500, 180, "#58B947")]
    for x in range(20, 500, 48):
        base.append(rect(x, 170, 28, 90, "#F5F5F5"))
    base.append(rect(0, 195, 500, 14, "#F5F5F5"))
    for x, c in ((60, "#FF5E7E"), (140, "#FFD23F"), (300, "#B28DFF")):
        base += [line(x, 330, x, 280, 6, "#2E7D32"), circle(x, 272, 18, c), circle(x, 272, 7, "#FFF4C2")]
    base += [ellipse(400, 330, 52, 30, "#F39C12"), circle(350, 300, 24, "#F39C12"),
             poly([332, 285, 338, 262, 350, 280], "#F39C12"), circle(343, 298, 4, "#222222")]
    diffs = [("Flower", [circle(220, 272, 18, "#FF8C42"), circle(220, 272, 7, "#FFF4C2"),
                         line(220, 330, 220, 290, 6, "#2E7D32")], "remove"),
             ("Butterfly", [ellipse(110, 80, 16, 12, "#9B59B6"), ellipse(134, 80, 16, 12, "#9B59B6")], "remove"),
             ("Ear", [poly([354, 280, 366, 258, 372, 284], "#F39C12")], "remove"),
             ("Ladybug", [circle(60, 370, 12, "#E53935")], "remove"),
             ("Tail", [line(450, 330, 480, 290, 10, "#F39C12")], "#6D4C41"),
             ("Sun", [circle(440, 60, 34, "#FFD54F")], "#FF7043")]
    return base, diffs


def kitchen():
    base = [rect(0, 0, 500, 400, "#F6E7C8"), rect(0, 250, 500, 150, "#B07A4A"), rect(0, 250, 500, 14, "#8A5A33"),
            rect(40, 40, 150, 120, "#FFFFFF"), rect(48, 48, 134, 104, "#9BD1F0"), line(115, 48, 115, 152, 6, "#FFFFFF"),
            circle(360, 90, 50, "#FFFFFF"), ring(360, 90, 50, 8, "#555555"),
            line(360, 90, 360, 56, 5, "#333333"),
            rect(60, 190, 60, 60, "#3F7FBF"), ring(130, 218, 14, 6, "#3F7FBF"),
            circle(250, 220, 30, "#D32F2F"), line(250, 190, 256, 178, 4, "#5D4037"),
            ellipse(400, 228, 60, 22, "#EEEEEE")]
    diffs = [("Hand", [line(360, 90, 388, 100, 5, "#333333")], "remove"),
             ("Leaf", [ellipse(266, 182, 10, 5, "#43A047")], "remove"),
             ("Cup", [rect(160, 205, 40, 45, "#FFB300")], "#7CB342"),
             ("Pear", [circle(400, 210, 18, "#C0CA33")], "#E53935"),
             ("Curtain", [rect(40, 30, 150, 14, "#E57373")], "remove"),
             ("Spoon", [line(300, 330, 360, 310, 5, "#9E9E9E")], "remove"),
             ("Dot", [circle(90, 220, 8, "#FFFFFF")], "remove")]
    return base, diffs


LEVELS = [house, beach, city, garden, kitchen]


def pictures(base, diffs):
    a = list(base)
    b = list(base)
    for _, shapes, change in diffs:
        a += shapes
        if change == "remove":
            continue
        for s in shapes:
            s2 = copy.deepcopy(s)
            s2["color"] = change
            b.append(s2)
    border = [rect(0, 0, W, 6, "#FFFFFF"), rect(0, H - 6, W, 6, "#FFFFFF"), rect(0, 0, 6, H, "#FFFFFF"),
              rect(W - 6, 0, 6, H, "#FFFFFF")]
    return a + border, b + border


def marks():
    star = [50, 4, 62, 38, 96, 38, 68, 60, 80, 96, 50, 74, 20, 96, 32, 60, 4, 38, 38, 38]
    return [
        {"path": f"{TEX}/Mark", "width": 100, "height": 100, "background": "#00000000",
         "shapes": [ring(50, 50, 44, 10, "#00C853"), ring(50, 50, 44, 4, "#FFFFFF")]},
        {"path": f"{TEX}/Cross", "width": 100, "height": 100, "background": "#00000000",
         "shapes": [line(18, 18, 82, 82, 20, "#FFFFFF"), line(82, 18, 18, 82, 20, "#FFFFFF"),
                    line(20, 20, 80, 80, 13, "#E53935"), line(80, 20, 20, 80, 13, "#E53935")]},
        {"path": f"{TEX}/TickSlot", "width": 50, "height": 50, "background": "#00000000",
         "shapes": [circle(25, 25, 22, "#FFFFFF"), ring(25, 25, 20, 4, "#9E9E9E")]},
        {"path": f"{TEX}/TickCheck", "width": 50, "height": 50, "background": "#00000000",
         "shapes": [circle(25, 25, 22, "#00C853"), line(13, 26, 22, 35, 6, "#FFFFFF"), line(22, 35, 38, 16, 6, "#FFFFFF")]},
        {"path": f"{TEX}/Sparkle", "width": 100, "height": 100, "background": "#00000000",
         "shapes": [circle(50, 50, 34, "#FFF59D80"), poly(star, "#FFEB3B"), circle(50, 50, 10, "#FFFFFF")]},
    ]


def to_local(px, py):
    return [round(px / PPU - W / PPU / 2, 3), round(H / PPU / 2 - py / PPU, 3)]


def sprite(path, order, name="Sprite", pos=(0, 0, 0), scale=1.0, active=True, oid=None, cid=None):
    o = {"name": name, "transform": {"position": list(pos), "scale": [scale, scale, 1]},
         "components": [dict({"$type": "SpriteRenderer", "sprite": {"$asset": path}, "sortingOrder": order},
                             **({"$id": cid} if cid else {}))]}
    if not active:
        o["active"] = False
    if oid:
        o["id"] = oid
    return o


def level_scene(n, diffs):
    picks = []
    pick_refs = []
    for i, (name, shapes, _) in enumerate(diffs):
        x0, y0, x1, y1 = group_box(shapes)
        r = max(28.0, min(70.0, max(x1 - x0, y1 - y0) / 2 + 12))
        lx, ly = to_local((x0 + x1) / 2, (y0 + y1) / 2)
        pid = 1000 + 10 * i
        mark = sprite(f"{TEX}/Mark", 10, "Mark", (0, 0, 0), round(2 * r / PPU, 3), active=False, oid=pid + 3)
        picks.append({"id": pid, "name": name, "transform": {"position": [lx, ly, -0.1]},
                      "components": [
                          {"$type": "CircleCollider2D", "radius": round(r / PPU, 3)},
                          {"$type": "SpotTheDifferences.PickPoint", "$id": pid + 1, "display": {"$ref": pid + 3},
                           "isRightPick": True}],
                      "children": [mark]})
        pick_refs.append({"$ref": pid + 1})
    hands = []
    if n == 1:
        # The first level shows the tap: the hand comes in from below and
        # presses the first difference on the upper picture.
        name, shapes, _ = diffs[0 if len(diffs) < 2 else 1]
        x0, y0, x1, y1 = group_box(shapes)
        lx, ly = to_local((x0 + x1) / 2, (y0 + y1) / 2)
        tip = (PICTURE_A[0] + lx * PICTURE_SCALE, PICTURE_A[1] + ly * PICTURE_SCALE)
        ox, oy = -FINGERTIP[0], -FINGERTIP[1]
        hands.append(sg.level_hand("Tutorial", (round(tip[0], 3), round(tip[1], 3), -0.5),
                                   [(ox + 0.45, oy - 0.6, 0), (ox, oy, 0)], hold=0.45, wait=0.4, speed=1.4))
    objects = [
        {"id": 1, "name": "Game", "components": [
            {"$type": "SpotTheDifferences.Game", "$id": 2, "gameCamera": {"$ref": 12}, "hud": {"$ref": 62},
             "pickPoints": pick_refs, "wrongPickPoint": {"$ref": 52}, "rootPairPick": {"$ref": 41},
             "trailFXPrefab": {"$asset": f"{ROOT}/Trail"}}]},
        {"id": 10, "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [
             sg.camera(cid=11, ortho=4.8, background="#37474F", far=20),
             {"$type": "Physics2DRaycaster"},
             {"$type": "SpotTheDifferences.GameCamera", "$id": 12, "mainCamera": {"$ref": 11}}]},
        {"id": 30, "name": "Picture A", "transform": {"position": [PICTURE_A[0], PICTURE_A[1], 0],
                                                      "scale": [PICTURE_SCALE, PICTURE_SCALE, 1]},
         "components": [{"$type": "SpriteRenderer", "sprite": {"$asset": f"{TEX}/L{n}_A"}, "sortingOrder": 0}],
         "children": picks},
        {"id": 40, "name": "Picture B", "transform": {"$id": 41, "position": [PICTURE_B[0], PICTURE_B[1], 0],
                                                      "scale": [PICTURE_SCALE, PICTURE_SCALE, 1]},
         "components": [{"$type": "SpriteRenderer", "sprite": {"$asset": f"{TEX}/L{n}_B"}, "sortingOrder": 0}]},
        {"id": 50, "name": "Wrong Area", "transform": {"position": [0, 0, 0]},
         "components": [
             {"$type": "BoxCollider2D", "size": [5.4, 9.6]},
             {"$type": "SpotTheDifferences.PickPoint", "$id": 52, "display": {"$ref": 53}, "isRightPick": False}],
         "children": [sprite(f"{TEX}/Cross", 40, "Cross", (0, 0, -0.2), 0.7, active=False, oid=53)]},
        {"id": 60, "name": "HUD", "transform": {"$id": 61, "position": [0, HUD_Y, 0]},
         "components": [
             {"$type": "SpotTheDifferences.HUD", "$id": 62, "Content": {"$ref": 61}, "ticksParent": {"$ref": 66},
              "tickPrefab": {"$asset": f"{ROOT}/Tick"}, "spacing": 0.62}],
         "children": [{"id": 65, "name": "Ticks", "transform": {"$id": 66, "position": [0, 0, -0.1]}}]},
    ] + hands
    return {"objects": objects}


def templates():
    return {
        "Tick.prefab.json": {
            "id": 1, "name": "Tick", "transform": {"$id": 2},
            "components": [{"$type": "SpriteRenderer", "sprite": {"$asset": f"{TEX}/TickSlot"}, "sortingOrder": 20},
                           {"$type": "SpotTheDifferences.TickItem", "tick": {"$ref": 10}}],
            "children": [sprite(f"{TEX}/TickCheck", 21, "Check", oid=10)]},
        "Trail.prefab.json": {
            "id": 1, "name": "Trail", "transform": {"$id": 2, "scale": [0.45, 0.45, 1]},
            "components": [{"$type": "SpriteRenderer", "sprite": {"$asset": f"{TEX}/Sparkle"}, "sortingOrder": 30}]},
    }


write = sg.write


def main():
    repo = sg.repo_arg(sys.argv)
    images = marks()
    for n, make in enumerate(LEVELS, start=1):
        base, diffs = make()
        a, b = pictures(base, diffs)
        images.append({"path": f"{TEX}/L{n}_A", "width": W, "height": H, "background": "#FFFFFF", "shapes": a})
        images.append({"path": f"{TEX}/L{n}_B", "width": W, "height": H, "background": "#FFFFFF", "shapes": b})
        sg.write_scene(repo, f"SpotTheDifferences_{n}", level_scene(n, diffs))
    sg.write_templates(repo, ROOT, templates(), "")
    write(os.path.join(repo, "tools", "spotgen", "spot.json"), {"images": images})


if __name__ == "__main__":
    main()
