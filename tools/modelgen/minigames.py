"""Models of two mini-games: the walk-and-paint painter with his helpers and
the workshop round the floor, and the car-lift street. Run through modelgen.py
(which passes itself as `mg`); the level generators place these templates."""
import random

# The painter and his helpers: the shared rig in overalls and paper hats.
PAINTERS = {
    "Painter": dict(skin="#f7c9a3", top="#f2f2f2", sleeve="#f2f2f2", pants="#3f7df0", shoes="#5a3a22",
                    hair="short", hair_color="#6b3d1e", belt="#2c5bbf",
                    extras=[("head", "PaperHat", "Cylinder", (0, 0.27, 0), (0.4, 0.07, 0.4), "#fff6d8"),
                            ("head", "HatTop", "Sphere", (0, 0.31, 0), (0.34, 0.1, 0.34), "#fff6d8"),
                            ("spine", "Bib", "Cube", (0, 0.2, 0.12), (0.24, 0.2, 0.04), "#3f7df0"),
                            ("spine", "Splash", "Sphere", (0.07, 0.26, 0.14), (0.07, 0.05, 0.02), "#ff6f61")]),
    "HelperPink": dict(skin="#e0a46e", top="#ff8fb8", sleeve="#ff8fb8", pants="#d9467c", shoes="#3a2a1a",
                       hair="none", belt="#b33466",
                       extras=[("head", "Cap", "Sphere", (0, 0.25, 0), (0.42, 0.2, 0.42), "#d9467c"),
                               ("head", "Peak", "Cube", (0, 0.2, 0.2), (0.3, 0.03, 0.14), "#b33466")]),
    "HelperGreen": dict(skin="#ffd8bd", top="#8fe07a", sleeve="#8fe07a", pants="#3f9a3c", shoes="#3a2a1a",
                        hair="none", belt="#2e7a2c",
                        extras=[("head", "Cap", "Sphere", (0, 0.25, 0), (0.42, 0.2, 0.42), "#3f9a3c"),
                                ("head", "Peak", "Cube", (0, 0.2, 0.2), (0.3, 0.03, 0.14), "#2e7a2c")]),
}

BUCKET = [("Pail", "Cylinder", (0, 0.2, 0), (0.4, 0.2, 0.4), "#d8dde3"),
          ("Rim", "Cylinder", (0, 0.41, 0), (0.43, 0.02, 0.43), "#aab2bb"),
          ("Handle", "Cube", (0, 0.55, 0), (0.44, 0.03, 0.03), "#7a828c")]


def bucket(root, name, pos, paint):
    b = root.child(name, pos)
    for (pname, prim, p, s, c) in BUCKET:
        b.mesh(pname, prim, p, s, c)
    b.mesh("Paint", "Cylinder", (0, 0.4, 0), (0.37, 0.012, 0.37), paint)
    b.mesh("Drip", "Cube", (0.2, 0.28, 0), (0.02, 0.2, 0.08), paint)


def workshop(mg):
    """The room round the 5 x 5 floor: planks, walls with a window and a
    shelf, paint buckets, a ladder, a roller and plants at the corners."""
    b = mg.Builder()
    root = mg.Obj(b, "Workshop")
    # Planks running up the screen round the floor and its border (2.65 from
    # the centre), never under them: the floor is drawn first, without depth.
    edge = 2.7
    for i in range(-5, 6):
        x, colour = i * 0.9, "#c98f55" if i % 2 else "#b97f48"
        if abs(x) - 0.43 >= edge:
            root.mesh(f"Plank {i + 5}", "Cube", (x, -0.08, 0), (0.88, 0.1, 16), colour)
            continue
        for part, z0, z1 in (("Far", edge, 8.0), ("Near", -8.0, -edge)):
            root.mesh(f"Plank {i + 5} {part}", "Cube", (x, -0.08, (z0 + z1) / 2), (0.88, 0.1, z1 - z0), colour)
        for side in (-1, 1):  # the stretch beside the floor, cut at its edge
            a, b = max(x - 0.44, -4.5), min(x + 0.44, 4.5)
            a, b = (max(a, edge), b) if side > 0 else (a, min(b, -edge))
            if b - a > 0.02:
                root.mesh(f"Plank {i + 5} Side {side}", "Cube", ((a + b) / 2, -0.08, 0), (b - a, 0.1, 2 * edge), colour)
    root.mesh("BackWall", "Cube", (0, 1.0, 4.2), (12, 2.2, 0.2), "#f4e3c3")
    root.mesh("BackBoard", "Cube", (0, 0.1, 4.08), (12, 0.22, 0.06), "#8a5a2b")
    root.mesh("Window", "Cube", (-2.2, 1.3, 4.09), (1.6, 1.0, 0.04), "#9fd6ff")
    root.mesh("WindowFrame", "Cube", (-2.2, 1.3, 4.1), (1.75, 1.15, 0.02), "#ffffff")
    root.mesh("WindowBar", "Cube", (-2.2, 1.3, 4.06), (0.05, 1.0, 0.02), "#ffffff")
    root.mesh("Shelf", "Cube", (2.2, 1.1, 3.95), (1.8, 0.06, 0.4), "#8a5a2b")
    for k, c in enumerate(("#ff6f61", "#ffd23f", "#4ecdc4")):
        root.mesh(f"Tin {k + 1}", "Cylinder", (1.6 + k * 0.6, 1.28, 3.95), (0.3, 0.15, 0.3), c)
    for side in (-1, 1):
        root.mesh(f"SideWall {side}", "Cube", (side * 4.6, 0.6, 0), (0.2, 1.4, 16), "#ead4ae")
    bucket(root, "Bucket Red", (-3.3, 0, 2.6), "#ff6f61")
    bucket(root, "Bucket Blue", (3.3, 0, 2.9), "#3f7df0")
    bucket(root, "Bucket Yellow", (3.5, 0, -2.4), "#ffd23f")
    ladder = root.child("Ladder", (-3.5, 0, -0.3), rot=(0, 15, 0))
    for x in (-0.25, 0.25):
        ladder.mesh(f"Rail {x}", "Cube", (x, 0.05, 0), (0.07, 0.07, 2.4), "#d8a15a")
    for k in range(5):
        ladder.mesh(f"Rung {k + 1}", "Cube", (0, 0.05, -1.0 + k * 0.5), (0.5, 0.05, 0.06), "#c48a45")
    roller = root.child("Roller", (3.3, 0, 0.4), rot=(0, -30, 0))
    roller.mesh("Drum", "Cylinder", (0, 0.1, 0), (0.22, 0.3, 0.22), "#ff6f61", rot=(0, 0, 90))
    roller.mesh("Handle", "Cube", (0, 0.08, -0.5), (0.05, 0.05, 0.8), "#2b2e3a")
    for name, pos in (("Plant L", (-3.8, 0, -3.4)), ("Plant R", (3.9, 0, -3.9))):
        p = root.child(name, pos)
        p.mesh("Pot", "Cylinder", (0, 0.22, 0), (0.5, 0.22, 0.5), "#c8643c")
        p.mesh("Bush", "Sphere", (0, 0.7, 0), (0.8, 0.7, 0.8), "#3cb34a")
        p.mesh("Bush Top", "Sphere", (0.1, 1.05, 0.05), (0.5, 0.45, 0.5), "#49c957")
    return root.json()


def street(mg, length=90):
    """Both sides of the car-lift road along +z, seen from +x: houses with
    windows and roofs and trees on the far side (-x), lamps and hedges, low,
    on the near side, so the car stays in view."""
    b = mg.Builder()
    root = mg.Obj(b, "Street")
    rnd = random.Random(7)
    for side in (-1, 1):
        root.mesh(f"Pavement {side}", "Cube", (side * 3.2, 0.05, length / 2 - 10), (2.0, 0.1, length + 40), "#d6d0c4")
        root.mesh(f"Kerb {side}", "Cube", (side * 2.2, 0.08, length / 2 - 10), (0.15, 0.16, length + 40), "#9a948a")
    walls = ["#f2b880", "#9ad0c2", "#f7e08c", "#c7a6e8", "#ff9f8a", "#a8d8ff"]
    roofs = ["#c0392b", "#6b4b2a", "#2e6b8a", "#8a3a5a"]
    z, k = -10.0, 0
    while z < length + 10:
        w = rnd.choice((3.0, 3.6, 4.2))
        h = rnd.choice((2.6, 3.2, 3.8))
        house = root.child(f"House {k + 1}", (-7.5, 0, z + w / 2))
        house.mesh("Walls", "Cube", (0, h / 2, 0), (3.6, h, w - 0.3), walls[k % len(walls)])
        house.mesh("Roof", "Cube", (0, h + 0.25, 0), (3.9, 0.5, w), roofs[k % len(roofs)])
        house.mesh("Door", "Cube", (1.81, 0.55, 0), (0.04, 1.1, 0.7), "#6b4b2a")
        for dz in (-w / 4 - 0.1, w / 4 + 0.1):
            house.mesh(f"Window {dz:.1f}", "Cube", (1.81, h * 0.62, dz), (0.04, 0.6, 0.6), "#ffffff")
            house.mesh(f"Glass {dz:.1f}", "Cube", (1.83, h * 0.62, dz), (0.02, 0.5, 0.5), "#9fd6ff")
        tree = root.child(f"Tree {k + 1}", (-4.6, 0, z + w))
        tree.mesh("Trunk", "Cylinder", (0, 0.6, 0), (0.22, 0.6, 0.22), "#7a4f2a")
        tree.mesh("Crown", "Sphere", (0, 1.6, 0), (1.3, 1.2, 1.3), "#4caf50")
        if k % 2 == 0:
            lamp = root.child(f"Lamp {k + 1}", (3.4, 0, z + 1.0))
            lamp.mesh("Post", "Cylinder", (0, 0.5, 0), (0.08, 0.5, 0.08), "#3a3a44")
            lamp.mesh("Light", "Sphere", (0, 1.05, 0), (0.25, 0.25, 0.25), "#fff2a8")
            hedge = root.child(f"Hedge {k + 1}", (3.8, 0, z + 2.4))
            hedge.mesh("Leaves", "Cube", (0, 0.25, 0), (0.9, 0.5, 1.6), "#5cbf60")
        z += w
        k += 1
    return root.json()


def lift_truck(mg):
    """The car-lift truck's base (in the car's frame, front at +z): the chassis
    with bumpers, grille, lights and mudguards; the wheels stay the car's own."""
    b = mg.Builder()
    root = mg.Obj(b, "LiftTruck")
    root.mesh("Chassis", "Cube", (0, 0.42, 0), (1.6, 0.48, 2.6), "#3f73f0")
    root.mesh("Deck", "Cube", (0, 0.68, -0.1), (1.5, 0.06, 2.3), "#2c5bbf")
    for z, name in ((1.36, "Front"), (-1.36, "Rear")):
        root.mesh(f"Bumper {name}", "Cube", (0, 0.24, z), (1.7, 0.18, 0.14), "#3a3a44")
    root.mesh("Grille", "Cube", (0, 0.45, 1.31), (0.62, 0.2, 0.03), "#2b2e3a")
    for x in (-0.55, 0.55):
        root.mesh(f"Headlight {x}", "Sphere", (x, 0.47, 1.31), (0.3, 0.2, 0.06), "#fff6c8")
        root.mesh(f"Taillight {x}", "Cube", (x, 0.5, -1.31), (0.3, 0.14, 0.03), "#e0322f")
        for z in (0.85, -0.85):
            root.mesh(f"Mudguard {x} {z}", "Cube", (x * 1.49, 0.62, z), (0.12, 0.08, 0.72), "#2b2e3a")
    root.mesh("Stripe L", "Cube", (-0.81, 0.42, 0), (0.02, 0.1, 2.3), "#ffffff")
    root.mesh("Stripe R", "Cube", (0.81, 0.42, 0), (0.02, 0.1, 2.3), "#ffffff")
    return root.json()


def lift_cabin(mg):
    """The liftable cabin (y up from its floor, front at +z), 1.5 x 0.8 x 2.2
    like its collider: the shell, windows all round and a roof light bar."""
    b = mg.Builder()
    root = mg.Obj(b, "LiftCabin")
    root.mesh("Shell", "Cube", (0, 0.4, 0), (1.5, 0.8, 2.2), "#ffcc33")
    root.mesh("Roof", "Cube", (0, 0.81, -0.05), (1.42, 0.04, 2.0), "#f2b500")
    root.mesh("Windscreen", "Cube", (0, 0.5, 1.11), (1.3, 0.42, 0.02), "#9fe6ff")
    root.mesh("Rear Window", "Cube", (0, 0.52, -1.11), (1.1, 0.3, 0.02), "#9fe6ff")
    for x in (-0.76, 0.76):
        root.mesh(f"Side Window {x}", "Cube", (x, 0.52, 0.25), (0.02, 0.32, 1.1), "#9fe6ff")
        root.mesh(f"Stripe {x}", "Cube", (x, 0.18, 0), (0.02, 0.08, 2.1), "#e0322f")
    root.mesh("Light Bar", "Cube", (0, 0.87, 0.4), (0.9, 0.08, 0.2), "#ff8a1f")
    root.mesh("Light Glass", "Cube", (0, 0.87, 0.51), (0.7, 0.05, 0.02), "#fff2a8")
    return root.json()


def build(mg):
    for name, spec in PAINTERS.items():
        mg.write("Prefabs/WalkPaint/Models/%s.prefab.json" % name, mg.plain_model(name, spec, "Human"))
    mg.write("Prefabs/WalkPaint/Models/Workshop.prefab.json", workshop(mg))
    mg.write("Prefabs/CarLift/Models/Street.prefab.json", street(mg))
    mg.write("Prefabs/CarLift/Models/LiftTruck.prefab.json", lift_truck(mg))
    mg.write("Prefabs/CarLift/Models/LiftCabin.prefab.json", lift_cabin(mg))
