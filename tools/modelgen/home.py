"""The home scene "home" and the shop's decoration models.

The room is round: the camera root stands at its centre and turns, the camera
looks along the root's -z at the characters standing on a ring of placements,
each named like its shop item; the decorations stand on an outer ring by the
wall. Run through modelgen.py (which passes itself as `mg`)."""
import math

CHAR_RING = 3.0       # radius of the characters' placements
ITEM_RING = 3.85      # radius of the decorations' placements
WALL_RING = 4.7
FLOOR_MESH_DIR = "Prefabs/Shop/Home"
CHARACTER_LAYER = 7
HIGHLIGHT_LAYER = 19  # "Highlight" in the project settings

DECORATIONS = {
    "item_plant": [("Pot", "Cylinder", (0, 0.16, 0), (0.34, 0.16, 0.34), "#c8643c"),
                   ("PotRim", "Cylinder", (0, 0.33, 0), (0.4, 0.03, 0.4), "#a84f2c"),
                   ("Soil", "Cylinder", (0, 0.34, 0), (0.32, 0.02, 0.32), "#4a2f1c"),
                   ("Stem", "Cylinder", (0, 0.6, 0), (0.05, 0.28, 0.05), "#3f7a2c"),
                   ("Leaf1", "Sphere", (0.14, 0.66, 0), (0.3, 0.08, 0.16), "#3cb34a", (0, 0, 25)),
                   ("Leaf2", "Sphere", (-0.14, 0.76, 0.02), (0.3, 0.08, 0.16), "#49c957", (0, 0, -25)),
                   ("Leaf3", "Sphere", (0.02, 0.86, 0.12), (0.16, 0.08, 0.3), "#2e9a3c", (25, 0, 0)),
                   ("Leaf4", "Sphere", (0, 0.96, -0.1), (0.16, 0.08, 0.28), "#49c957", (-25, 0, 0)),
                   ("Bud", "Sphere", (0, 1.02, 0), (0.14, 0.14, 0.14), "#ff5c8a")],
    "item_lamp": [("Base", "Cylinder", (0, 0.02, 0), (0.36, 0.02, 0.36), "#3a3a44"),
                  ("Pole", "Cylinder", (0, 0.62, 0), (0.05, 0.6, 0.05), "#3a3a44"),
                  ("Shade", "Cylinder", (0, 1.3, 0), (0.46, 0.16, 0.46), "#ffd86b"),
                  ("ShadeTop", "Cylinder", (0, 1.47, 0), (0.34, 0.02, 0.34), "#ffe9a8"),
                  ("Bulb", "Sphere", (0, 1.18, 0), (0.14, 0.14, 0.14), "#fffbe0")],
    "item_sofa": [("Seat", "Cube", (0, 0.24, 0), (1.3, 0.2, 0.55), "#e0523f"),
                  ("Back", "Cube", (0, 0.52, -0.22), (1.3, 0.46, 0.14), "#e0523f"),
                  ("ArmL", "Cube", (-0.66, 0.38, 0), (0.16, 0.34, 0.58), "#c43f2f"),
                  ("ArmR", "Cube", (0.66, 0.38, 0), (0.16, 0.34, 0.58), "#c43f2f"),
                  ("CushionL", "Cube", (-0.3, 0.38, 0.03), (0.56, 0.09, 0.46), "#f07a63"),
                  ("CushionR", "Cube", (0.3, 0.38, 0.03), (0.56, 0.09, 0.46), "#f07a63"),
                  ("Pillow", "Sphere", (0.42, 0.52, -0.1), (0.26, 0.24, 0.1), "#ffd23f"),
                  ("FootL", "Cube", (-0.58, 0.06, 0.2), (0.08, 0.12, 0.08), "#5a3a22"),
                  ("FootR", "Cube", (0.58, 0.06, 0.2), (0.08, 0.12, 0.08), "#5a3a22")],
    "item_tv": [("Stand", "Cube", (0, 0.22, 0), (1.1, 0.44, 0.42), "#8a5a2b"),
                ("Drawer", "Cube", (0, 0.22, 0.215), (0.9, 0.26, 0.02), "#a0703c"),
                ("Screen", "Cube", (0, 0.85, 0), (1.0, 0.6, 0.06), "#1d1d24"),
                ("Picture", "Cube", (0, 0.85, 0.035), (0.9, 0.5, 0.01), "#3fa9f5"),
                ("Sun", "Sphere", (0.25, 0.97, 0.042), (0.12, 0.12, 0.01), "#ffe066"),
                ("Hill", "Sphere", (-0.15, 0.66, 0.043), (0.6, 0.16, 0.01), "#4caf50"),
                ("Foot", "Cylinder", (0, 0.5, 0), (0.2, 0.04, 0.12), "#1d1d24")],
    "item_trophy": [("Plinth", "Cube", (0, 0.18, 0), (0.4, 0.36, 0.4), "#3a2a1a"),
                    ("Plate", "Cube", (0, 0.2, 0.205), (0.24, 0.08, 0.01), "#ffd23f"),
                    ("Stem", "Cylinder", (0, 0.46, 0), (0.08, 0.1, 0.08), "#ffc928"),
                    ("Cup", "Sphere", (0, 0.7, 0), (0.34, 0.3, 0.34), "#ffc928"),
                    ("Rim", "Cylinder", (0, 0.82, 0), (0.36, 0.02, 0.36), "#ffdd55"),
                    ("HandleL", "Capsule", (-0.2, 0.7, 0), (0.06, 0.1, 0.06), "#ffc928", (0, 0, 30)),
                    ("HandleR", "Capsule", (0.2, 0.7, 0), (0.06, 0.1, 0.06), "#ffc928", (0, 0, -30)),
                    ("Star", "Sphere", (0, 0.7, 0.17), (0.1, 0.1, 0.02), "#ffffff")],
}


def decoration(mg, name, parts):
    b = mg.Builder()
    root = mg.Obj(b, name)
    for (pname, prim, pos, scale, color, *rest) in parts:
        root.mesh(pname, prim, pos, scale, color, rot=rest[0] if rest else None)
    return root.json()


def ring_point(radius, yaw_deg, y=0.0):
    """A spot on a ring round the centre, and the yaw that faces the centre."""
    a = math.radians(yaw_deg)
    return (radius * math.sin(a), y, radius * math.cos(a)), yaw_deg + 180.0


def room(mg, parent):
    # The floor is flat rings, each round the one inside it, so that no pixel of
    # it is drawn twice: the boards from the rug's white ring to under the walls,
    # the ring, the blue rug and the yellow centre, their tops a few millimetres
    # apart. They have no outline: the boards' rim is behind the walls, and a
    # line round a flat rug seen this low breaks into dashes.
    floor = parent.child("Floor")
    for name, inner, outer, top, color in (("Boards", 1.75, WALL_RING * 1.025, 0.0, "#d9a066"),
                                           ("RugRing", 1.6, 1.75, 0.006, "#ffffff"),
                                           ("Rug", 0.45, 1.6, 0.007, "#7fc7ff"),
                                           ("RugCentre", 0.0, 0.45, 0.008, "#ffe9a8")):
        floor.flat_ring(name, FLOOR_MESH_DIR + "/" + name, inner, outer, top, color)
    # The wall panels have no outline either: their sides meet their neighbours',
    # their feet are behind the skirting, and their tops are above the view but
    # for a sliver under the top bar. A line would cost a shell as large as
    # each panel, drawn behind it.
    walls = parent.child("Walls")
    panels = 32
    for i in range(panels):
        yaw = i * 360.0 / panels
        pos, face = ring_point(WALL_RING, yaw, 1.6)
        color = "#ffe7c2" if i % 2 == 0 else "#ffdcae"
        walls.mesh("Panel%d" % i, "Cube", pos, (0.95, 3.2, 0.12), color, rot=(0, face, 0), outline=0)
        skirt, _ = ring_point(WALL_RING - 0.07, yaw, 0.09)
        walls.mesh("Skirting%d" % i, "Cube", skirt, (0.95, 0.18, 0.04), "#b5835a", rot=(0, face, 0))
        if i % 8 == 3:  # a window with sky and a frame
            win, _ = ring_point(WALL_RING - 0.075, yaw, 1.9)
            walls.mesh("Window%d" % i, "Cube", win, (0.7, 0.8, 0.02), "#9fdcff", rot=(0, face, 0))
            bar, _ = ring_point(WALL_RING - 0.085, yaw, 1.9)
            walls.mesh("WindowBarV%d" % i, "Cube", bar, (0.05, 0.82, 0.02), "#ffffff", rot=(0, face, 0))
            walls.mesh("WindowBarH%d" % i, "Cube", bar, (0.72, 0.05, 0.02), "#ffffff", rot=(0, face, 0))
        if i % 8 == 0:  # a picture
            pic, _ = ring_point(WALL_RING - 0.075, yaw, 1.85)
            walls.mesh("Frame%d" % i, "Cube", pic, (0.56, 0.44, 0.02), "#8a5a2b", rot=(0, face, 0))
            art, _ = ring_point(WALL_RING - 0.085, yaw, 1.85)
            walls.mesh("Art%d" % i, "Cube", art, (0.46, 0.34, 0.02), ["#ff8a65", "#81c784", "#ba68c8", "#4fc3f7"][i // 8 % 4],
                       rot=(0, face, 0))
    # Shelves with books between the windows.
    shelf = parent.child("Shelves")
    for k, yaw in enumerate((64.0, 244.0)):
        pos, face = ring_point(WALL_RING - 0.2, yaw, 0.0)
        unit = shelf.child("Shelf%d" % k, pos, rot=(0, face, 0))
        unit.mesh("Board1", "Cube", (0, 1.0, 0), (0.9, 0.05, 0.28), "#a0703c")
        unit.mesh("Board2", "Cube", (0, 1.45, 0), (0.9, 0.05, 0.28), "#a0703c")
        for j, c in enumerate(["#e53935", "#2f80ed", "#ffd23f", "#4caf50", "#8e44ad"]):
            unit.mesh("Book%d" % j, "Cube", (-0.3 + j * 0.13, 1.14, 0), (0.09, 0.24, 0.2), c)
        unit.mesh("Ball", "Sphere", (0.25, 1.58, 0), (0.2, 0.2, 0.2), "#ff7043")
    ceiling = parent.child("Ceiling")
    ceiling.mesh("Lamp", "Sphere", (0, 3.05, 0), (0.6, 0.3, 0.6), "#fff4c2")
    ceiling.mesh("Cord", "Cylinder", (0, 3.4, 0), (0.03, 0.2, 0.03), "#3a3a44")


def egg(mg, b, parent, placement):
    holder = mg.Obj(b, "EasterEgg", placement[0], rot=(0, placement[1], 0))
    parent.children.append(holder)
    holder.mesh("Cushion", "Cylinder", (0, 0.08, 0), (0.42, 0.08, 0.42), "#b667e6")
    model_parent = holder.child("Model", (0, 0.3, 0), scale=(0.5, 0.5, 0.5))
    holder.comp("AssignModel", models=[{"$asset": "Prefabs/PullThePin/Pieces/EggModels/Egg_%d" % i} for i in range(4)],
                parent=model_parent.ref())
    return holder


def pin_preview(mg, parent):
    # Pin heads face -z; the room turns the preview to the camera root's yaw
    # + 180, so the preview itself carries the half turn and the skin none:
    # its face stays toward the camera however the room has turned.
    pin = parent.child("PinPreview", (0, 0.0, 0), rot=(0, 180, 0))
    show = pin.child("Show", (0, 0.75, 0), scale=(0, 0, 0))
    animator = show.comp("Animator", controller={"$asset": mg.ANIM_DIR + "/Bubble"})
    skin = show.child("Skin", (0, 0.32, 0), scale=(0.55, 0.55, 0.55))
    show.mesh("Bar", "Cylinder", (0, 0.05, 0), (0.08, 0.28, 0.08), "#9aa5b1")
    shape = skin.comp("PinShape", container=skin.ref())
    pin.comp("PinShopItem", pinShape={"$ref": shape}, animator={"$ref": animator})
    return pin


def scene(mg, characters, decorations):
    b = mg.Builder()
    home = mg.Obj(b, "Home")
    rootv = home.child("Root")
    room(mg, rootv)
    # Warm light and a little more ambient than a level: the room is indoors.
    home.comp("HomeLook", lightDir=[0.35, -0.8, -0.45, 0.0], lightColor=[1.0, 0.95, 0.85, 1.0],
              ambient=[0.5, 0.48, 0.52, 1.0], highlightColor=[1.0, 1.0, 1.0, 1.0], highlightWidth=0.03)
    placements_obj = rootv.child("Placements")
    placements = []
    n = len(characters)
    for i, name in enumerate(characters):
        yaw = 180.0 + i * 360.0 / n  # the start items stand straight ahead of the camera
        pos, face = ring_point(CHAR_RING, yaw)
        spot = placements_obj.child(name, pos, rot=(0, face, 0))
        placements.append({"name": name, "point": spot.ref()})
    m = len(decorations)
    for i, name in enumerate(decorations):
        yaw = 180.0 + (i + 0.5) * 360.0 / m
        pos, face = ring_point(ITEM_RING, yaw)
        spot = placements_obj.child(name, pos, rot=(0, face, 0))
        placements.append({"name": name, "point": spot.ref()})
    characters_root = rootv.child("Characters")
    items_root = rootv.child("Items")
    pets_root = rootv.child("Pets")
    easter = egg(mg, b, rootv, ring_point(1.6, 150.0))
    pin = pin_preview(mg, rootv)

    # The turning camera root at the centre; the cameras look along its -z.
    cam_root = home.child("CameraRoot")
    home_pose = ((0, 1.45, 2.35), (13, 180, 0))
    cam = cam_root.child("HomeCamera", home_pose[0], rot=home_pose[1])
    cam.comp("Camera", fieldOfView=55, nearClipPlane=0.1, farClipPlane=40, clearFlags=2, backgroundColor="#ffe7c2",
             depth=-1)
    cam.comp("CameraBrain", defaultBlend=0.6, blendStyle=2)
    cam.comp("PhysicsRaycaster", eventMask=(1 << 0) | (1 << CHARACTER_LAYER) | (1 << HIGHLIGHT_LAYER))
    home_shot = cam_root.child("HomeShot", home_pose[0], rot=home_pose[1])
    home_shot.comp("VirtualCamera", priority=10, fieldOfView=55, nearClipPlane=0.1, farClipPlane=40)
    # With the item panel over the lower half, the shop shot looks down past the
    # front pair so that they stand in the upper half.
    shop_shot = cam_root.child("ShopShot", (0, 1.95, 2.3), rot=(31, 180, 0))
    shop_cam = shop_shot.comp("VirtualCamera", priority=0, fieldOfView=55, nearClipPlane=0.1, farClipPlane=40)
    # The pin shot keeps the whole preview, head and bar, between the top bar
    # and the item panel of a phone screen.
    pin_shot = cam_root.child("PinShot", (0, 1.55, 1.9), rot=(31, 180, 0))
    pin_cam = pin_shot.comp("VirtualCamera", priority=0, fieldOfView=72, nearClipPlane=0.1, farClipPlane=40)
    # The room takes the pointer: a press anywhere lands on a character, the
    # floor or the backdrop that turns with the cameras behind the ring of
    # characters, and goes up to the ShopScene above them.
    backdrop = cam_root.child("TouchBackdrop", (0, 0, -(CHAR_RING + 0.5)))
    backdrop.comp("BoxCollider", size=[16, 16, 0.1])
    touch_floor = home.child("TouchFloor", (0, -0.05, 0))
    touch_floor.comp("BoxCollider", size=[2 * CHAR_RING, 0.1, 2 * CHAR_RING])
    home.comp("ShopScene", itemPlacements=placements, characterRoot=characters_root.ref(), petRoot=pets_root.ref(),
              itemRoot=items_root.ref(), root={"$ref": rootv.oid}, shopCamera={"$ref": shop_cam},
              pinCamera={"$ref": pin_cam}, pinShopItem={"$ref": pin.components[-1]["$id"]}, cameraRoot=cam_root.ref(),
              cameraRange=180, rotateSpeed=90, autoRotateSpeed=240, characterOffset=[0, 0, -0.75],
              easterEgg={"$ref": easter.oid})
    node = home.json()
    tag_objects(node, {"HomeCamera": "MainCamera"})
    return {"objects": [node]}


def tag_objects(node, tags):
    if node["name"] in tags:
        node["tag"] = tags[node["name"]]
    for c in node.get("children", []):
        tag_objects(c, tags)


def build(mg):
    for name, parts in DECORATIONS.items():
        mg.write("Prefabs/Shop/Item/%s.prefab.json" % name, decoration(mg, name, parts))
    # Heroes and girls side by side round the ring, each pair at its own spot.
    guys, girls = list(mg.GUYS), list(mg.GIRLS)
    characters = [n for pair in zip(guys, girls) for n in pair] + guys[len(girls):] + girls[len(guys):]
    mg.write("Scenes/home.scene.json", scene(mg, characters, list(DECORATIONS)))
