"""What the level generators share: scene nodes and the files they write.

A generator imports it with its own folder's parent on the path:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
    import scenegen as sg

and keeps only what is its own kind's: the level layouts, the solver and the
kind's own pieces. Where a scene, template, material, replay or orders file goes
and how it is written is decided here, once.
"""
import json
import os

# The repository these tools live in; a generator given no folder writes here.
REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def asset(path):
    """A reference to the asset at `path` (below resources/, without its endings)."""
    return {"$asset": path}


def material_asset(root, name):
    """A reference to the material `name` of a kind's templates under `root`."""
    return asset(f"{root}/Materials/{name}")


def toon(colour):
    """A lit toon material of one colour."""
    return material("Lit/Toon", colour)


def material(shader, colour=None, queue=None, textures=None, floats=None):
    """A material template: its shader, then what is given of its colour, render
    queue, textures and floats."""
    m = {"shader": shader}
    if colour is not None:
        m["colors"] = {"_Color": colour}
    if queue is not None:
        m["renderQueue"] = queue
    if textures:
        m["textures"] = textures
    if floats:
        m["floats"] = floats
    return m


def mesh_renderer(primitive_name, material_path):
    """The two components that draw a primitive: its mesh filter and its renderer."""
    return [{"$type": "MeshFilter", "primitive": primitive_name},
            {"$type": "MeshRenderer", "materials": [asset(material_path)]}]


def primitive(primitive_name, material_path, name="Mesh", pos=(0, 0, 0), scale=(1, 1, 1), rot=None, layer=None,
              collider=False, oid=None, active=True):
    """A node drawing `primitive_name` (Cube, Quad, Cylinder, ...) with the material
    at `material_path`, with a unit box collider when asked."""
    t = {"position": list(pos), "scale": list(scale)}
    if rot is not None:
        t["rotation"] = list(rot)
    components = mesh_renderer(primitive_name, material_path)
    if collider:
        components.append({"$type": "BoxCollider", "size": [1, 1, 1]})
    node = {"name": name, "transform": t, "components": components}
    if layer is not None:
        node["layer"] = layer
    if oid is not None:
        node["id"] = oid
    if not active:
        node["active"] = False
    return node


def mesh(root, primitive_name, material_name, pos=(0, 0, 0), scale=(1, 1, 1), name="Mesh", rot=None, layer=None,
         collider=False):
    """A node drawing a primitive mesh with the material `root`/Materials/`material_name`."""
    return primitive(primitive_name, f"{root}/Materials/{material_name}", name, pos, scale, rot or None, layer,
                     collider)


def ui_node(name, transform, components=(), children=(), oid=None, active=True):
    """A node of a view or a HUD, on the layer "UI"."""
    node = {"name": name, "layer": "UI", "transform": transform, "components": list(components),
            "children": list(children)}
    if oid is not None:
        node["id"] = oid
    if not active:
        node["active"] = False
    return node


def camera(cid=None, fov=None, ortho=None, background="#000000", near=0.3, far=100, mask=None, **after):
    """A camera component that clears to `background`: perspective with `fov`, or
    orthographic of half-height `ortho`; `mask` is its culling mask, and `after`
    any further fields (depth, target texture) in their order."""
    c = {"$type": "Camera"}
    if cid is not None:
        c["$id"] = cid
    if ortho is not None:
        c["orthographic"] = True
        c["orthographicSize"] = ortho
    else:
        c["fieldOfView"] = fov
    c["clearFlags"] = 2
    c["backgroundColor"] = background
    if mask is not None:
        c["cullingMask"] = mask
    c["nearClipPlane"] = near
    c["farClipPlane"] = far
    c.update(after)
    return c


def canvas_camera(cid, size, brush_layer, texture, background=(0, 0, 0, 0), oid=None):
    """The node of a paint canvas's camera: orthographic, `size` high, it draws only
    the brushes' layer into the canvas texture at `texture`, before the main camera."""
    cam = {"$type": "Camera", "$id": cid, "orthographic": True, "orthographicSize": size, "clearFlags": 2,
           "backgroundColor": list(background), "cullingMask": 1 << brush_layer, "depth": -10,
           "nearClipPlane": 0.3, "farClipPlane": 20, "targetTexture": asset(texture)}
    node = {} if oid is None else {"id": oid}
    node.update({"name": "Canvas Camera", "transform": {"position": [0, 0, -10]}, "components": [cam]})
    return node


class Ids:
    """Object and component ids of a scene, handed out one after another from
    `start` + 1."""

    def __init__(self, start=1000):
        self.last = start

    def __call__(self):
        self.last += 1
        return self.last


def json_text(data, compact=False, ascii=True, indent=1):
    """`data` as the text of a JSON file: indented by one space (or `indent`), or on
    one line without spaces when `compact`, with a closing newline."""
    if compact:
        return json.dumps(data, separators=(",", ":"), ensure_ascii=ascii) + "\n"
    return json.dumps(data, indent=indent, ensure_ascii=ascii) + "\n"


def write(path, data, compact=False, ascii=True, indent=1):
    """Writes `data` to `path`, making its folder: text as it is, anything else as
    JSON (see `json_text`). A file that already holds that text is left alone, so
    that it keeps its time and the build does not redo what is made from it."""
    text = data if isinstance(data, str) else json_text(data, compact, ascii, indent)
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding="utf-8", newline="") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def write_text(path, lines):
    """Writes `lines` to `path`, each ended by a newline."""
    write(path, "\n".join(lines) + "\n")


def repo_arg(argv):
    """The repository folder a generator is given (the first argument), else the one
    it lives in."""
    return argv[1] if len(argv) > 1 else REPO


def toon_materials(colours):
    """A lit toon material of each colour, by name, as `Materials/<name>.mat` templates."""
    return {f"Materials/{name}.mat": toon(colour) for name, colour in colours.items()}


def spark_material():
    """The additive particle material drawn with the generated spark."""
    return material("Particles/Additive", textures={"_MainTex": "Textures/Generated/Particles/spark"})


def resource_path(repo, path):
    """Where the resource file `path` (below resources/, with its endings) is written."""
    return os.path.join(repo, "resources", path)


def write_templates(repo, root, templates, ending=".json", compact=False):
    """Writes each template `name` to resources/`root`/`name` followed by `ending`."""
    for name, data in templates.items():
        write(resource_path(repo, os.path.join(root, name + ending)), data, compact)


def scene_path(repo, name):
    """Where the scene `name` is written."""
    return os.path.join(repo, "resources", "Scenes", name + ".scene.json")


def scene(objects):
    """A scene file's contents: its objects, in order."""
    return {"objects": list(objects)}


def write_scene(repo, name, data):
    """Writes the scene `name`: a list of its objects, or its whole contents."""
    write(scene_path(repo, name), scene(data) if isinstance(data, list) else data)


def scene_text(objects):
    """A scene's text with one object a line and a blank line between two, so that
    a change to a level shows as the objects it touched."""
    return '{\n "objects": [\n  ' + ",\n\n  ".join(json.dumps(o) for o in objects) + "\n ]\n}\n"


def write_orders(repo, name, text):
    """Writes the orders of moves of the level `name` that its sweep tries."""
    write(os.path.join(repo, "resources", "Scenes", name + ".orders.json"), text)


def replay_dir(repo):
    """The folder of the levels' recorded runs."""
    return os.path.join(repo, "tests", "levels", "replays")


def replay_path(repo, name, kind="solution"):
    """Where the run `kind` of the level `name` (solution, nothing, wrong, ...) is written."""
    return os.path.join(replay_dir(repo), f"{name}.{kind}.replay")


def write_replay(repo, name, kind, script):
    """Writes a recorded run: its text, or its lines, each ended by a newline."""
    write(replay_path(repo, name, kind), script if isinstance(script, str) else "\n".join(script) + "\n")


def write_replays(repo, name, scripts, replace=False):
    """Writes the runs of the level `name` by kind; with `replace`, the level's
    runs of other kinds are removed first, so a run taken out of the generator
    does not linger."""
    folder = replay_dir(repo)
    if replace and os.path.isdir(folder):
        for old in os.listdir(folder):
            if old.startswith(name + ".") and old.endswith(".replay") and old[len(name) + 1:-7] not in scripts:
                os.remove(os.path.join(folder, old))
    for kind, script in scripts.items():
        write_replay(repo, name, kind, script)


def level_hand(name, position, points, hold=0.0, wait=0.5, speed=1.0, scale=1.0, rotation=None, delay=0.3):
    """A level's tutorial hand tracing `points` (local to `position`), shown a
    moment after the start and put away at the player's first touch."""
    transform = {"position": list(position), "scale": [scale, scale, scale]}
    if rotation:
        transform["rotation"] = list(rotation)
    return {"name": name, "transform": transform,
            "components": [{"$type": "HandTutorialPath", "$id": 9901, "handDisplay": {"$ref": 9902},
                            "pointsRoot": {"$ref": 9903}, "holdTime": hold, "waitTime": wait, "baseSpeed": speed},
                           {"$type": "TutorialHandUntilTouch", "hand": {"$ref": 9901}, "delay": delay}],
            "children": [{"name": "Hand", "transform": {"position": list(points[0])},
                          "components": [{"$type": "SpriteRenderer", "$id": 9902,
                                          "sprite": {"$asset": "Textures/Generated/Icons/hand"},
                                          "color": [1, 1, 1, 0.95], "sortingOrder": 100}]},
                         {"name": "Points", "transform": {"$id": 9903},
                          "children": [{"name": "Point%d" % i, "transform": {"position": list(p)}}
                                       for i, p in enumerate(points)]}]}
