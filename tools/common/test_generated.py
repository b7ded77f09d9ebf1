#!/usr/bin/env python3
"""The level files in the tree are what their generators write: each generator
that takes a repository folder is run into an empty one, and every file it
writes must be there in the tree, byte for byte. A hand edit of a generated
scene, template or recorded run fails here; change the generator and rerun it."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenegen as sg  # noqa: E402

# Each generator, and what it reads from the repository besides itself.
GENERATORS = [
    ("tools/amazegen/amazegen.py", []),
    ("tools/cargen/carlift_levels.py", []),
    ("tools/cargen/carramp_levels.py", []),
    ("tools/drawingen/gen.py", []),
    ("tools/drawpathgen/drawshoe_levels.py", []),
    ("tools/drawpathgen/cutandpaint_levels.py", []),
    ("tools/inkgen/ink_levels.py", []),
    ("tools/paintgen/walkpaint_levels.py", []),
    ("tools/paintgen/walkpaint_replays.py", ["tools/paintgen/walkpaint.json"]),
    ("tools/pinlevels/pin_levels.py", ["tests/levels/replays"]),
    ("tools/reflectiongen/gen.py", []),
    ("tools/ringboygen/gen.py", []),
    ("tools/roadgen/roadgen.py", []),
    ("tools/spotgen/spot_levels.py", []),
]


class Generated(unittest.TestCase):
    def test_the_tree_holds_what_each_generator_writes(self):
        for script, inputs in GENERATORS:
            with self.subTest(generator=script), tempfile.TemporaryDirectory() as out:
                for rel in inputs:
                    src, dst = os.path.join(sg.REPO, rel), os.path.join(out, rel)
                    if os.path.isdir(src):
                        os.makedirs(dst)  # a folder it clears of old runs: present, empty
                    else:
                        os.makedirs(os.path.dirname(dst), exist_ok=True)
                        shutil.copy(src, dst)
                run = subprocess.run([sys.executable, os.path.join(sg.REPO, script), out],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                written, differ = 0, []
                for folder, _, files in os.walk(out):
                    for name in files:
                        rel = os.path.relpath(os.path.join(folder, name), out)
                        if rel in inputs:
                            continue
                        written += 1
                        kept = os.path.join(sg.REPO, rel)
                        with open(os.path.join(out, rel), "rb") as f:
                            made = f.read()
                        if not os.path.exists(kept):
                            differ.append(rel + " (not in the tree)")
                            continue
                        with open(kept, "rb") as f:
                            if f.read() != made:
                                differ.append(rel)
                self.assertGreater(written, 0, "wrote nothing")
                self.assertEqual(differ, [], "differs from what the generator writes")


if __name__ == "__main__":
    unittest.main()
