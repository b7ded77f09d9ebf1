#!/usr/bin/env python3
"""Writes the road-drawing levels: object templates, materials, clips, the road
meshes, the level scenes and their recorded replays.

A road is authored as a few guide points on the ground (x, z). They are joined
by a Catmull-Rom curve and cut into control points SPLIT apart; every control
point carries its position, its up vector (the ground's normal) and its forward
vector (the curve's tangent), and the road keeps the length from its start to
each point. The road's mesh is a ribbon along the control points whose u runs
from 1 at the start to 0 at the end (the reveal shader paints the driven part).

Obstacles stand beside the road and cross it on a loop (a boulder rolling over,
a barrier arm swinging shut); their trigger volumes sit on the "Obstacle" layer.

usage: roadgen.py REPO_DIR
"""
import functools
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import scenegen as sg  # noqa: E402

ROOT = "Prefabs/ShipRoad"
SPLIT = 0.1            # control point spacing; a star stands every 20 points (2 units)
ROAD_WIDTH = 0.9
ROAD_Y = 0.02
DASH = 0.5             # length of one dash and gap of the centre line
COLLIDER_LAYER = 17
TOUCH_MASK = 1 << COLLIDER_LAYER
ALL_LAYERS = 0xFFFFFFFF
PAINT = ["#FF7A3D", "#FF4FA0", "#FFC93C", "#3DD6FF", "#B46CFF"]


# ------------------------------------------------------------------ geometry

def catmull(points, split):
    """Resamples the Catmull-Rom curve through `points` at `split` arc-length steps."""
    pts = [points[0]] + list(points) + [points[-1]]
    dense = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for k in range(200):
            t = k / 200.0
            t2, t3 = t * t, t * t * t
            dense.append(tuple(0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t +
                                      (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2 +
                                      (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in range(2)))
    dense.append(tuple(points[-1]))
    out = [dense[0]]
    carried = 0.0
    for a, b in zip(dense, dense[1:]):
        seg = math.dist(a, b)
        pos = 0.0
        while carried + (seg - pos) >= split:
            pos += split - carried
            carried = 0.0
            f = pos / seg
            out.append((a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f))
        carried += seg - pos
    if math.dist(out[-1], dense[-1]) > split * 0.3:
        out.append(dense[-1])
    return out


def road(guide):
    pts = catmull(guide, SPLIT)
    n = len(pts)
    fwd = []
    for i in range(n):
        a = pts[max(i - 1, 0)]
        b = pts[min(i + 1, n - 1)]
        dx, dz = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dz) or 1.0
        fwd.append((dx / ln, dz / ln))
    acc = [0.0]
    for a, b in zip(pts, pts[1:]):
        acc.append(acc[-1] + math.dist(a, b))
    return {"points": pts, "forwards": fwd, "accum": acc, "total": acc[-1]}


def at_distance(r, s):
    """Position and forward of road `r` at distance s."""
    acc = r["accum"]
    for i in range(1, len(acc)):
        if acc[i] >= s:
            f = (s - acc[i - 1]) / max(acc[i] - acc[i - 1], 1e-6)
            a, b = r["points"][i - 1], r["points"][i]
            return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f), r["forwards"][i]
    return r["points"][-1], r["forwards"][-1]


def yaw_of(fwd):
    return math.degrees(math.atan2(fwd[0], fwd[1]))


def r4(v):
    return round(v, 4)


def ribbon(r):
    verts, uvs, norms, tris = [], [], [], []
    total = r["total"]
    for i, (p, f) in enumerate(zip(r["points"], r["forwards"])):
        side = (f[1], -f[0])  # right of the forward direction on the ground
        u = 1.0 - r["accum"][i] / total
        for k, sgn in enumerate((-1, 1)):
            verts.append([r4(p[0] + side[0] * sgn * ROAD_WIDTH / 2), ROAD_Y, r4(p[1] + side[1] * sgn * ROAD_WIDTH / 2)])
            uvs.append([r4(u), k])
            norms.append([0, 1, 0])
        if i > 0:
            a, b, c, d = 2 * i - 2, 2 * i - 1, 2 * i, 2 * i + 1
            tris += [a, c, b, b, c, d]
    return {"vertices": verts, "normals": norms, "uv": uvs, "triangles": tris}


# ------------------------------------------------------------------ templates

mesh = functools.partial(sg.mesh, ROOT)


def burst(material, count, speed, size, color, life=(0.4, 0.8), gravity=0.0):
    return {"$type": "ParticleSystem", "materials": [{"$asset": f"{ROOT}/Materials/{material}"}],
            "duration": 0.6, "looping": False, "playOnAwake": False, "simulationSpace": 1,
            "startLifetimeMin": life[0], "startLifetimeMax": life[1], "startSpeedMin": speed[0],
            "startSpeedMax": speed[1], "startSizeMin": size[0], "startSizeMax": size[1],
            "startColor": color, "gravityModifier": gravity, "rateOverTime": 0,
            "bursts": [{"time": 0, "count": count}], "shape": 2, "shapeRadius": 0.15,
            "sizeOverLifetime": True, "sizeStart": 1, "sizeEnd": 0.2}


MATERIALS = {
    "Road": {"shader": "Custom/RoadReveal", "textures": {"_MainTex": {"scale": [75, 1]}}},
    "Grass": {"shader": "Unlit/Color", "renderQueue": 1000, "colors": {"_Color": [0.43, 0.72, 0.38, 1]}},
    "GrassDark": {"shader": "Unlit/Color", "renderQueue": 1001, "colors": {"_Color": [0.36, 0.63, 0.33, 1]}},
    "Hull": {"shader": "Lit/Toon", "colors": {"_Color": [0.95, 0.27, 0.24, 1]}},
    "Deck": {"shader": "Lit/Toon", "colors": {"_Color": [0.98, 0.96, 0.9, 1]}},
    "Window": {"shader": "Lit/Toon", "colors": {"_Color": [0.3, 0.75, 1.0, 1]}},
    "Funnel": {"shader": "Lit/Toon", "colors": {"_Color": [0.2, 0.22, 0.3, 1]}},
    "Star": {"shader": "Lit/Toon", "colors": {"_Color": [1.0, 0.84, 0.15, 1]}},
    "Rock": {"shader": "Lit/Toon", "colors": {"_Color": [0.55, 0.5, 0.47, 1]}},
    "Post": {"shader": "Lit/Toon", "colors": {"_Color": [0.3, 0.3, 0.34, 1]}},
    "Stripe": {"shader": "Lit/Toon", "colors": {"_Color": [0.98, 0.2, 0.2, 1]}},
    "StripeWhite": {"shader": "Lit/Toon", "colors": {"_Color": [1, 1, 1, 1]}},
    "Trunk": {"shader": "Lit/Toon", "colors": {"_Color": [0.5, 0.33, 0.2, 1]}},
    "Leaves": {"shader": "Lit/Toon", "colors": {"_Color": [0.2, 0.55, 0.25, 1]}},
    "Flag": {"shader": "Lit/Toon", "colors": {"_Color": [1, 1, 1, 1]}},
    "FlagDark": {"shader": "Lit/Toon", "colors": {"_Color": [0.1, 0.1, 0.12, 1]}},
    "Dot": {"shader": "Unlit/Color", "colors": {"_Color": [0.95, 0.95, 0.88, 1]}},
    "Spark": sg.spark_material(),
}


def templates():
    out = {}
    for name, m in MATERIALS.items():
        out[f"Materials/{name}.mat"] = m
    # The vehicle: a little ship that floats up off the road while it drives.
    out["Vehicle.prefab"] = {
        "id": 1, "name": "Vehicle", "layer": "Character", "transform": {"$id": 2},
        "components": [
            {"$type": "ShipRoadGame.Pencil", "$id": 3, "display": {"$ref": 10}, "upMaxDistance": 0.12,
             "upSpeed": 1.2, "downSpeed": 1.2, "starHit": {"$ref": 31}},
            {"$type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"$type": "SphereCollider", "isTrigger": True, "center": [0, 0.2, 0], "radius": 0.28}],
        "children": [
            {"id": 10, "name": "Display", "transform": {"$id": 11}, "children": [
                mesh("Cube", "Hull", (0, 0.14, 0), (0.42, 0.2, 0.78), "Hull"),
                mesh("Cube", "Hull", (0, 0.14, 0.42), (0.3, 0.2, 0.2), "Bow", rot=(0, 45, 0)),
                mesh("Cube", "Deck", (0, 0.32, -0.08), (0.32, 0.18, 0.36), "Cabin"),
                mesh("Cube", "Window", (0, 0.34, 0.1), (0.26, 0.08, 0.02), "Window"),
                mesh("Cylinder", "Funnel", (0, 0.5, -0.16), (0.1, 0.1, 0.1), "Funnel")]},
            {"id": 30, "name": "StarHit", "transform": {"position": [0, 0.4, 0]},
             "components": [dict(burst("Spark", 14, (1.0, 2.2), (0.1, 0.22), [1, 0.9, 0.3, 1]), **{"$id": 31})]}]}
    out["Star.prefab"] = {
        "id": 1, "name": "Star", "layer": "Item", "transform": {"$id": 2},
        "components": [{"$type": "ShipRoadGame.Sphere", "$id": 3},
                       {"$type": "Animator", "controller": {"$asset": f"{ROOT}/Spin"}}],
        "children": [mesh("Sphere", "Star", (0, 0.3, 0), (0.28, 0.28, 0.28), "Display"),
                     mesh("Cube", "Star", (0, 0.3, 0), (0.34, 0.34, 0.06), "Point", rot=(0, 0, 45))]}
    out["Spin.controller"] = {"parameters": [], "layers": [{"name": "Base Layer", "defaultState": "Spin",
                                                            "states": [{"name": "Spin", "clip": f"{ROOT}/Clips/Spin"}]}]}
    out["Clips/Spin.anim"] = {"name": "Spin", "wrapMode": "Loop", "length": 2.0, "tracks": [
        {"property": "rotation.y", "keys": [{"time": 0, "value": 0}, {"time": 2.0, "value": 360}]}]}
    out["Explosion.prefab"] = {
        "id": 1, "name": "Explosion", "transform": {"$id": 2},
        "components": [dict(burst("Spark", 40, (1.5, 3.5), (0.15, 0.4), [1, 0.55, 0.15, 1], (0.4, 0.9), 0.3),
                            **{"$id": 3}),
                       {"$type": "LumaFox.ParticleSystemLifeCheck", "pSystem": {"$ref": 3}}]}
    out["Finish.prefab"] = {
        "id": 1, "name": "Finish", "transform": {"$id": 2},
        "components": [dict(burst("Spark", 60, (2.0, 4.0), (0.12, 0.3), [1, 1, 1, 1], (0.8, 1.4), 0.4),
                            **{"$id": 3, "startColorMax": [1, 0.4, 0.8, 1], "looping": True, "rateOverTime": 20,
                               "playOnAwake": True, "duration": 1.0})]}
    out["Tree.prefab"] = {
        "id": 1, "name": "Tree", "transform": {"$id": 2},
        "children": [mesh("Cylinder", "Trunk", (0, 0.3, 0), (0.16, 0.3, 0.16), "Trunk"),
                     mesh("Sphere", "Leaves", (0, 0.85, 0), (0.7, 0.7, 0.7), "Crown")]}
    # A finish banner over the end of the last road: two posts and a chequered bar.
    banner = [mesh("Cylinder", "Post", (-0.75, 0.5, 0), (0.08, 0.5, 0.08), "PostL"),
              mesh("Cylinder", "Post", (0.75, 0.5, 0), (0.08, 0.5, 0.08), "PostR")]
    for i in range(8):
        banner.append(mesh("Cube", "Flag" if i % 2 == 0 else "FlagDark", (-0.7 + 0.2 * i, 1.0, 0),
                           (0.2, 0.22, 0.04), f"Cell{i}"))
    out["FinishLine.prefab"] = {"id": 1, "name": "FinishLine", "transform": {"$id": 2}, "children": banner}
    return out


# ------------------------------------------------------------------ obstacles

def cycle_keys(period, phase, segments):
    """Keys of a looping value: `segments` are (time, value) corners of one period at
    phase 0, starting at time 0 and joined linearly; the clip plays them `phase` seconds on."""
    corners = segments + [(period, segments[0][1])]

    def value_at(t):  # the phase-0 value at time t of the period
        for (t0, v0), (t1, v1) in zip(corners, corners[1:]):
            if t0 <= t <= t1:
                return v0 + (v1 - v0) * (t - t0) / max(t1 - t0, 1e-6)
        return segments[0][1]

    start = round(value_at(phase % period), 4)
    keys = [{"time": 0, "value": start}]
    for t, v in sorted(((t - phase) % period, v) for t, v in segments):
        if 1e-4 < t < period - 1e-4:
            keys.append({"time": round(t, 4), "value": v})
    keys.append({"time": period, "value": start})
    return keys


def obstacle_clip(kind, period, phase, cross):
    """A boulder rolls over the road and back; an arm swings shut and open.
    Each closes the road twice (boulder) or once (arm) per period, for `cross` seconds."""
    if kind == "rock":
        a = 1.7
        half = period / 2
        seg = [(0, -a), (half - cross, -a), (half, a), (period - cross, a)]
        return {"wrapMode": "Loop", "length": period, "tracks": [
            {"path": "Body", "property": "position.x", "keys": cycle_keys(period, phase, seg)},
            {"path": "Body/Display", "property": "rotation.z", "keys": cycle_keys(
                period, phase, [(0, 0), (half - cross, 0), (half, -360), (period - cross, -360)])}]}
    # gate: open (along the road) most of the time, shut across it for `cross` seconds
    swing = 0.35
    seg = [(0, -90), (period - cross - 2 * swing, -90), (period - cross - swing, 0), (period - swing, 0)]
    return {"wrapMode": "Loop", "length": period, "tracks": [
        {"path": "Pivot", "property": "rotation.y", "keys": cycle_keys(period, phase, seg)}]}


def obstacle_node(name, kind, pos, yaw, clip_path):
    if kind == "rock":
        children = [{"name": "Body", "layer": "Obstacle", "transform": {"position": [-1.7, 0, 0]},
                     "components": [{"$type": "SphereCollider", "isTrigger": True, "center": [0, 0.32, 0],
                                     "radius": 0.36}],
                     "children": [{"name": "Display", "transform": {"position": [0, 0.32, 0]}, "children": [
                         mesh("Sphere", "Rock", (0, 0, 0), (0.72, 0.66, 0.7), "Boulder"),
                         mesh("Sphere", "Rock", (0.18, 0.16, -0.1), (0.3, 0.28, 0.3), "Lump")]}]}]
    else:
        arm = [mesh("Cube", "Stripe" if i % 2 == 0 else "StripeWhite", (0.25 + 0.3 * i, 0.45, 0),
                    (0.3, 0.14, 0.1), f"Band{i}") for i in range(6)]
        children = [mesh("Cylinder", "Post", (0, 0.35, 0), (0.14, 0.35, 0.14), "Post"),
                    {"name": "Pivot", "transform": {"rotation": [0, -90, 0]}, "children": [
                        {"name": "Arm", "layer": "Obstacle", "transform": {},
                         "components": [{"$type": "BoxCollider", "isTrigger": True, "center": [0.95, 0.45, 0],
                                         "size": [1.7, 0.3, 0.2]}],
                         "children": arm}]}]
    return {"name": name, "transform": {"position": [r4(pos[0]), 0, r4(pos[1])], "rotation": [0, r4(yaw), 0]},
            "components": [{"$type": "Animator", "controller": {"$asset": clip_path}},
                           {"$type": "ShipRoadGame.LevelClock"}],
            "children": children}


# ------------------------------------------------------------------ levels
#
# roads: guide points per road, driven in order; obstacles: (road, distance,
# kind, period, phase, seconds the road is shut). plan.py writes each level's
# recorded solution.

LEVELS = {
    1: {"roads": [[(0, 0), (0, 3), (1.2, 6.5), (-0.8, 10), (0, 13.5)]],
        "obstacles": [], "tutorial": True, "trees": [(-2.2, 2), (2.0, 4.5), (-2.4, 8.5), (2.2, 11), (-1.8, 13.5)]},
    2: {"roads": [[(0, 0), (0, 4), (-1.2, 8), (0.6, 12), (0, 16)]],
        "obstacles": [(0, 8.2, "rock", 4.0, 1.4, 0.8)],
        "trees": [(2.0, 3), (-2.5, 5), (2.2, 9), (-2.4, 12.5), (2.1, 15)]},
    3: {"roads": [[(0, 0), (0.3, 4), (-0.6, 8.2)], [(1.4, 9.6), (2.0, 13), (0.8, 17.5)]],
        "obstacles": [(0, 5.0, "rock", 3.6, 2.0, 0.8), (1, 4.2, "gate", 3.4, 0.0, 1.4)],
        "trees": [(-2.2, 2.5), (2.4, 6), (-2.6, 10.5), (3.6, 11.5), (-1.2, 15)]},
    4: {"roads": [[(0, 0), (0, 3), (1.5, 6), (1.5, 9), (-1.5, 12), (-1.5, 15), (0, 18), (0, 21)]],
        "obstacles": [(0, 6.2, "rock", 3.2, 0.5, 0.7), (0, 12.5, "gate", 3.6, 1.2, 1.5),
                      (0, 18.0, "rock", 2.8, 2.0, 0.6)],
        "trees": [(-1.8, 3), (3.2, 6.5), (-0.4, 8.5), (-3.4, 12.5), (0.5, 14), (2.0, 19), (-2, 20)]},
    5: {"roads": [[(0, 0), (-0.4, 3.5), (0.8, 7)], [(2.2, 8.2), (2.6, 11), (1.0, 14)],
                  [(-0.6, 15.2), (-1.8, 18), (-0.6, 21.5), (0, 23.5)]],
        "obstacles": [(0, 4.0, "gate", 3.0, 0.3, 1.2), (1, 2.8, "rock", 3.0, 1.1, 0.6),
                      (2, 2.2, "rock", 2.6, 0.4, 0.55), (2, 5.8, "gate", 3.2, 1.8, 1.3)],
        "trees": [(-2.2, 2), (2.6, 4.5), (4.2, 10), (-1.0, 11.5), (2.6, 16), (-3.4, 19.5), (1.6, 22)]},
}


def level_scene(num, spec):
    name = f"ShipRoad_{num}"
    roads = [road(g) for g in spec["roads"]]
    objects = []
    ids = {"game": 2, "vehicle": 50, "vehicleT": 51, "follow": 62, "ending": 72, "explosion": 82,
           "finish": 92, "tutorial": 102, "stars": 112}
    shapes_refs = []
    files = {}
    # ---- roads
    road_nodes = []
    for i, r in enumerate(roads):
        shape_id = 200 + 10 * i
        mesh_path = f"{ROOT}/Roads/{name}_{i + 1}"
        files[f"Roads/{name}_{i + 1}.mesh"] = ribbon(r)
        pts = r["points"]
        road_nodes.append({
            "name": f"Road {i + 1}", "transform": {},
            "components": [
                {"$type": "MeshFilter", "$id": shape_id + 1, "mesh": {"$asset": mesh_path}},
                {"$type": "MeshRenderer", "materials": [{"$asset": f"{ROOT}/Materials/Road"}]},
                {"$type": "ShipRoadGame.DrawCurve", "$id": shape_id, "drawMeshFilter": {"$ref": shape_id + 1},
                 "color": [PAINT[(num + i + j) % len(PAINT)] for j in range(3)],
                 "isLoop": False, "width": ROAD_WIDTH, "splitDistance": SPLIT,
                 "tillingX": max(1, round(r["total"] / DASH)),
                 "cpPositions": [[r4(p[0]), 0, r4(p[1])] for p in pts],
                 "cpNormals": [[0, 1, 0] for _ in pts],
                 "cpForwards": [[r4(f[0]), 0, r4(f[1])] for f in r["forwards"]],
                 "accumDistances": [r4(a) for a in r["accum"]],
                 "totalDistance": r4(r["total"])}]})
        shapes_refs.append({"$ref": shape_id})
        if i > 0:
            # Dots over the grass from the last road's end to this road's start: the ship glides along them.
            a = roads[i - 1]["points"][-1]
            b = pts[0]
            n = max(2, int(math.dist(a, b) / 0.35))
            road_nodes.append({"name": f"Link {i}", "transform": {}, "children": [
                mesh("Cylinder", "Dot", (r4(a[0] + (b[0] - a[0]) * k / n), ROAD_Y, r4(a[1] + (b[1] - a[1]) * k / n)),
                     (0.12, 0.01, 0.12), f"Dot {k}") for k in range(1, n)]})
    # ---- obstacles
    obstacle_nodes = []
    for k, (ri, s, kind, period, phase, cross) in enumerate(spec["obstacles"]):
        (px, pz), f = at_distance(roads[ri], s)
        yaw = yaw_of(f)
        side = (f[1], -f[0])
        if kind == "gate":
            # the post stands off the road's left edge, its arm reaching across
            px, pz = px - side[0] * 0.95, pz - side[1] * 0.95
        clip = f"Obstacles/{name}_{k + 1}"
        files[f"Clips/{clip}.anim"] = obstacle_clip(kind, period, phase, cross)
        files[f"{clip}.controller"] = {"parameters": [], "layers": [
            {"name": "Base Layer", "defaultState": "Loop",
             "states": [{"name": "Loop", "clip": f"{ROOT}/Clips/{clip}"}]}]}
        obstacle_nodes.append(obstacle_node(f"Obstacle {k + 1}", kind, (px, pz), yaw, f"{ROOT}/{clip}"))
    # ---- game
    start, sf = roads[0]["points"][0], roads[0]["forwards"][0]
    last = roads[-1]
    end_p, end_f = last["points"][-1], last["forwards"][-1]
    game = {"$type": "ShipRoadGame.Game", "$id": ids["game"],
            "explosionFX": {"$ref": ids["explosion"]}, "endingCamera": {"$ref": ids["ending"]},
            "shapes": shapes_refs, "pencil": {"$ref": ids["vehicle"]},
            "starPrefab": {"$asset": f"{ROOT}/Star"}, "starParent": {"$ref": ids["stars"]},
            "drawSpeed": 2.6, "moveSpeed": 3.0, "backSpeed": 3.0, "endingSpeed": 1.6, "finishDistance": 1.0}
    if len(roads) == 1:
        game["EndingFX"] = {"$ref": ids["finish"]}
    if spec.get("tutorial"):
        game["tutorialPath"] = {"$ref": ids["tutorial"]}
    objects.append({"id": 1, "name": "Game", "components": [game]})
    objects.append({"name": "Main Camera", "tag": "MainCamera",
                    "transform": {"position": [start[0], 7.5, start[1] - 3.2], "rotation": [58, 0, 0]},
                    "components": [
                        sg.camera(fov=60, background="#7CC1E8", far=80),
                        {"$type": "CameraBrain", "defaultBlend": 1.4},
                        {"$type": "PhysicsRaycaster", "eventMask": TOUCH_MASK}]})
    objects.append({"name": "Follow Camera",
                    "transform": {"position": [start[0], 7.5, start[1] - 3.2], "rotation": [58, 0, 0]},
                    "components": [{"$type": "VirtualCamera", "$id": ids["follow"], "priority": 20,
                                    "follow": {"$ref": ids["vehicleT"]}, "followOffset": [0, 7.5, -3.2],
                                    "followDamping": [0.5, 0.5, 0.5], "fieldOfView": 60}]})
    yaw = yaw_of(end_f)
    back = (-end_f[0] * 4.2, -end_f[1] * 4.2)
    objects.append({"name": "Ending Camera",
                    "transform": {"position": [r4(end_p[0] + back[0]), 4.6, r4(end_p[1] + back[1])],
                                  "rotation": [38, r4(yaw), 0]},
                    "components": [{"$type": "VirtualCamera", "$id": ids["ending"], "priority": 10,
                                    "fieldOfView": 55}]})
    objects.append({"name": "Ground", "transform": {"position": [0, 0, 10], "rotation": [90, 0, 0],
                                                     "scale": [80, 80, 1]},
                    "components": [{"$type": "MeshFilter", "primitive": "Quad"},
                                   {"$type": "MeshRenderer", "materials": [{"$asset": f"{ROOT}/Materials/Grass"}]}]})
    objects.append({"name": "Touch Zone", "layer": "Collider", "transform": {"position": [0, 0, 10]},
                    "components": [
                        {"$type": "BoxCollider", "size": [200, 0.02, 200]},
                        {"$type": "EventTrigger", "triggers": [
                            {"eventID": 2, "callback": [{"$ref": ids["game"], "method": "OnPointerDown"}]},
                            {"eventID": 3, "callback": [{"$ref": ids["game"], "method": "OnPointerUp"}]},
                            {"eventID": 5, "callback": [{"$ref": ids["game"], "method": "OnDrag"}]}]}]})
    objects.append({"name": "Roads", "transform": {}, "children": road_nodes})
    objects.append({"name": "Obstacles", "transform": {}, "children": obstacle_nodes})
    objects.append({"name": "Stars", "transform": {"$id": ids["stars"]}})
    objects.append({"name": "Trees", "transform": {}, "children": [
        {"template": f"{ROOT}/Tree", "name": f"Tree {i + 1}",
         "transform": {"position": [x, 0, z], "scale": [1 + 0.15 * (i % 3)] * 3}}
        for i, (x, z) in enumerate(spec["trees"])]})
    objects.append({"template": f"{ROOT}/FinishLine", "name": "Finish Line",
                    "transform": {"position": [r4(end_p[0]), 0, r4(end_p[1])], "rotation": [0, r4(yaw), 0]}})
    objects.append({"template": f"{ROOT}/Vehicle", "name": "Vehicle",
                    "transform": {"$id": ids["vehicleT"], "position": [start[0], 0, start[1]],
                                  "rotation": [0, r4(yaw_of(sf)), 0]},
                    "overrides": [{"path": "", "$type": "ShipRoadGame.Pencil", "id": ids["vehicle"]}]})
    objects.append({"template": f"{ROOT}/Explosion", "name": "Explosion",
                    "overrides": [{"path": "", "$type": "LumaFox.ParticleSystemLifeCheck", "id": ids["explosion"]}]})
    if len(roads) == 1:
        objects.append({"template": f"{ROOT}/Finish", "name": "Finish FX", "active": False,
                        "transform": {"$id": ids["finish"]}})
    if spec.get("tutorial"):
        # One point: the hand presses beside the ship, holds, lifts and presses again.
        objects.append({"name": "Tutorial",
                        "transform": {"position": [r4(start[0] + 0.55), 0.5, r4(start[1] - 0.2)],
                                      "rotation": [54, 0, 0], "scale": [0.5, 0.5, 0.5]},
                        "components": [{"$type": "HandTutorialPath", "$id": ids["tutorial"],
                                        "handDisplay": {"$ref": 1202}, "pointsRoot": {"$ref": 1211},
                                        "holdTime": 0.9, "waitTime": 0.4, "baseSpeed": 1}],
                        "children": [
                            {"name": "Hand", "transform": {},
                             "components": [{"$type": "SpriteRenderer", "$id": 1202,
                                             "sprite": {"$asset": "Textures/Generated/Icons/hand"},
                                             "color": [1, 1, 1, 0.95], "sortingOrder": 100}]},
                            {"name": "Points", "transform": {"$id": 1211},
                             "children": [{"name": "Point0", "transform": {}}]}]})
    return name, {"objects": objects}, files


def replays(num, spec):
    """The script that does nothing; the recorded solution comes from plan.py."""
    name = f"ShipRoad_{num}"
    idle = [f"# {name}: nobody touches the screen; the ship never leaves the start", "ground",
            "expect timeout", "limit 20"]
    return {"nothing": idle}


def main():
    repo = sg.repo_arg(sys.argv)
    sg.write_templates(repo, ROOT, templates())
    for num, spec in LEVELS.items():
        name, scene, files = level_scene(num, spec)
        sg.write_scene(repo, name, scene)
        sg.write_templates(repo, ROOT, files)
        sg.write_replays(repo, name, replays(num, spec))


if __name__ == "__main__":
    main()
