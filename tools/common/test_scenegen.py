#!/usr/bin/env python3
"""The generators' shared writer: where each file goes, the text it holds, that a
file already holding that text is left alone, that a level's old runs go when
its runs are replaced, and the mask shapes the generators test points against."""
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import maskshapes  # noqa: E402
import scenegen as sg  # noqa: E402


def read(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


class Writer(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.repo = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def test_json_text_forms(self):
        data = {"b": [1, 2], "a": "✕"}
        cases = [
            ({}, '{\n "b": [\n  1,\n  2\n ],\n "a": "\\u2715"\n}\n'),
            ({"compact": True}, '{"b":[1,2],"a":"\\u2715"}\n'),
            ({"ascii": False}, '{\n "b": [\n  1,\n  2\n ],\n "a": "✕"\n}\n'),
            ({"indent": 2, "ascii": False}, '{\n  "b": [\n    1,\n    2\n  ],\n  "a": "✕"\n}\n'),
        ]
        for options, text in cases:
            with self.subTest(options=options):
                path = os.path.join(self.repo, "deep", "folder", "f.json")
                sg.write(path, data, **options)
                self.assertEqual(read(path), text)
                self.assertEqual(json.loads(text), data)  # keys keep their order

    def test_text_is_written_as_it_is(self):
        path = os.path.join(self.repo, "a.txt")
        sg.write(path, "no newline added")
        self.assertEqual(read(path), "no newline added")
        sg.write_text(path, ["one", "two"])
        self.assertEqual(read(path), "one\ntwo\n")

    def test_a_file_holding_the_text_keeps_its_time(self):
        path = sg.scene_path(self.repo, "Kind_1")
        sg.write_scene(self.repo, "Kind_1", [{"name": "Game"}])
        os.utime(path, (1000, 1000))
        sg.write_scene(self.repo, "Kind_1", [{"name": "Game"}])
        self.assertEqual(os.stat(path).st_mtime, 1000)
        sg.write_scene(self.repo, "Kind_1", [{"name": "Game 2"}])
        self.assertNotEqual(os.stat(path).st_mtime, 1000)
        self.assertEqual(json.loads(read(path)), {"objects": [{"name": "Game 2"}]})

    def test_files_go_where_the_game_and_tests_read_them(self):
        sg.write_scene(self.repo, "Kind_2", {"objects": []})
        sg.write_orders(self.repo, "Kind_2", sg.json_text({"moves": []}))
        sg.write_replay(self.repo, "Kind_2", "solution", ["ground", "expect won"])
        sg.write_templates(self.repo, "Prefabs/Kind", {"Materials/Red": sg.toon([1, 0, 0, 1])}, ".mat.json")
        self.assertEqual(json.loads(read(os.path.join(self.repo, "resources/Scenes/Kind_2.scene.json"))),
                         {"objects": []})
        self.assertEqual(json.loads(read(os.path.join(self.repo, "resources/Scenes/Kind_2.orders.json"))),
                         {"moves": []})
        self.assertEqual(read(os.path.join(self.repo, "tests/levels/replays/Kind_2.solution.replay")),
                         "ground\nexpect won\n")
        self.assertEqual(json.loads(read(os.path.join(self.repo, "resources/Prefabs/Kind/Materials/Red.mat.json"))),
                         {"shader": "Lit/Toon", "colors": {"_Color": [1, 0, 0, 1]}})

    def test_replacing_a_levels_runs_removes_only_its_old_ones(self):
        for name, kind in (("Kind_1", "solution"), ("Kind_1", "old"), ("Kind_10", "old"), ("Kind_1x", "old")):
            sg.write_replay(self.repo, name, kind, ["limit 1"])
        sg.write_replays(self.repo, "Kind_1", {"solution": ["limit 2"], "wrong": "limit 3\n"}, replace=True)
        self.assertEqual(sorted(os.listdir(sg.replay_dir(self.repo))),
                         ["Kind_1.solution.replay", "Kind_1.wrong.replay", "Kind_10.old.replay",
                          "Kind_1x.old.replay"])
        self.assertEqual(read(sg.replay_path(self.repo, "Kind_1")), "limit 2\n")

    def test_scene_text_holds_one_object_a_line(self):
        objects = [{"name": "Game", "components": [{"$type": "X"}]}, {"name": "Walls", "children": []}]
        text = sg.scene_text(objects)
        self.assertEqual(json.loads(text), {"objects": objects})
        lines = text.splitlines()
        self.assertEqual(lines[2], "  " + json.dumps(objects[0]) + ",")
        self.assertEqual(lines[3], "")
        self.assertEqual(json.loads(sg.scene_text([])), {"objects": []})

    def test_a_generator_given_no_folder_writes_into_its_own_repository(self):
        self.assertEqual(sg.repo_arg(["gen.py"]), sg.REPO)
        self.assertTrue(os.path.isfile(os.path.join(sg.REPO, "tools", "common", "scenegen.py")))
        self.assertEqual(sg.repo_arg(["gen.py", self.repo]), self.repo)


class Nodes(unittest.TestCase):
    def test_ids_count_on_from_the_start(self):
        ids = sg.Ids(100)
        self.assertEqual([ids(), ids(), ids()], [101, 102, 103])

    def test_primitive_with_and_without_its_options(self):
        plain = sg.primitive("Cube", "Prefabs/K/Materials/Red", "Box", (1, 2, 3))
        self.assertEqual(plain, {"name": "Box", "transform": {"position": [1, 2, 3], "scale": [1, 1, 1]},
                                 "components": [{"$type": "MeshFilter", "primitive": "Cube"},
                                                {"$type": "MeshRenderer",
                                                 "materials": [{"$asset": "Prefabs/K/Materials/Red"}]}]})
        full = sg.primitive("Quad", "M", "Q", rot=(90, 0, 0), layer=8, collider=True, oid=5, active=False)
        self.assertEqual(full["transform"]["rotation"], [90, 0, 0])
        self.assertEqual(full["components"][-1], {"$type": "BoxCollider", "size": [1, 1, 1]})
        self.assertEqual((full["layer"], full["id"], full["active"]), (8, 5, False))

    def test_camera_forms(self):
        self.assertEqual(list(sg.camera(cid=3, fov=60, background="#FFFFFF", far=80, depth=1)),
                         ["$type", "$id", "fieldOfView", "clearFlags", "backgroundColor", "nearClipPlane",
                          "farClipPlane", "depth"])
        ortho = sg.camera(ortho=4.5, mask=1 << 3)
        self.assertEqual((ortho["orthographic"], ortho["orthographicSize"], ortho["cullingMask"]), (True, 4.5, 8))
        self.assertNotIn("fieldOfView", ortho)
        canvas = sg.canvas_camera(12, 2.5, 9, "Prefabs/K/Canvas", oid=11)
        self.assertEqual(canvas["id"], 11)
        cam = canvas["components"][0]
        self.assertEqual((cam["cullingMask"], cam["targetTexture"]), (1 << 9, {"$asset": "Prefabs/K/Canvas"}))


class MaskShapes(unittest.TestCase):
    def test_points_against_each_shape(self):
        square = [0.2, 0.2, 0.8, 0.2, 0.8, 0.8, 0.2, 0.8]
        cases = [
            ({"rect": [0.1, 0.1, 0.5, 0.5]}, (0.1, 0.1), True),   # the low edges are inside
            ({"rect": [0.1, 0.1, 0.5, 0.5]}, (0.5, 0.3), False),  # the high ones are not
            ({"circle": [0.5, 0.5, 0.2]}, (0.5, 0.69), True),
            ({"circle": [0.5, 0.5, 0.2]}, (0.5, 0.71), False),
            ({"ellipse": [0.5, 0.5, 0.4, 0.1]}, (0.85, 0.5), True),
            ({"ellipse": [0.5, 0.5, 0.4, 0.1]}, (0.5, 0.65), False),
            ({"ring": [0.5, 0.5, 0.1, 0.2]}, (0.5, 0.5), False),   # the hole
            ({"ring": [0.5, 0.5, 0.1, 0.2]}, (0.65, 0.5), True),
            ({"stripe": [0.2, 0.5, 0.8, 0.5, 0.1]}, (0.5, 0.54), True),
            ({"stripe": [0.2, 0.5, 0.8, 0.5, 0.1]}, (0.9, 0.5), False),  # past its end
            ({"stripe": [0.5, 0.5, 0.5, 0.5, 0.1]}, (0.52, 0.5), True),  # a stripe of no length is a dot
            ({"poly": square}, (0.5, 0.5), True),
            ({"poly": square}, (0.9, 0.5), False),
        ]
        for shape, (x, y), expected in cases:
            with self.subTest(shape=shape, point=(x, y)):
                self.assertEqual(maskshapes.inside(shape, x, y), expected)

    def test_an_unknown_shape_is_refused(self):
        with self.assertRaises(ValueError):
            maskshapes.inside({"star": [0.5, 0.5]}, 0.5, 0.5)


if __name__ == "__main__":
    unittest.main()
