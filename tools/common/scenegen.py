"""What the level generators share: scene nodes and the files they write.

A generator imports it with its own folder's parent on the path:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
    import scenegen as sg
"""
import json
import os


def asset(path):
    """A reference to the asset at `path` (below resources/, without its endings)."""
    return {"$asset": path}


def toon(colour):
    """A lit toon material of one colour."""
    return {"shader": "Lit/Toon", "colors": {"_Color": colour}}


def mesh(root, primitive, material, pos=(0, 0, 0), scale=(1, 1, 1), name="Mesh", rot=None, layer=None):
    """A node drawing a primitive mesh with the material `root`/Materials/`material`."""
    t = {"position": list(pos), "scale": list(scale)}
    if rot:
        t["rotation"] = list(rot)
    node = {"name": name, "transform": t, "components": [
        {"$type": "MeshFilter", "primitive": primitive},
        {"$type": "MeshRenderer", "materials": [asset(f"{root}/Materials/{material}")]}]}
    if layer is not None:
        node["layer"] = layer
    return node


def write(path, data):
    """Writes `data` to `path`, making its folder: text as it is, anything else as
    JSON indented by one space with a closing newline."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if isinstance(data, str):
            f.write(data)
        else:
            json.dump(data, f, indent=1)
            f.write("\n")


def write_text(path, lines):
    """Writes `lines` to `path`, each ended by a newline."""
    write(path, "\n".join(lines) + "\n")


def repo_arg(argv):
    """The repository folder a generator is given (the first argument), else the current one."""
    return argv[1] if len(argv) > 1 else "."


def toon_materials(colours):
    """A lit toon material of each colour, by name, as `Materials/<name>.mat` templates."""
    return {f"Materials/{name}.mat": toon(colour) for name, colour in colours.items()}


def spark_material():
    """The additive particle material drawn with the generated spark."""
    return {"shader": "Particles/Additive", "textures": {"_MainTex": "Textures/Generated/Particles/spark"}}


def write_templates(repo, root, templates):
    """Writes each template `name` to resources/`root`/`name`.json."""
    for name, data in templates.items():
        write(os.path.join(repo, "resources", root, name + ".json"), data)


def scene_path(repo, name):
    """Where the scene `name` is written."""
    return os.path.join(repo, "resources", "Scenes", name + ".scene.json")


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
