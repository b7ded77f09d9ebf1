#!/usr/bin/env python3
"""Writes the character, hat and pin-skin models, their materials and the
humanoid animation clips and controllers as resource files.

Every humanoid shares one rig (node names below), so one set of clips drives
the hero, the girl, the soldiers and the mad scientist. Run from the
repository root:  python3 tools/modelgen/modelgen.py
The output is committed; rerun after changing this file.

Rig (model space: feet at y = 0, front towards +z, right hand at +x):
  Model                       animated object: Animator, HumanAnimationCatcher, CharacterPrefab, Hat
    Hips                      pelvis pivot, y 0.40
      Spine                   torso pivot
        Head                  neck pivot; HeadPoint (hat) at its top
        ArmL, ArmR            shoulder pivots; HandL/HandR with LeftHandPoint/RightHandPoint
      LegL, LegR              hip joints
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

ROOT = sg.REPO
RES = os.path.join(ROOT, "resources")
MAT_DIR = "Materials/ShopModels"
ANIM_DIR = "Animations/Characters"
CLIP_DIR = ANIM_DIR + "/Clips"

materials = {}


def write(rel, data):
    """Writes the resource `rel` (below resources/)."""
    sg.write(sg.resource_path(ROOT, rel), data)


def r3(v):
    return [round(float(x), 4) for x in v]


def mat(color, outline=None):
    """Toon material of a colour ("#rrggbb"), shared by every model using it."""
    c = color.lstrip("#").lower()
    name = "toon_" + c + ("" if outline is None else "_o%d" % int(outline * 1000))
    if name not in materials:
        rgb = [round(int(c[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)]
        materials[name] = sg.material("Lit/Toon", rgb + [1.0],
                                      floats=None if outline is None else {"_OutlineWidth": outline})
    return MAT_DIR + "/" + name


def flat_ring_mesh(inner, outer, y, segments):
    """Vertices, normals, texture coordinates and triangles of a flat ring facing up
    (a disc when `inner` is 0), wound as front faces are: seen from above, clockwise."""
    verts, uvs, tris = [], [], []
    for j in range(segments + 1):
        a = 2 * math.pi * j / segments
        for r in (inner, outer):
            verts.append(r3((math.sin(a) * r, y, math.cos(a) * r)))
            uvs.append(r3((0.5 + math.sin(a) * r / (2 * outer), 0.5 + math.cos(a) * r / (2 * outer))))
    for j in range(segments):
        i0, o0, i1, o1 = 2 * j, 2 * j + 1, 2 * j + 2, 2 * j + 3
        # Cross(b - a, c - a) points up for (i0, o0, o1) and (i0, o1, i1).
        tris += [i0, o0, o1]
        if inner > 0:
            tris += [i0, o1, i1]
    return {"vertices": verts, "normals": [[0.0, 1.0, 0.0]] * len(verts), "uv": uvs, "triangles": tris}


# ---------------------------------------------------------------- quaternions (engine convention: Euler = Ry * Rx * Rz)

def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by + ay * bw + az * bx - ax * bz,
            aw * bz + az * bw + ax * by - ay * bx,
            aw * bw - ax * bx - ay * by - az * bz)


def euler(x, y, z):
    hx, hy, hz = [math.radians(v) * 0.5 for v in (x, y, z)]
    qx = (math.sin(hx), 0, 0, math.cos(hx))
    qy = (0, math.sin(hy), 0, math.cos(hy))
    qz = (0, 0, math.sin(hz), math.cos(hz))
    return qmul(qmul(qy, qx), qz)


def qinv(q):
    return (-q[0], -q[1], -q[2], q[3])


def qrot(q, v):
    p = qmul(qmul(q, (v[0], v[1], v[2], 0.0)), qinv(q))
    return p[:3]


# ---------------------------------------------------------------- object trees

class Builder:
    """One template file: hands out the ids that references point at."""

    def __init__(self):
        self.next = 1

    def id(self):
        i = self.next
        self.next += 1
        return i


class Obj:
    def __init__(self, b, name, pos=(0, 0, 0), rot=None, scale=None, active=True, layer=None, rect=None):
        self.b = b
        self.rect = rect  # UI objects: the RectTransform's fields
        self.name = name
        self.oid = b.id()
        self.tid = b.id()
        self.pos = pos
        self.rot = rot
        self.scale = scale
        self.active = active
        self.layer = layer
        self.components = []
        self.children = []

    def child(self, name, pos=(0, 0, 0), rot=None, scale=None, active=True):
        o = Obj(self.b, name, pos, rot, scale, active)
        self.children.append(o)
        return o

    def comp(self, type_name, **fields):
        cid = self.b.id()
        c = {"$type": type_name, "$id": cid}
        c.update(fields)
        self.components.append(c)
        return cid

    def mesh(self, name, prim, pos, scale, color, rot=None, outline=None):
        o = self.child(name, pos, rot, scale)
        o.comp("MeshFilter", primitive=prim)
        o.comp("MeshRenderer", materials=[{"$asset": mat(color, outline)}])
        return o

    def flat_ring(self, name, mesh_path, inner, outer, y, color, segments=24):
        """A flat ring facing up, from radius `inner` (0: a disc) to `outer` at height y,
        written as the mesh `mesh_path` (.mesh.json); its corners where the round primitives have theirs."""
        write(mesh_path + ".mesh.json", flat_ring_mesh(inner, outer, y, segments))
        o = self.child(name)
        o.comp("MeshFilter", mesh={"$asset": mesh_path})
        o.comp("MeshRenderer", materials=[{"$asset": mat(color, 0)}])
        return o

    def ref(self):
        return {"$ref": self.tid}

    def json(self):
        t = {"$id": self.tid, "position": r3(self.pos)}
        if self.rect is not None:
            t = {"$type": "RectTransform", **t, **self.rect}
        if self.rot is not None:
            t["rotation"] = r3(self.rot) if len(self.rot) == 4 else r3(self.rot)
        if self.scale is not None:
            t["scale"] = r3(self.scale)
        n = {"id": self.oid, "name": self.name}
        if not self.active:
            n["active"] = False
        if self.layer is not None:
            n["layer"] = self.layer
        n["transform"] = t
        if self.components:
            n["components"] = self.components
        if self.children:
            n["children"] = [c.json() for c in self.children]
        return n


# ---------------------------------------------------------------- humanoids

HIPS_Y = 0.40
NECK_Y = 0.40     # above the hips
SHOULDER = (0.205, 0.355)
HIP_X = 0.085
ARM_LEN = 0.30
LEG_LEN = 0.38
HAT_TURN = euler(-90, 90, 0)    # the turn Hat adds to every hat model
HAT_OFFSET = (0.03, 0.0, 0.0)   # the shift Hat adds, in the head point's axes


def head_point(head, y):
    """The hat's anchor: turned so that Hat's fixed turn and shift put an
    upright hat straight on top of the head."""
    q = qinv(HAT_TURN)
    shift = qrot(q, HAT_OFFSET)
    return head.child("HeadPoint", (-shift[0], y - shift[1], -shift[2]), list(q))


def hair(head, style, color):
    if style in (None, "none"):
        return
    if style in ("short", "spiky", "bun", "ponytail", "long", "pigtails", "wild"):
        head.mesh("HairCap", "Sphere", (0, 0.235, -0.025), (0.44, 0.33, 0.42), color)
        head.mesh("HairBack", "Sphere", (0, 0.17, -0.08), (0.42, 0.32, 0.30), color)
        head.mesh("Fringe", "Sphere", (0.05, 0.30, 0.12), (0.30, 0.10, 0.16), color, rot=(0, 0, -12))
    if style == "spiky":
        for i, (x, z, a) in enumerate([(-0.12, 0.02, 30), (0, 0.04, 0), (0.12, 0.02, -30), (-0.06, -0.1, 18), (0.07, -0.1, -18)]):
            head.mesh("Spike%d" % i, "Capsule", (x, 0.38, z), (0.08, 0.08, 0.08), color, rot=(0, 0, a))
    if style == "wild":
        for i, (x, y, a) in enumerate([(-0.2, 0.28, 50), (0.2, 0.28, -50), (-0.16, 0.37, 25), (0.16, 0.37, -25), (0, 0.41, 0)]):
            head.mesh("Tuft%d" % i, "Sphere", (x, y, -0.02), (0.16, 0.12, 0.16), color, rot=(0, 0, a))
    if style == "bun":
        head.mesh("Bun", "Sphere", (0, 0.40, -0.06), (0.18, 0.16, 0.18), color)
    if style == "ponytail":
        head.mesh("Tie", "Sphere", (0, 0.27, -0.19), (0.09, 0.09, 0.07), "#e53950")
        head.mesh("Tail", "Capsule", (0, 0.15, -0.25), (0.13, 0.15, 0.12), color, rot=(-20, 0, 0))
    if style == "long":
        head.mesh("LongBack", "Capsule", (0, 0.06, -0.12), (0.40, 0.22, 0.16), color)
        head.mesh("LockL", "Capsule", (-0.17, 0.08, 0.03), (0.10, 0.16, 0.10), color)
        head.mesh("LockR", "Capsule", (0.17, 0.08, 0.03), (0.10, 0.16, 0.10), color)
    if style == "pigtails":
        head.mesh("PigL", "Capsule", (-0.22, 0.14, -0.04), (0.11, 0.13, 0.11), color, rot=(0, 0, -25))
        head.mesh("PigR", "Capsule", (0.22, 0.14, -0.04), (0.11, 0.13, 0.11), color, rot=(0, 0, 25))


def face(head, eye="#1b1b24", mouth="#b8324a", cheeks=None, eye_y=0.19):
    head.mesh("EyeL", "Sphere", (-0.075, eye_y, 0.168), (0.06, 0.075, 0.05), eye, outline=0.0)
    head.mesh("EyeR", "Sphere", (0.075, eye_y, 0.168), (0.06, 0.075, 0.05), eye, outline=0.0)
    head.mesh("GlintL", "Sphere", (-0.066, eye_y + 0.017, 0.19), (0.018, 0.018, 0.01), "#ffffff", outline=0.0)
    head.mesh("GlintR", "Sphere", (0.084, eye_y + 0.017, 0.19), (0.018, 0.018, 0.01), "#ffffff", outline=0.0)
    if mouth:
        head.mesh("Mouth", "Sphere", (0, 0.095, 0.172), (0.075, 0.028, 0.03), mouth, outline=0.0)
    if cheeks:
        head.mesh("CheekL", "Sphere", (-0.125, 0.12, 0.145), (0.06, 0.035, 0.03), cheeks, outline=0.0)
        head.mesh("CheekR", "Sphere", (0.125, 0.12, 0.145), (0.06, 0.035, 0.03), cheeks, outline=0.0)


def humanoid(b, s):
    """The animated object of a character with its parts; returns (model, points)."""
    model = Obj(b, "Model")
    hips = model.child("Hips", (0, HIPS_Y, 0))
    spine = hips.child("Spine")
    parts = {"model": model, "hips": hips, "spine": spine}

    # torso and hips
    spine.mesh("Torso", "Capsule", (0, 0.2, 0), (0.34, 0.22, 0.26), s["top"])
    hips.mesh("Pelvis", "Sphere", (0, 0.03, 0), (0.32, 0.18, 0.25), s.get("pelvis", s["pants"]))
    if s.get("belt"):
        spine.mesh("Belt", "Cylinder", (0, 0.06, 0), (0.335, 0.025, 0.265), s["belt"])
    skirt = s.get("skirt")
    if skirt == "short":
        hips.mesh("Skirt", "Cylinder", (0, 0.0, 0), (0.38, 0.06, 0.32), s["skirt_color"])
        hips.mesh("SkirtHem", "Cylinder", (0, -0.08, 0), (0.46, 0.04, 0.38), s["skirt_color"])
    elif skirt == "long":
        for i, (y, w) in enumerate([(0.0, 0.36), (-0.1, 0.42), (-0.2, 0.48), (-0.3, 0.54)]):
            hips.mesh("Gown%d" % i, "Cylinder", (0, y, 0), (w, 0.055, w * 0.84), s["skirt_color"])
        if s.get("hem"):
            hips.mesh("GownHem", "Cylinder", (0, -0.35, 0), (0.56, 0.015, 0.47), s["hem"])

    # head
    head = spine.child("Head", (0, NECK_Y, 0))
    parts["head"] = head
    head.mesh("Neck", "Cylinder", (0, 0.0, 0), (0.12, 0.04, 0.12), s["skin"])
    if s.get("head_shape") == "box":
        head.mesh("HeadMesh", "Cube", (0, 0.19, 0), (0.38, 0.34, 0.34), s["skin"])
    else:
        head.mesh("HeadMesh", "Sphere", (0, 0.19, 0), (0.40, 0.38, 0.38), s["skin"])
    if s.get("ears", True) and s.get("head_shape") != "box":
        head.mesh("EarL", "Sphere", (-0.195, 0.18, 0), (0.06, 0.08, 0.05), s["skin"])
        head.mesh("EarR", "Sphere", (0.195, 0.18, 0), (0.06, 0.08, 0.05), s["skin"])
    hair(head, s.get("hair"), s.get("hair_color", "#5a3a22"))
    if s.get("face", True):
        face(head, eye=s.get("eye", "#1b1b24"), mouth=s.get("mouth", "#b8324a"), cheeks=s.get("cheeks"))
    points = {"head": head_point(head, s.get("hat_y", 0.31))}

    # arms
    for side, sx in (("L", -1), ("R", 1)):
        arm = spine.child("Arm" + side, (sx * SHOULDER[0], SHOULDER[1], 0), rot=(0, 0, sx * 6))
        parts["arm" + side] = arm
        arm.mesh("Shoulder", "Sphere", (0, -0.01, 0), (0.13, 0.13, 0.13), s.get("sleeve", s["top"]))
        arm.mesh("Upper", "Capsule", (0, -0.13, 0), (0.1, 0.13, 0.1), s.get("sleeve", s["top"]))
        if s.get("forearm"):
            arm.mesh("Fore", "Capsule", (0, -0.2, 0), (0.095, 0.07, 0.095), s["forearm"])
        hand = arm.child("Hand" + side, (0, -ARM_LEN, 0))
        parts["hand" + side] = hand
        hand.mesh("HandMesh", "Sphere", (0, 0, 0), (0.11, 0.11, 0.11), s.get("glove", s["skin"]))
        points["L" if sx < 0 else "R"] = hand.child(("Left" if sx < 0 else "Right") + "HandPoint", (0, -0.04, 0.03))

    # legs
    for side, sx in (("L", -1), ("R", 1)):
        leg = hips.child("Leg" + side, (sx * HIP_X, 0.02, 0))
        parts["leg" + side] = leg
        if s.get("tail"):
            continue
        leg.mesh("Thigh", "Capsule", (0, -0.17, 0), (0.13, 0.17, 0.13), s.get("legs", s["pants"]))
        if s.get("socks"):
            leg.mesh("Sock", "Capsule", (0, -0.28, 0), (0.125, 0.07, 0.125), s["socks"])
        leg.mesh("Foot", "Sphere", (0, -LEG_LEN, 0.035), (0.14, 0.08, 0.2), s.get("shoes", "#3b3b48"))
    if s.get("tail"):
        # One tail for both legs: it hangs from the hips and swings with them.
        hips.mesh("Tail", "Capsule", (0, -0.18, 0), (0.28, 0.2, 0.22), s["tail"])
        hips.mesh("TailTip", "Capsule", (0, -0.3, 0.02), (0.18, 0.08, 0.15), s["tail"])
        hips.mesh("FinL", "Sphere", (-0.09, -0.335, 0.05), (0.2, 0.05, 0.13), s.get("fin", s["tail"]), rot=(0, 0, 25))
        hips.mesh("FinR", "Sphere", (0.09, -0.335, 0.05), (0.2, 0.05, 0.13), s.get("fin", s["tail"]), rot=(0, 0, -25))

    for (where, name, prim, pos, scale, color, *rest) in s.get("extras", []):
        parts[where].mesh(name, prim, pos, scale, color, rot=rest[0] if rest else None)
    return model, points


def rig_components(model, points, controller, with_hat=True):
    animator = model.comp("Animator", controller={"$asset": ANIM_DIR + "/" + controller})
    model.comp("HumanAnimationCatcher")
    model.comp("CharacterPrefab", rightHandPoint=points["R"].ref(), leftHandPoint=points["L"].ref(),
               headPoint=points["head"].ref())
    if with_hat:
        model.comp("Hat")
    return animator


def shop_character(name, spec, rainbow=(0.06666667, 1.0, 0.0, 0.5019608)):
    b = Builder()
    root = Obj(b, name)
    model, points = humanoid(b, spec)
    root.children.append(model)
    animator = rig_components(model, points, "Human")
    dialog = root.child("Dialog", (0, 1.85, 0), scale=(0, 0, 0))  # above the tallest hat
    bubble = dialog.comp("Animator", controller={"$asset": ANIM_DIR + "/Bubble"})
    dialog.child("Panel", (0, 0, 0), scale=(0.4, 0.2, 1)).comp(  # the 2.56-unit panel, 1 x 0.5
        "SpriteRenderer", sprite={"$asset": "Textures/Generated/Shapes/panel"}, sortingOrder=40)
    # The bubble's words: a world-space canvas of 220 x 100 units at 1/250 scale, just in front of the panel.
    canvas = Obj(b, "Words", (0, 0, -0.01), scale=(0.004, 0.004, 0.004), rect={"sizeDelta": [220, 100]})
    dialog.children.append(canvas)
    canvas.comp("Canvas", renderMode=2, sortingOrder=41)
    label = Obj(b, "Text", rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-16, -10]})
    canvas.children.append(label)
    words = label.comp("Text", text="", fontSize=26, fontStyle=1, alignment=4, color="#3a2a4a", raycastTarget=False,
                       resizeTextForBestFit=True, resizeTextMinSize=12, resizeTextMaxSize=26)
    root.comp("ShopCharacter", rainbowFXColor=list(rainbow), animator={"$ref": animator},
              dialogAnimator={"$ref": bubble}, endContent={"$ref": words}, dialogTransform=dialog.ref(), itemName=name,
              speed=1.5, rotateSpeed=540)
    return root.json()


def plain_model(name, spec, controller, extra_points=()):
    """A humanoid whose root is the animated object (the bad boys' models)."""
    b = Builder()
    model, points = humanoid(b, spec)
    model.name = name
    for (pname, pos) in extra_points:
        model.child(pname, pos)
    rig_components(model, points, controller, with_hat=False)
    return model.json()


# ---------------------------------------------------------------- the catalogue's characters

SKIN = {"light": "#ffd8bd", "fair": "#f7c9a3", "tan": "#e0a46e", "brown": "#b27446", "deep": "#7a4a2a"}

GUYS = {
    "guy_default": dict(skin=SKIN["fair"], top="#3f7df0", sleeve="#3f7df0", pants="#2c3d6e", shoes="#f2f2f2",
                        hair="short", hair_color="#6b3d1e", belt="#5a3a22"),
    "guy_ninja": dict(skin=SKIN["fair"], top="#2b2e3a", pants="#2b2e3a", shoes="#1c1d24", glove="#2b2e3a",
                      hair="none", belt="#e0322f", mouth=None, hat_y=0.33,
                      extras=[("head", "Hood", "Sphere", (0, 0.205, -0.01), (0.43, 0.41, 0.41), "#2b2e3a"),
                              ("head", "Slit", "Cylinder", (0, 0.19, 0.0), (0.415, 0.045, 0.395), SKIN["fair"]),
                              ("head", "Band", "Cylinder", (0, 0.285, 0), (0.44, 0.035, 0.42), "#e0322f"),
                              ("head", "Knot", "Sphere", (0, 0.28, -0.21), (0.07, 0.07, 0.06), "#e0322f"),
                              ("head", "Ribbon", "Capsule", (0.05, 0.2, -0.24), (0.05, 0.09, 0.03), "#e0322f", (20, 0, -25)),
                              ("spine", "Sash", "Cube", (0, 0.22, 0.0), (0.05, 0.42, 0.27), "#e0322f", (0, 0, 40))]),
    "guy_pirate": dict(skin=SKIN["tan"], top="#f3efe4", sleeve="#f3efe4", pants="#26262e", shoes="#1c1c22",
                       hair="short", hair_color="#2a1d14", belt="#c0392b", hat_y=0.33,
                       extras=[("head", "Bandana", "Sphere", (0, 0.26, -0.01), (0.43, 0.28, 0.42), "#d32f2f"),
                               ("head", "BandanaKnot", "Sphere", (0.0, 0.24, -0.21), (0.09, 0.08, 0.07), "#d32f2f"),
                               ("head", "Patch", "Cylinder", (0.075, 0.19, 0.175), (0.09, 0.01, 0.09), "#15151a", (90, 0, 0)),
                               ("head", "Strap", "Cylinder", (0, 0.235, 0.0), (0.405, 0.012, 0.385), "#15151a", (0, 0, -14)),
                               ("head", "Beard", "Sphere", (0, 0.06, 0.11), (0.26, 0.13, 0.16), "#2a1d14"),
                               ("head", "Earring", "Sphere", (-0.2, 0.12, 0.01), (0.035, 0.035, 0.035), "#ffcc33"),
                               ("spine", "Stripe1", "Cylinder", (0, 0.28, 0), (0.345, 0.02, 0.27), "#2c5fc9"),
                               ("spine", "Stripe2", "Cylinder", (0, 0.18, 0), (0.345, 0.02, 0.27), "#2c5fc9")]),
    "guy_robot": dict(skin="#aab4c0", top="#8c98a8", pants="#6f7a8a", shoes="#4b5563", glove="#5b6675",
                      head_shape="box", hair="none", eye="#23d8ff", mouth=None, ears=False, hat_y=0.3,
                      extras=[("head", "Grille", "Cube", (0, 0.1, 0.17), (0.16, 0.045, 0.02), "#333a44"),
                              ("head", "Antenna", "Cylinder", (0, 0.38, 0), (0.025, 0.04, 0.025), "#4b5563"),
                              ("head", "AntennaTip", "Sphere", (0, 0.43, 0), (0.065, 0.065, 0.065), "#ff3b3b"),
                              ("head", "BoltL", "Cylinder", (-0.2, 0.18, 0), (0.07, 0.02, 0.07), "#4b5563", (0, 0, 90)),
                              ("head", "BoltR", "Cylinder", (0.2, 0.18, 0), (0.07, 0.02, 0.07), "#4b5563", (0, 0, 90)),
                              ("spine", "Panel", "Cube", (0, 0.22, 0.12), (0.18, 0.14, 0.04), "#2f80ed"),
                              ("spine", "Light", "Sphere", (0.04, 0.25, 0.145), (0.04, 0.04, 0.02), "#6dff6d")]),
    "guy_astronaut": dict(skin=SKIN["light"], top="#f4f4f6", sleeve="#f4f4f6", pants="#f4f4f6", shoes="#9aa3ad",
                          glove="#ff8a1f", hair="none", belt="#ff8a1f", hat_y=0.35,
                          extras=[("head", "Helmet", "Sphere", (0, 0.19, -0.035), (0.52, 0.5, 0.46), "#f4f4f6"),
                                  ("head", "Visor", "Sphere", (0, 0.19, 0.05), (0.4, 0.34, 0.36), "#1f3b63"),
                                  ("head", "Shine", "Sphere", (-0.09, 0.27, 0.225), (0.08, 0.05, 0.02), "#bfe3ff"),
                                  ("spine", "Pack", "Cube", (0, 0.22, -0.17), (0.3, 0.34, 0.1), "#cfd5dc"),
                                  ("spine", "Badge", "Sphere", (-0.08, 0.3, 0.12), (0.07, 0.07, 0.03), "#2f80ed"),
                                  ("spine", "Flag", "Cube", (0.08, 0.3, 0.125), (0.07, 0.05, 0.02), "#e53935")],
                          face=False),
    "guy_wizard": dict(skin=SKIN["fair"], top="#6b3fb8", sleeve="#6b3fb8", pants="#6b3fb8", shoes="#3a2466",
                       hair="short", hair_color="#d9d9e0", belt="#ffcc33", skirt="long", skirt_color="#6b3fb8",
                       hem="#ffcc33", mouth=None,
                       extras=[("head", "Beard", "Capsule", (0, 0.03, 0.13), (0.24, 0.15, 0.14), "#eeeef2"),
                               ("head", "Moustache", "Capsule", (0, 0.11, 0.18), (0.05, 0.09, 0.04), "#eeeef2", (0, 0, 90)),
                               ("spine", "StarA", "Sphere", (-0.1, 0.28, 0.125), (0.05, 0.05, 0.02), "#ffe066"),
                               ("spine", "StarB", "Sphere", (0.09, 0.14, 0.13), (0.04, 0.04, 0.02), "#ffe066")]),
    "guy_chef": dict(skin=SKIN["brown"], top="#fbfbfb", sleeve="#fbfbfb", pants="#3a3a44", shoes="#222228",
                     hair="short", hair_color="#1e140c", hat_y=0.38,
                     extras=[("head", "ToqueBand", "Cylinder", (0, 0.3, -0.01), (0.39, 0.04, 0.38), "#ffffff"),
                             ("head", "Toque", "Sphere", (0, 0.37, -0.01), (0.44, 0.17, 0.42), "#ffffff"),
                             ("head", "Moustache", "Capsule", (0, 0.12, 0.18), (0.05, 0.1, 0.04), "#1e140c", (0, 0, 90)),
                             ("spine", "Scarf", "Cylinder", (0, 0.36, 0), (0.22, 0.04, 0.2), "#e53935"),
                             ("spine", "Apron", "Cube", (0, 0.1, 0.125), (0.26, 0.3, 0.02), "#e8e8ee"),
                             ("spine", "Button1", "Sphere", (-0.06, 0.3, 0.13), (0.035, 0.035, 0.02), "#9aa3ad"),
                             ("spine", "Button2", "Sphere", (0.06, 0.3, 0.13), (0.035, 0.035, 0.02), "#9aa3ad")]),
    "guy_knight": dict(skin=SKIN["fair"], top="#9aa5b1", sleeve="#9aa5b1", pants="#7d8894", shoes="#5b6675",
                       glove="#5b6675", hair="none", mouth=None, hat_y=0.34, face=False,
                       extras=[("head", "Helm", "Cylinder", (0, 0.2, 0), (0.42, 0.18, 0.42), "#b7c0cb"),
                               ("head", "HelmTop", "Sphere", (0, 0.36, 0), (0.42, 0.12, 0.42), "#b7c0cb"),
                               ("head", "Visor", "Cube", (0, 0.2, 0.2), (0.28, 0.035, 0.03), "#1c1d24"),
                               ("head", "Plume", "Sphere", (0, 0.4, -0.06), (0.07, 0.1, 0.26), "#e53935", (-20, 0, 0)),
                               ("spine", "Tabard", "Cube", (0, 0.16, 0.125), (0.22, 0.34, 0.02), "#2f6fed"),
                               ("spine", "CrestV", "Cube", (0, 0.2, 0.14), (0.04, 0.16, 0.01), "#ffd23f"),
                               ("spine", "CrestH", "Cube", (0, 0.23, 0.14), (0.12, 0.04, 0.01), "#ffd23f"),
                               ("handL", "Shield", "Cylinder", (-0.05, 0, 0.02), (0.28, 0.02, 0.28), "#2f6fed", (0, 0, 90))]),
}

GIRLS = {
    "girl_default": dict(skin=SKIN["light"], top="#ff6fa8", sleeve=SKIN["light"], pants=SKIN["light"], pelvis="#ff6fa8",
                         shoes="#e53950", hair="ponytail", hair_color="#ffcf4d", skirt="short", skirt_color="#ff6fa8",
                         cheeks="#ff9db5"),
    "girl_princess": dict(skin=SKIN["fair"], top="#c78bff", sleeve="#e9d4ff", pants=SKIN["fair"], pelvis="#c78bff",
                          shoes="#8e5bd6", hair="long", hair_color="#ffd23f", skirt="long", skirt_color="#c78bff",
                          hem="#ffe066", cheeks="#ff9db5",
                          extras=[("head", "Tiara", "Cylinder", (0, 0.33, 0.04), (0.3, 0.02, 0.28), "#ffd23f", (-12, 0, 0)),
                                  ("head", "Gem", "Sphere", (0, 0.36, 0.17), (0.06, 0.07, 0.04), "#ff4fa3"),
                                  ("spine", "Necklace", "Sphere", (0, 0.33, 0.12), (0.06, 0.06, 0.04), "#ff4fa3")]),
    "girl_witch": dict(skin=SKIN["tan"], top="#4a2a6b", sleeve="#4a2a6b", pants="#2ba86b", pelvis="#4a2a6b",
                       shoes="#1e1a24", hair="long", hair_color="#1f1a2a", skirt="short", skirt_color="#4a2a6b",
                       socks="#1e1a24", belt="#ff8a1f", cheeks="#e0826a",
                       extras=[("spine", "Buckle", "Cube", (0, 0.06, 0.135), (0.07, 0.05, 0.02), "#ffd23f"),
                               ("spine", "Cape", "Capsule", (0, 0.2, -0.12), (0.36, 0.22, 0.08), "#2c1844")]),
    "girl_nurse": dict(skin=SKIN["deep"], top="#ffffff", sleeve="#ffffff", pants=SKIN["deep"], pelvis="#ffffff",
                       shoes="#ffffff", hair="bun", hair_color="#2b1a10", skirt="short", skirt_color="#ffffff",
                       socks="#f0f0f0", cheeks="#c0604a", hat_y=0.34,
                       extras=[("head", "Cap", "Cube", (0, 0.35, 0.08), (0.2, 0.08, 0.06), "#ffffff", (-15, 0, 0)),
                               ("head", "CapCrossV", "Cube", (0, 0.355, 0.115), (0.025, 0.06, 0.01), "#e53935", (-15, 0, 0)),
                               ("head", "CapCrossH", "Cube", (0, 0.355, 0.115), (0.06, 0.025, 0.01), "#e53935", (-15, 0, 0)),
                               ("spine", "CrossV", "Cube", (0, 0.26, 0.13), (0.04, 0.11, 0.02), "#e53935"),
                               ("spine", "CrossH", "Cube", (0, 0.26, 0.13), (0.11, 0.04, 0.02), "#e53935")]),
    "girl_mermaid": dict(skin=SKIN["light"], top=SKIN["light"], sleeve=SKIN["light"], pants="#19b3a0",
                         pelvis="#19b3a0", hair="long", hair_color="#e8452c", tail="#19b3a0", fin="#7ee0c8",
                         cheeks="#ff9db5",
                         extras=[("spine", "ShellL", "Sphere", (-0.07, 0.29, 0.1), (0.12, 0.1, 0.08), "#b667e6"),
                                 ("spine", "ShellR", "Sphere", (0.07, 0.29, 0.1), (0.12, 0.1, 0.08), "#b667e6"),
                                 ("spine", "Scales", "Cylinder", (0, 0.02, 0), (0.345, 0.03, 0.27), "#0f8f80"),
                                 ("head", "Starfish", "Sphere", (0.15, 0.33, 0.06), (0.08, 0.08, 0.04), "#ffb347")]),
    "girl_fairy": dict(skin=SKIN["fair"], top="#7ed67e", sleeve=SKIN["fair"], pants=SKIN["fair"], pelvis="#7ed67e",
                       shoes="#4caf50", hair="bun", hair_color="#ff7ad0", skirt="short", skirt_color="#a8ec9a",
                       cheeks="#ff9db5",
                       extras=[("spine", "WingUL", "Sphere", (-0.17, 0.32, -0.17), (0.3, 0.2, 0.03), "#d6f4ff", (0, 0, 30)),
                               ("spine", "WingUR", "Sphere", (0.17, 0.32, -0.17), (0.3, 0.2, 0.03), "#d6f4ff", (0, 0, -30)),
                               ("spine", "WingLL", "Sphere", (-0.13, 0.14, -0.16), (0.2, 0.14, 0.03), "#f4d6ff", (0, 0, -25)),
                               ("spine", "WingLR", "Sphere", (0.13, 0.14, -0.16), (0.2, 0.14, 0.03), "#f4d6ff", (0, 0, 25)),
                               ("head", "Sparkle", "Sphere", (-0.12, 0.36, 0.04), (0.05, 0.05, 0.05), "#fff27a")]),
    "girl_ballerina": dict(skin=SKIN["fair"], top="#ffb3cf", sleeve=SKIN["fair"], pants="#ffe1ec", pelvis="#ffb3cf",
                           shoes="#ff7aa8", hair="bun", hair_color="#7a4a2a", cheeks="#ff9db5",
                           extras=[("hips", "Tutu1", "Cylinder", (0, 0.02, 0), (0.6, 0.025, 0.56), "#ffd1e2"),
                                   ("hips", "Tutu2", "Cylinder", (0, -0.02, 0), (0.52, 0.025, 0.48), "#ffc0d6"),
                                   ("head", "BunRibbon", "Cylinder", (0, 0.36, -0.06), (0.2, 0.02, 0.2), "#ff4f9a"),
                                   ("spine", "Bow", "Sphere", (0, 0.3, 0.12), (0.1, 0.05, 0.04), "#ff4f9a")]),
    "girl_explorer": dict(skin=SKIN["brown"], top="#8fae5a", sleeve="#8fae5a", pants="#b89a66", pelvis="#b89a66",
                          shoes="#5a3a22", hair="pigtails", hair_color="#2a1d14", belt="#5a3a22", cheeks="#d98a6a",
                          socks="#e8dcc0",
                          extras=[("spine", "Strap", "Cube", (0, 0.22, 0.0), (0.04, 0.42, 0.27), "#5a3a22", (0, 0, 35)),
                                  ("spine", "Bag", "Cube", (-0.16, 0.04, 0.1), (0.1, 0.1, 0.06), "#7a5230"),
                                  ("spine", "Pocket", "Cube", (0.08, 0.28, 0.13), (0.07, 0.06, 0.015), "#6f8c46"),
                                  ("handR", "Glass", "Cylinder", (0, -0.04, 0.07), (0.09, 0.015, 0.09), "#bfe3ff", (90, 0, 0)),
                                  ("handR", "GlassRim", "Cylinder", (0, -0.04, 0.065), (0.1, 0.012, 0.1), "#5a3a22", (90, 0, 0))]),
}

RAINBOW = {
    "guy_default": (0.067, 1.0, 0.0, 0.502), "guy_ninja": (1.0, 0.2, 0.2, 0.5), "guy_pirate": (1.0, 0.8, 0.1, 0.5),
    "guy_robot": (0.1, 0.8, 1.0, 0.5), "guy_astronaut": (0.4, 0.5, 1.0, 0.5), "guy_wizard": (0.7, 0.3, 1.0, 0.5),
    "girl_default": (1.0, 0.4, 0.7, 0.5), "girl_princess": (0.8, 0.5, 1.0, 0.5), "girl_witch": (0.5, 1.0, 0.3, 0.5),
    "girl_nurse": (1.0, 0.3, 0.3, 0.5), "girl_mermaid": (0.2, 1.0, 0.9, 0.5), "girl_fairy": (1.0, 0.6, 1.0, 0.5),
    "guy_chef": (1.0, 1.0, 1.0, 0.5), "guy_knight": (0.3, 0.5, 1.0, 0.5),
    "girl_ballerina": (1.0, 0.7, 0.85, 0.5), "girl_explorer": (0.6, 0.9, 0.3, 0.5),
}

# The hide-and-seek game's hidden characters: a pumpkin-headed kid, and the
# Easter-egg kid shown instead when the game's egg hunt is on.
HIDERS = {
    "Skins/Pomkin": dict(skin=SKIN["light"], top="#3f8f3a", sleeve="#3f8f3a", pants="#5a3a22", pelvis="#5a3a22",
                         shoes="#2a1d14", hair="none", cheeks="#ff9db5",
                         extras=[("head", "Pumpkin", "Sphere", (0, 0.2, 0), (0.5, 0.42, 0.48), "#ff8a1f"),
                                 ("head", "Stem", "Cylinder", (0, 0.44, 0), (0.06, 0.06, 0.06), "#3f6b2a"),
                                 ("head", "EyeL", "Cube", (-0.09, 0.24, 0.22), (0.07, 0.07, 0.02), "#2a1d14", (0, 0, 45)),
                                 ("head", "EyeR", "Cube", (0.09, 0.24, 0.22), (0.07, 0.07, 0.02), "#2a1d14", (0, 0, 45)),
                                 ("head", "Grin", "Cube", (0, 0.12, 0.23), (0.2, 0.04, 0.02), "#2a1d14")]),
    "HideAndSeek/EasterEgg": dict(skin=SKIN["fair"], top="#ffe066", sleeve="#ffe066", pants="#8fd3ff", pelvis="#8fd3ff",
                                  shoes="#ff7aa8", hair="bun", hair_color="#ffcf4d", cheeks="#ff9db5",
                                  extras=[("spine", "Egg", "Sphere", (0, 0.16, 0.02), (0.46, 0.56, 0.4), "#ffb3cf"),
                                          ("spine", "Stripe1", "Cylinder", (0, 0.24, 0.02), (0.47, 0.03, 0.41), "#8fd3ff"),
                                          ("spine", "Stripe2", "Cylinder", (0, 0.08, 0.02), (0.47, 0.03, 0.41), "#b8f28a"),
                                          ("head", "Ears", "Capsule", (0, 0.4, 0), (0.3, 0.12, 0.06), "#ffffff")]),
}

BAD_BOYS = {
    "Soldier": dict(skin=SKIN["tan"], top="#4e6b3a", sleeve="#4e6b3a", pants="#3f5530", shoes="#1f1f1f",
                    glove="#2d2d2d", hair="none", belt="#6b4b2a", mouth="#6b2a2a", hat_y=0.34,
                    extras=[("head", "Helmet", "Sphere", (0, 0.26, -0.01), (0.46, 0.32, 0.45), "#3f5530"),
                            ("head", "HelmetRim", "Cylinder", (0, 0.22, 0), (0.48, 0.02, 0.47), "#33462a"),
                            ("head", "Shades", "Cube", (0, 0.2, 0.17), (0.3, 0.06, 0.04), "#111111"),
                            ("spine", "Strap", "Cube", (0, 0.22, 0.0), (0.05, 0.42, 0.27), "#6b4b2a", (0, 0, -40)),
                            ("spine", "Pouch", "Cube", (0.1, 0.08, 0.13), (0.08, 0.07, 0.04), "#6b4b2a")]),
    "SoldierDesert": dict(skin=SKIN["deep"], top="#c9a66b", sleeve="#c9a66b", pants="#a8844c", shoes="#3a2a1a",
                          glove="#3a2a1a", hair="short", hair_color="#1a1410", belt="#5a3a1a", mouth="#5a2020",
                          hat_y=0.33,
                          extras=[("head", "Beret", "Sphere", (0.03, 0.32, -0.01), (0.42, 0.13, 0.4), "#b71c1c", (0, 0, -10)),
                                  ("head", "Shades", "Cube", (0, 0.2, 0.17), (0.3, 0.06, 0.04), "#111111"),
                                  ("spine", "Vest", "Cube", (0, 0.22, 0.02), (0.3, 0.26, 0.27), "#8a6a3a")]),
    "MadScientist": dict(skin=SKIN["light"], top="#f5f7fa", sleeve="#f5f7fa", pants="#3b3f4a", shoes="#1f1f24",
                         glove="#5fd35f", hair="wild", hair_color="#c9ced6", skirt="short", skirt_color="#f5f7fa",
                         mouth="#7a2a3a", cheeks=None,
                         extras=[("head", "GogglesL", "Cylinder", (-0.075, 0.19, 0.17), (0.1, 0.02, 0.1), "#ffcc33", (90, 0, 0)),
                                 ("head", "GogglesR", "Cylinder", (0.075, 0.19, 0.17), (0.1, 0.02, 0.1), "#ffcc33", (90, 0, 0)),
                                 ("head", "Bridge", "Cube", (0, 0.2, 0.18), (0.05, 0.015, 0.015), "#ffcc33"),
                                 ("spine", "Tie", "Cube", (0, 0.25, 0.13), (0.05, 0.16, 0.02), "#e53935"),
                                 ("spine", "Pocket", "Cube", (-0.09, 0.3, 0.13), (0.07, 0.06, 0.015), "#d8dde4"),
                                 ("handR", "Flask", "Sphere", (0, -0.07, 0.05), (0.1, 0.1, 0.1), "#8fe36a")]),
}


# ---------------------------------------------------------------- hats (origin on the head point, upright, front +z)

def hat(name, parts):
    b = Builder()
    root = Obj(b, name)
    for (pname, prim, pos, scale, color, *rest) in parts:
        root.mesh(pname, prim, pos, scale, color, rot=rest[0] if rest else None)
    return root.json()


HATS = {
    "hat_cap": [("Dome", "Sphere", (0, 0.03, 0), (0.45, 0.34, 0.45), "#2f6fed"),
                ("Brim", "Cylinder", (0, 0.0, 0.19), (0.3, 0.014, 0.24), "#1f4fb8"),
                ("Button", "Sphere", (0, 0.2, 0), (0.05, 0.04, 0.05), "#ffffff"),
                ("Logo", "Sphere", (0, 0.08, 0.205), (0.08, 0.08, 0.02), "#ffd23f")],
    "hat_crown": [("Band", "Cylinder", (0, 0.06, 0), (0.36, 0.06, 0.36), "#ffc928")] +
                 [("Point%d" % i, "Capsule", (0.15 * math.sin(a), 0.16, 0.15 * math.cos(a)), (0.06, 0.07, 0.06), "#ffc928")
                  for i, a in enumerate([k * 2 * math.pi / 5 for k in range(5)])] +
                 [("Ruby", "Sphere", (0, 0.06, 0.18), (0.07, 0.07, 0.04), "#e5193a"),
                  ("SapphireL", "Sphere", (-0.13, 0.06, 0.13), (0.05, 0.05, 0.03), "#1e63ff", (0, -45, 0)),
                  ("SapphireR", "Sphere", (0.13, 0.06, 0.13), (0.05, 0.05, 0.03), "#1e63ff", (0, 45, 0))],
    "hat_tophat": [("Brim", "Cylinder", (0, 0.03, 0), (0.48, 0.014, 0.48), "#1d1d24"),
                   ("Body", "Cylinder", (0, 0.18, 0), (0.3, 0.15, 0.3), "#1d1d24"),
                   ("Band", "Cylinder", (0, 0.08, 0), (0.31, 0.035, 0.31), "#d32f2f")],
    "hat_cowboy": [("Brim", "Sphere", (0, 0.03, 0), (0.68, 0.05, 0.6), "#a0612f"),
                   ("Crown", "Sphere", (0, 0.12, 0), (0.32, 0.24, 0.3), "#a0612f"),
                   ("Dent", "Sphere", (0, 0.22, 0), (0.12, 0.06, 0.22), "#8a4f22"),
                   ("Band", "Cylinder", (0, 0.06, 0), (0.33, 0.025, 0.31), "#4a2a12")],
    "hat_viking": [("Helmet", "Sphere", (0, 0.02, 0), (0.47, 0.38, 0.47), "#9aa5b1"),
                   ("Rim", "Cylinder", (0, -0.02, 0), (0.48, 0.03, 0.48), "#8a5a2b"),
                   ("Ridge", "Cylinder", (0, 0.07, 0), (0.05, 0.13, 0.45), "#8a5a2b", (90, 0, 0)),
                   ("HornL", "Capsule", (-0.25, 0.12, 0), (0.08, 0.12, 0.08), "#f3ead0", (0, 0, 45)),
                   ("HornR", "Capsule", (0.25, 0.12, 0), (0.08, 0.12, 0.08), "#f3ead0", (0, 0, -45)),
                   ("TipL", "Capsule", (-0.33, 0.24, 0), (0.05, 0.06, 0.05), "#f3ead0", (0, 0, 15)),
                   ("TipR", "Capsule", (0.33, 0.24, 0), (0.05, 0.06, 0.05), "#f3ead0", (0, 0, -15))],
    "hat_party": [("Ring%d" % i, "Cylinder", (0, 0.04 + 0.075 * i, 0), (0.3 - 0.055 * i, 0.038, 0.3 - 0.055 * i),
                   "#ff4f9a" if i % 2 == 0 else "#ffd23f") for i in range(5)] +
                 [("Pom", "Sphere", (0, 0.4, 0), (0.09, 0.09, 0.09), "#ffffff")],
}


# ---------------------------------------------------------------- pin skins (head at the origin, the bar runs along -y)

def pin(name, ring, inner, collar, extras=()):
    b = Builder()
    root = Obj(b, name)
    disc = (90, 0, 0)  # a cylinder turned to face the camera
    root.mesh("Collar", "Cylinder", (0, 0.02, 0), (0.36, 0.05, 0.36), collar)
    root.mesh("Neck", "Cylinder", (0, 0.1, 0), (0.22, 0.06, 0.22), collar)
    root.mesh("Ring", "Cylinder", (0, 0.46, 0), (0.72, 0.07, 0.72), ring, rot=disc)
    root.mesh("Inner", "Cylinder", (0, 0.46, -0.005), (0.5, 0.072, 0.5), inner, rot=disc)
    for (pname, prim, pos, scale, color, *rest) in extras:
        root.mesh(pname, prim, pos, scale, color, rot=rest[0] if rest else None)
    arrow = root.child("Arrow", (0, 0.46, -0.1))
    sprite_obj = arrow.child("ArrowSprite", (0, 0, 0), rot=(0, 0, 90), scale=(0.62, 0.62, 1))
    sprite = sprite_obj.comp("SpriteRenderer", sprite={"$asset": "Textures/Generated/Icons/arrow"}, sortingOrder=20)
    root.comp("PinHead", Arrow=arrow.ref(), arrowSprite={"$ref": sprite})
    return root.json()


PINS = {
    "pin_default": ("#6f8096", "#c9d4e0", "#4f5d70", []),
    "pin_gold": ("#f2b01e", "#ffe38a", "#b37d10", []),
    "pin_silver": ("#b7c0cb", "#f2f5f8", "#8792a0", []),
    "pin_candy": ("#ff4f9a", "#ffffff", "#d63a7d",
                  [("Stripe%d" % i, "Cube", (0.3 * math.cos(a), 0.46 + 0.3 * math.sin(a), -0.075),
                    (0.07, 0.14, 0.02), "#ffffff", (0, 0, math.degrees(a) + 90))
                   for i, a in enumerate([k * math.pi / 4 for k in range(8)])]),
    "pin_crystal": ("#37c6f0", "#c9f4ff", "#1f8fb3",
                    [("Gem%d" % i, "Cube", (0.3 * math.cos(a), 0.46 + 0.3 * math.sin(a), -0.075),
                      (0.07, 0.07, 0.04), "#eafcff", (0, 0, 45)) for i, a in enumerate([k * math.pi / 3 for k in range(6)])]),
    "pin_rainbow": ("#ff3b3b", "#ffffff", "#8e44ad",
                    [("Band%d" % i, "Cylinder", (0, 0.46, -0.075 - 0.002 * i), (0.66 - 0.035 * i, 0.002, 0.66 - 0.035 * i), c, (90, 0, 0))
                     for i, c in enumerate(["#ff8c1a", "#ffe033", "#3ccf4e", "#2f80ed"])]),
}


# ---------------------------------------------------------------- animation

def clip(name, length, tracks, events=(), loop=False):
    data = {"name": name, "wrapMode": "Loop" if loop else "Clamp", "length": length, "tracks": []}
    for (path, prop, keys) in tracks:
        data["tracks"].append({"path": path, "property": prop,
                               "keys": [{"time": round(t, 4), "value": r3(v) if isinstance(v, (list, tuple)) else v,
                                         **({"interpolation": k[2]} if len(k) > 2 else {})}
                                        for k in keys for (t, v) in [k[:2]]]})
    if events:
        data["events"] = [{"time": t, "function": f} for (t, f) in events]
    write(CLIP_DIR + "/" + name + ".anim.json", data)
    return CLIP_DIR + "/" + name


H, S, HD = "Hips", "Hips/Spine", "Hips/Spine/Head"
AL, AR, LL, LR = "Hips/Spine/ArmL", "Hips/Spine/ArmR", "Hips/LegL", "Hips/LegR"
E = "EaseInOutQuad"


def rot(path, *keys):
    return (path, "rotation", [(t, v, E) for (t, v) in keys])


def hips_y(*keys):
    return (H, "position", [(t, (0, y, 0), E) for (t, y) in keys])


def cycle(path, length, a, b):
    """A back-and-forth swing between two rotations over one loop."""
    return rot(path, (0, a), (length / 2, b), (length, a))


def walk(name, length, legs, arms, lean, bob):
    L = length
    return clip(name, L, [
        cycle(LL, L, (-legs, 0, 0), (legs, 0, 0)),
        cycle(LR, L, (legs, 0, 0), (-legs, 0, 0)),
        cycle(AL, L, (arms, 0, -6), (-arms, 0, -6)),
        cycle(AR, L, (-arms, 0, 6), (arms, 0, 6)),
        rot(S, (0, (lean, 0, 0)), (L, (lean, 0, 0))),
        hips_y((0, HIPS_Y), (L / 4, HIPS_Y + bob), (L / 2, HIPS_Y), (3 * L / 4, HIPS_Y + bob), (L, HIPS_Y)),
    ], loop=True)


def arms_up_hop(name, length, hop):
    L = length
    return clip(name, L, [
        cycle(AL, L, (0, 0, -150), (0, 0, -170)),
        cycle(AR, L, (0, 0, 150), (0, 0, 170)),
        cycle(HD, L, (0, 0, 6), (0, 0, -6)),
        hips_y((0, HIPS_Y), (L / 2, HIPS_Y + hop), (L, HIPS_Y)),
        cycle(LL, L, (0, 0, 0), (-12, 0, 0)),
        cycle(LR, L, (0, 0, 0), (-12, 0, 0)),
    ], loop=True)


def tied(name, length, sitting):
    L = length
    tracks = [
        cycle(AL, L, (35, 0, 14), (42, 0, 10)),
        cycle(AR, L, (35, 0, -14), (42, 0, -10)),
        cycle(HD, L, (0, 0, 9), (0, 0, -9)),
        cycle(S, L, (0, 0, -4), (0, 0, 4)),
    ]
    if sitting:
        tracks += [rot(LL, (0, (-80, 0, 0)), (L, (-80, 0, 0))), rot(LR, (0, (-80, 0, 0)), (L, (-80, 0, 0))),
                   hips_y((0, 0.34), (L, 0.34))]
    else:
        tracks += [cycle(LL, L, (6, 0, 0), (-6, 0, 0)), cycle(LR, L, (-6, 0, 0), (6, 0, 0))]
    return clip(name, L, tracks, loop=True)


def make_clips():
    c = {}
    c["Idle"] = clip("Idle", 2.0, [
        hips_y((0, HIPS_Y), (1.0, HIPS_Y - 0.008), (2.0, HIPS_Y)),
        cycle(S, 2.0, (0, 0, 0), (3, 0, 0)),
        cycle(HD, 2.0, (0, 0, 0), (-3, 0, 2)),
        cycle(AL, 2.0, (0, 0, -6), (0, 0, -10)),
        cycle(AR, 2.0, (0, 0, 6), (0, 0, 10)),
    ], loop=True)
    c["Walk"] = walk("Walk", 0.6, 28, 26, 5, 0.02)
    c["Run"] = walk("Run", 0.4, 45, 50, 14, 0.04)
    c["Win"] = clip("Win", 1.0, [
        hips_y((0, HIPS_Y), (0.15, HIPS_Y - 0.06), (0.45, HIPS_Y + 0.22), (0.75, HIPS_Y), (1.0, HIPS_Y)),
        rot(AL, (0, (0, 0, -6)), (0.4, (0, 0, -165)), (1.0, (0, 0, -160))),
        rot(AR, (0, (0, 0, 6)), (0.4, (0, 0, 165)), (1.0, (0, 0, 160))),
        rot(LL, (0, (0, 0, 0)), (0.45, (-25, 0, 0)), (0.75, (0, 0, 0))),
        rot(LR, (0, (0, 0, 0)), (0.45, (15, 0, 0)), (0.75, (0, 0, 0))),
        rot(HD, (0, (0, 0, 0)), (0.45, (-12, 0, 0)), (1.0, (0, 0, 0))),
    ], events=[(1.0, "OnWinEndEvent")])
    c["Cheer"] = arms_up_hop("Cheer", 0.7, 0.12)
    c["Giggle"] = clip("Giggle", 0.5, [
        cycle(HD, 0.5, (-6, 0, 9), (-6, 0, -9)),
        rot(AR, (0, (-110, 0, 25)), (0.5, (-110, 0, 25))),
        cycle(S, 0.5, (4, 0, 3), (4, 0, -3)),
    ], loop=True)
    c["Attack"] = clip("Attack", 0.6, [
        rot(AR, (0, (0, 0, 6)), (0.15, (40, 0, 10)), (0.3, (-95, 0, 0)), (0.6, (-60, 0, 5))),
        rot(S, (0, (0, 0, 0)), (0.15, (0, -20, 0)), (0.3, (10, 25, 0)), (0.6, (0, 0, 0))),
    ], events=[(0.3, "OnAttackHitEvent")])
    c["Detect"] = clip("Detect", 0.5, [
        hips_y((0, HIPS_Y), (0.15, HIPS_Y + 0.07), (0.3, HIPS_Y)),
        rot(AL, (0, (0, 0, -6)), (0.2, (-30, 0, -70)), (0.5, (-30, 0, -65))),
        rot(AR, (0, (0, 0, 6)), (0.2, (-30, 0, 70)), (0.5, (-30, 0, 65))),
        rot(S, (0, (0, 0, 0)), (0.2, (-12, 0, 0)), (0.5, (-10, 0, 0))),
        rot(HD, (0, (0, 0, 0)), (0.2, (-12, 0, 0)), (0.5, (-10, 0, 0))),
    ])
    c["Die"] = clip("Die", 1.2, [
        rot(S, (0, (0, 0, 0)), (0.25, (-25, 0, 0)), (0.8, (-10, 0, 0)), (1.2, (-5, 0, 0))),
        # Falls back and a little to the side, so that the fall reads from the front and from the side.
        rot(H, (0, (0, 0, 0)), (0.25, (0, 20, 0)), (0.8, (-85, 45, 0)), (1.0, (-80, 45, 0)), (1.2, (-84, 45, 0))),
        hips_y((0, HIPS_Y), (0.25, HIPS_Y), (0.8, 0.14), (1.0, 0.17), (1.2, 0.14)),
        rot(AL, (0, (0, 0, -6)), (0.25, (-60, 0, -40)), (0.8, (-30, 0, -80)), (1.2, (-20, 0, -85))),
        rot(AR, (0, (0, 0, 6)), (0.25, (-60, 0, 40)), (0.8, (-30, 0, 80)), (1.2, (-20, 0, 85))),
        rot(LL, (0, (0, 0, 0)), (0.8, (-20, 0, -8)), (1.2, (-15, 0, -10))),
        rot(LR, (0, (0, 0, 0)), (0.8, (-5, 0, 8)), (1.2, (-5, 0, 10))),
    ], events=[(1.2, "OnDeadEndEvent")])
    c["Pick"] = clip("Pick", 1.0, [
        rot(S, (0, (0, 0, 0)), (0.4, (55, 0, 0)), (0.5, (55, 0, 0)), (0.9, (0, 0, 0))),
        hips_y((0, HIPS_Y), (0.4, HIPS_Y - 0.07), (0.5, HIPS_Y - 0.07), (0.9, HIPS_Y)),
        rot(AR, (0, (0, 0, 6)), (0.4, (-55, 0, 5)), (0.5, (-55, 0, 5)), (0.9, (-10, 0, 150)), (1.0, (-10, 0, 155))),
        rot(AL, (0, (0, 0, -6)), (0.4, (-30, 0, -10)), (0.9, (0, 0, -12))),
        rot(LL, (0, (0, 0, 0)), (0.4, (-20, 0, 0)), (0.9, (0, 0, 0))),
        rot(LR, (0, (0, 0, 0)), (0.4, (15, 0, 0)), (0.9, (0, 0, 0))),
    ], events=[(0.5, "OnPickItemEvent")])
    c["Dance"] = clip("Dance", 0.8, [
        rot(H, (0, (0, 0, 8)), (0.4, (0, 0, -8)), (0.8, (0, 0, 8))),
        hips_y((0, HIPS_Y), (0.2, HIPS_Y + 0.04), (0.4, HIPS_Y), (0.6, HIPS_Y + 0.04), (0.8, HIPS_Y)),
        rot(AL, (0, (0, 0, -40)), (0.4, (0, 0, -145)), (0.8, (0, 0, -40))),
        rot(AR, (0, (0, 0, 145)), (0.4, (0, 0, 40)), (0.8, (0, 0, 145))),
        rot(HD, (0, (0, 0, -8)), (0.4, (0, 0, 8)), (0.8, (0, 0, -8))),
        rot(LL, (0, (0, 0, -6)), (0.4, (-20, 0, 0)), (0.8, (0, 0, -6))),
        rot(LR, (0, (-20, 0, 0)), (0.4, (0, 0, 6)), (0.8, (-20, 0, 0))),
    ], loop=True)
    c["Slap"] = clip("Slap", 0.6, [
        rot(AR, (0, (0, 0, 6)), (0.2, (-20, 0, 110)), (0.3, (-90, 0, 30)), (0.6, (-30, 0, 10))),
        rot(S, (0, (0, 0, 0)), (0.2, (0, -25, 0)), (0.3, (0, 25, 0)), (0.6, (0, 0, 0))),
    ], events=[(0.0, "OnStartSlapping"), (0.3, "OnSlappingHit"), (0.6, "OnEndSlapping")])
    c["BeingSlap"] = clip("BeingSlap", 0.6, [
        rot(HD, (0, (0, 0, 0)), (0.1, (0, -35, 12)), (0.6, (0, 0, 0))),
        rot(S, (0, (0, 0, 0)), (0.1, (-5, 0, 10)), (0.6, (0, 0, 0))),
        rot(AL, (0, (0, 0, -6)), (0.15, (0, 0, -35)), (0.6, (0, 0, -6))),
        rot(AR, (0, (0, 0, 6)), (0.15, (0, 0, 35)), (0.6, (0, 0, 6))),
    ])
    c["Give"] = clip("Give", 1.0, [
        rot(AL, (0, (0, 0, -6)), (0.4, (-80, 0, 8)), (0.8, (-80, 0, 8)), (1.0, (0, 0, -6))),
        rot(AR, (0, (0, 0, 6)), (0.4, (-80, 0, -8)), (0.8, (-80, 0, -8)), (1.0, (0, 0, 6))),
        rot(S, (0, (0, 0, 0)), (0.4, (10, 0, 0)), (0.8, (10, 0, 0)), (1.0, (0, 0, 0))),
    ], events=[(1.0, "OnGiveItemEndEvent")])
    c["Grab"] = clip("Grab", 0.6, [
        rot(AL, (0, (0, 0, -6)), (0.3, (-95, 0, -15)), (0.6, (-90, 0, 8))),
        rot(AR, (0, (0, 0, 6)), (0.3, (-95, 0, 15)), (0.6, (-90, 0, -8))),
        rot(S, (0, (0, 0, 0)), (0.3, (15, 0, 0)), (0.6, (12, 0, 0))),
    ])
    c["Pain"] = clip("Pain", 0.6, [
        rot(S, (0, (25, 0, 0)), (0.6, (25, 0, 0))),
        cycle(AL, 0.6, (-50, 0, 28), (-45, 0, 24)),
        cycle(AR, 0.6, (-50, 0, -28), (-45, 0, -24)),
        cycle(HD, 0.6, (10, 0, 6), (10, 0, -6)),
        hips_y((0, HIPS_Y - 0.03), (0.6, HIPS_Y - 0.03)),
    ], loop=True)
    c["Panic"] = clip("Panic", 0.35, [
        cycle(LL, 0.35, (-40, 0, 0), (40, 0, 0)),
        cycle(LR, 0.35, (40, 0, 0), (-40, 0, 0)),
        cycle(AL, 0.35, (0, 0, -135), (0, 0, -170)),
        cycle(AR, 0.35, (0, 0, 170), (0, 0, 135)),
        cycle(HD, 0.35, (-10, 0, 10), (-10, 0, -10)),
        hips_y((0, HIPS_Y), (0.0875, HIPS_Y + 0.04), (0.175, HIPS_Y), (0.2625, HIPS_Y + 0.04), (0.35, HIPS_Y)),
    ], loop=True)
    c["TieUp"] = tied("TieUp", 1.6, False)
    c["TieChair"] = tied("TieChair", 1.6, True)
    c["Scare"] = clip("Scare", 0.8, [
        rot(S, (0, (15, 0, 0)), (0.8, (15, 0, 0))),
        cycle(AL, 0.8, (-110, 0, -20), (-125, 0, -25)),
        cycle(AR, 0.8, (-110, 0, 20), (-125, 0, 25)),
        cycle(HD, 0.8, (10, 0, 0), (4, 0, 0)),
        hips_y((0, HIPS_Y), (0.4, HIPS_Y - 0.03), (0.8, HIPS_Y)),
    ], loop=True)
    c["Appal"] = clip("Appal", 0.3, [
        rot(S, (0, (-8, 0, 0)), (0.3, (-8, 0, 0))),
        cycle(AL, 0.3, (-10, 0, -145), (-10, 0, -152)),
        cycle(AR, 0.3, (-10, 0, 145), (-10, 0, 152)),
        cycle(HD, 0.3, (-8, 0, 3), (-8, 0, -3)),
        cycle(H, 0.3, (0, 0, 1.5), (0, 0, -1.5)),
    ], loop=True)
    c["HitBalloon"] = clip("HitBalloon", 0.5, [
        cycle(AL, 0.5, (0, 0, -45), (0, 0, -60)),
        cycle(AR, 0.5, (0, 0, 45), (0, 0, 60)),
        cycle(H, 0.5, (0, 0, 6), (0, 0, -6)),
        cycle(HD, 0.5, (0, 0, -10), (0, 0, 10)),
        hips_y((0, HIPS_Y - 0.02), (0.5, HIPS_Y - 0.02)),
    ], loop=True)
    # Bad boys: the soldier grabs (CatchedEvent) and then punches (PunchHitEvent);
    # the scientist winds up and throws (ThrowEvent).
    c["SoldierCatch"] = clip("SoldierCatch", 1.4, [
        rot(AL, (0, (0, 0, -6)), (0.25, (-95, 0, -10)), (1.4, (-90, 0, -8))),
        rot(AR, (0, (0, 0, 6)), (0.25, (-95, 0, 10)), (0.5, (45, 0, 25)), (0.75, (-100, 0, 0)), (1.1, (-20, 0, 110)),
            (1.4, (-20, 0, 120))),
        rot(S, (0, (0, 0, 0)), (0.25, (18, 0, 0)), (0.5, (5, -25, 0)), (0.75, (15, 25, 0)), (1.1, (5, 0, 0))),
        hips_y((0, HIPS_Y), (0.25, HIPS_Y - 0.03), (1.4, HIPS_Y)),
    ], events=[(0.25, "OnCatchedEvent"), (0.75, "OnPunchHitEvent")])
    c["SoldierThreat"] = clip("SoldierThreat", 0.8, [
        rot(AL, (0, (-90, 0, -8)), (0.8, (-90, 0, -8))),
        cycle(AR, 0.8, (-20, 0, 120), (-35, 0, 135)),
        cycle(S, 0.8, (5, 0, 0), (8, 0, 0)),
        cycle(HD, 0.8, (5, 0, 0), (0, 0, 0)),
    ], loop=True)
    c["Throw"] = clip("Throw", 1.0, [
        rot(AR, (0, (0, 0, 6)), (0.3, (60, 0, 30)), (0.45, (-130, 0, 10)), (0.7, (-70, 0, 5)), (1.0, (-60, 0, 5))),
        rot(AL, (0, (0, 0, -6)), (0.3, (-40, 0, -20)), (0.45, (10, 0, -15)), (1.0, (0, 0, -10))),
        rot(S, (0, (0, 0, 0)), (0.3, (-10, -20, 0)), (0.45, (15, 15, 0)), (1.0, (8, 0, 0))),
        rot(LL, (0, (0, 0, 0)), (0.3, (-15, 0, 0)), (0.45, (10, 0, 0)), (1.0, (0, 0, 0))),
    ], events=[(0.45, "OnThrowEvent")])
    c["BubbleShow"] = None
    return c


TRIGGERS = ["idle", "cheer", "giggle", "win", "attack", "run", "detect", "die", "pick", "dance", "slap", "beingSlap",
            "give", "grab", "pain", "panic", "tieUp", "walk", "tieChair", "scare", "appal", "hitBalloon"]

# trigger -> state it starts (WalkOut: the door exit walks in place whatever "IsWalking" says)
TRIGGER_STATE = {"idle": "Idle", "cheer": "Cheer", "win": "Win", "attack": "Attack", "run": "Run", "detect": "Detect",
                 "die": "Die", "pick": "Pick", "dance": "Dance", "slap": "Slap", "beingSlap": "BeingSlap",
                 "give": "Give", "grab": "Grab", "pain": "Pain", "panic": "Panic", "tieUp": "TieUp",
                 "walk": "WalkOut", "tieChair": "TieChair", "scare": "Scare", "appal": "Appal",
                 "hitBalloon": "HitBalloon"}


def controller(name, clips, overrides=None, extra_states=(), extra_transitions=(), keep_pose=()):
    """Every humanoid's state machine; `overrides` swaps the clip of a state; the
    states in `keep_pose` hold their last pose instead of going back to idle."""
    overrides = overrides or {}
    state_clip = {"Idle": "Idle", "Walk": "Walk", "WalkOut": "Walk", "Run": "Run", "Win": "Win", "WinLoop": "Cheer",
                  "Cheer": "Cheer", "Attack": "Attack", "Detect": "Detect", "Die": "Die", "Pick": "Pick",
                  "Dance": "Dance", "Slap": "Slap", "BeingSlap": "BeingSlap", "Give": "Give", "Grab": "Grab",
                  "Pain": "Pain", "Panic": "Panic", "TieUp": "TieUp", "TieChair": "TieChair", "Scare": "Scare",
                  "Appal": "Appal", "HitBalloon": "HitBalloon"}
    state_clip.update(overrides)
    states = [{"name": s, "clip": clips[c]} for s, c in state_clip.items()]
    states += [{"name": s, "clip": clips[c]} for s, c in extra_states]
    fade = 0.12
    transitions = []
    for trig in TRIGGERS:
        if trig == "giggle":
            continue
        transitions.append({"from": "Any State", "to": TRIGGER_STATE[trig], "duration": fade,
                            "canTransitionToSelf": True, "conditions": [{"parameter": trig, "mode": "If"}]})
    walking = [{"parameter": "IsWalking", "mode": "If"}]
    for src in ("Idle", "Cheer", "TieUp", "TieChair"):
        transitions.append({"from": src, "to": "Walk", "duration": 0.1, "conditions": walking})
    transitions.append({"from": "Walk", "to": "Idle", "duration": 0.1,
                        "conditions": [{"parameter": "IsWalking", "mode": "IfNot"}]})
    transitions.append({"from": "Win", "to": "WinLoop", "hasExitTime": True, "exitTime": 1.0, "duration": 0.1})
    for src in ("Attack", "Slap", "BeingSlap", "Give"):
        if src in keep_pose:
            continue
        transitions.append({"from": src, "to": "Idle", "hasExitTime": True, "exitTime": 1.0, "duration": 0.15})
    transitions += list(extra_transitions)
    params = [{"name": "IsWalking", "type": "Bool", "default": False}] + [{"name": t, "type": "Trigger"} for t in TRIGGERS]
    data = {
        "parameters": params,
        "layers": [
            {"name": "Base Layer", "defaultState": "Idle", "states": states, "transitions": transitions},
            {"name": "Giggle", "weight": 0.0, "defaultState": "Empty",
             "states": [{"name": "Empty"}, {"name": "Giggle", "clip": clips["Giggle"]}],
             "transitions": [
                 {"from": "Any State", "to": "Giggle", "canTransitionToSelf": True,
                  "conditions": [{"parameter": "giggle", "mode": "If"}]},
                 {"from": "Giggle", "to": "Empty", "hasExitTime": True, "exitTime": 5.0}]},
        ],
    }
    write(ANIM_DIR + "/" + name + ".controller.json", data)


def bubble():
    hidden = clip("BubbleHidden", 0.1, [("", "scale", [(0, (0, 0, 0)), (0.1, (0, 0, 0))])])
    shown = clip("BubbleShown", 0.25, [("", "scale", [(0, (0, 0, 0)), (0.18, (1.12, 1.12, 1.12)), (0.25, (1, 1, 1))])])
    write(ANIM_DIR + "/Bubble.controller.json", {
        "parameters": [{"name": "show", "type": "Bool", "default": False}],
        "layers": [{"name": "Base Layer", "defaultState": "Hidden",
                    "states": [{"name": "Hidden", "clip": hidden}, {"name": "Shown", "clip": shown}],
                    "transitions": [
                        {"from": "Hidden", "to": "Shown", "conditions": [{"parameter": "show", "mode": "If"}]},
                        {"from": "Shown", "to": "Hidden", "conditions": [{"parameter": "show", "mode": "IfNot"}]}]}],
    })


# ---------------------------------------------------------------- effects

def rainbow_fx():
    def system(name, tint, speed, size, count, rot_=None):
        return {"$type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 1.2,
                "startLifetimeMin": 0.8, "startLifetimeMax": 1.3, "startSpeedMin": speed[0], "startSpeedMax": speed[1],
                "startSizeMin": size[0], "startSizeMax": size[1], "gravityModifier": 0.45, "simulationSpace": 1,
                "maxParticles": 200, "rateOverTime": 0, "bursts": [{"time": 0.0, "count": count}],
                "shape": 3, "shapeRadius": 0.15, "shapeAngle": 38, "sizeOverLifetime": True, "sizeStart": 1.0,
                "sizeEnd": 0.2, "colorOverLifetime": True, "colorStart": [1, 1, 1, 1], "colorEnd": [1, 1, 1, 0],
                "materials": [{"$asset": MAT_DIR + "/" + tint}]}
    for (name, color) in (("RainbowTint", [0.5, 0.5, 0.5, 0.5]), ("RainbowOrange", [1.0, 0.55, 0.1, 0.5]),
                          ("RainbowBlue", [0.2, 0.55, 1.0, 0.5]), ("RainbowViolet", [0.75, 0.3, 1.0, 0.5])):
        materials[name] = {"shader": "Particles/Additive", "colors": {"_TintColor": color}}
    b = Builder()
    root = Obj(b, "RainbowFX", rot=(-90, 0, 0))
    root.components.append(system("Main", "RainbowTint", (3.0, 4.2), (0.14, 0.24), 36))
    for i, tint in enumerate(("RainbowOrange", "RainbowBlue", "RainbowViolet")):
        child = root.child(tint.replace("Rainbow", ""))
        child.components.append(system(tint, tint, (2.4 + 0.4 * i, 3.6 + 0.4 * i), (0.1, 0.18), 16))
    write("Prefabs/PullThePin/Characters/RainbowFX.prefab.json", root.json())


# ---------------------------------------------------------------- the row scene of every model

def models_row_scene():
    objects = [{"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0.6, -10]},
                "components": [sg.camera(ortho=4.0, background="#bfe3ff", far=100)]}]
    # Six to a row is what a phone-wide frame holds; every model is also drawn as a shop icon.
    rows = [(list(GUYS)[:6], 2.5), (list(GIRLS)[:6], 0.8), (list(BAD_BOYS), -0.9)]
    for names, y in rows:
        for i, name in enumerate(names):
            x = (i - (len(names) - 1) / 2) * 0.72
            if name in BAD_BOYS:
                path = "Prefabs/PullThePin/Characters/Models/" + name
            else:
                path = "Prefabs/Shop/" + ("Guy" if name.startswith("guy") else "Girl") + "/" + name
            objects.append({"template": path, "name": name,
                            "transform": {"position": [x, y - 0.6, 0], "rotation": [0, 180, 0]}})
    for i, name in enumerate(HATS):
        objects.append({"template": "Prefabs/Shop/Hat/" + name, "name": name,
                        "transform": {"position": [-1.8 + i * 0.72, 3.6, 0], "rotation": [0, 180, 0],
                                      "scale": [1, 1, 1]}})
    for i, name in enumerate(PINS):
        objects.append({"template": "Prefabs/Shop/Pin/" + name, "name": name,
                        "transform": {"position": [-1.8 + i * 0.72, -3.0, 0], "scale": [0.8, 0.8, 0.8]}})
    sg.write_scene(ROOT, "ModelsRow", objects)


def level_characters():
    """The hero and girl templates of the pin levels: the core character
    template with the character component swapped for Guy or Girl. The shop
    model is put below Display when the level begins."""
    base_path = os.path.join(RES, "Prefabs/PullThePin/Core/CharacterBase.prefab.json")
    if not os.path.exists(base_path):
        print("no character base template yet: level characters skipped")
        return
    for name, type_name, speed in (("Guy", "PullThePinGame.Guy", 1.0), ("Girl", "PullThePinGame.Girl", 0.0)):
        with open(base_path) as f:
            node = json.load(f)
        node["name"] = name
        # Characters stand large in the pin levels' frame.
        node["transform"]["scale"] = [1.15, 1.15, 1.15]
        for comp in node["components"]:
            if comp["$type"] == "PullThePinGame.Character":
                comp["$type"] = type_name
                comp["speed"] = speed
                comp["rainBowPref"] = {"$asset": "Prefabs/PullThePin/Characters/RainbowFX"}
        write("Prefabs/PullThePin/Characters/%s.prefab.json" % name, node)


def main():
    level_characters()
    clips = make_clips()
    controller("Human", clips)
    controller("Soldier", clips, overrides={"Scare": "SoldierCatch", "Attack": "SoldierCatch"},
               extra_states=[("Threat", "SoldierThreat")],
               extra_transitions=[{"from": "Scare", "to": "Threat", "hasExitTime": True, "exitTime": 1.0, "duration": 0.1},
                                  {"from": "Attack", "to": "Threat", "hasExitTime": True, "exitTime": 1.0, "duration": 0.1}])
    controller("Scientist", clips, overrides={"Attack": "Throw"}, keep_pose=("Attack",))
    bubble()
    for name, spec in GUYS.items():
        write("Prefabs/Shop/Guy/%s.prefab.json" % name, shop_character(name, spec, RAINBOW[name]))
    for name, spec in GIRLS.items():
        write("Prefabs/Shop/Girl/%s.prefab.json" % name, shop_character(name, spec, RAINBOW[name]))
    for path, spec in HIDERS.items():
        hider = shop_character(path.split("/")[-1], spec, (1.0, 0.6, 0.2, 0.5))
        if path == "HideAndSeek/EasterEgg":
            # Caught, the egg character asks for the gift instead of cheering.
            hider = {**{k: hider[k] for k in ("id", "name")}, "tag": "EasterEgg",
                     **{k: v for k, v in hider.items() if k not in ("id", "name")}}
        write(path + ".prefab.json", hider)
    for name, spec in BAD_BOYS.items():
        ctrl = "Scientist" if name == "MadScientist" else "Soldier"
        extra = [("GrabPoint", (0, 0.05, 0.55))] if ctrl == "Soldier" else [("ThrowPoint", (0.25, 0.9, 0.2))]
        write("Prefabs/PullThePin/Characters/Models/%s.prefab.json" % name, plain_model(name, spec, ctrl, extra))
    for name, parts in HATS.items():
        write("Prefabs/Shop/Hat/%s.prefab.json" % name, hat(name, parts))
    for name, (ring, inner, collar, extras) in PINS.items():
        write("Prefabs/Shop/Pin/%s.prefab.json" % name, pin(name, ring, inner, collar, extras))
    rainbow_fx()
    models_row_scene()
    import home
    home.build(sys.modules[__name__])
    import minigames
    minigames.build(sys.modules[__name__])
    for name, m in materials.items():
        write(MAT_DIR + "/" + name + ".mat.json", m)


if __name__ == "__main__":
    main()
