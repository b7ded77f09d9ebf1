#!/usr/bin/env python3
"""The level list's rule: a small table of levels, a list that keeps every
clause, and a list for each clause that breaks only it."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levellist as L  # noqa: E402

KINDS = ["PullThePin", "Maze", "Spot"]


def row(pieces, difficulty, listed=True):
    return {"new": "-", "pieces": pieces, "difficulty": difficulty, "listed": listed}


# Twenty-four levels: 16 pin levels, 4 mazes, 4 spot levels; Maze_4 and Spot_4 are left off.
ROWS = {
    "PullThePin_1": row(["pin"], 1),
    "PullThePin_2": row(["pin", "lava"], 1),
    "PullThePin_3": row(["pin", "lava"], 2),
    "PullThePin_4": row(["pin", "lava", "soldier"], 2),
    "PullThePin_5": row(["pin", "soldier"], 2),
    "PullThePin_6": row(["pin", "soldier"], 2),
    "PullThePin_7": row(["pin", "gas"], 2),
    "PullThePin_8": row(["pin", "gas"], 2),
    "PullThePin_9": row(["pin", "gas"], 3),
    "PullThePin_10": row(["pin", "lava"], 3),
    "PullThePin_11": row(["pin", "gas"], 3),
    "PullThePin_12": row(["pin", "soldier"], 3),
    "PullThePin_13": row(["pin", "lava"], 3),
    "PullThePin_14": row(["pin", "gas"], 4),
    "PullThePin_15": row(["pin", "soldier"], 4),
    "PullThePin_16": row(["pin", "soldier", "gas"], 5),
    "Maze_1": row(["maze"], 1),
    "Maze_2": row(["maze"], 2),
    "Maze_3": row(["maze", "star"], 3),
    "Maze_4": row(["maze"], 5, listed=False),
    "Spot_1": row(["spot"], 1),
    "Spot_2": row(["spot"], 2),
    "Spot_3": row(["spot"], 3),
    "Spot_4": row(["spot"], 4, listed=False),
}

GOOD = ["PullThePin_1", "PullThePin_2", "PullThePin_3", "PullThePin_4", "Maze_1", "PullThePin_5",
        "PullThePin_6", "PullThePin_7", "Spot_1", "PullThePin_8", "Maze_2", "PullThePin_9", "PullThePin_10",
        "PullThePin_11", "Spot_2", "PullThePin_12", "Maze_3", "PullThePin_13", "PullThePin_14",
        "PullThePin_15", "Spot_3", "PullThePin_16"]


def swapped(levels, a, b):
    out = list(levels)
    i, j = out.index(a), out.index(b)
    out[i], out[j] = out[j], out[i]
    return out


def moved(levels, name, before):
    out = [n for n in levels if n != name]
    out.insert(out.index(before), name)
    return out


def with_rows(**changes):
    rows = {k: dict(v) for k, v in ROWS.items()}
    for name, change in changes.items():
        rows[name.replace("__", "_")].update(change)
    return rows


class RuleTest(unittest.TestCase):
    def test_a_list_that_keeps_every_clause_passes(self):
        self.assertEqual(L.check(GOOD, ROWS, KINDS), [])

    def test_each_clause_refuses_a_list_that_breaks_it(self):
        cases = [
            # (clause, the list, the rows[, the kinds' order])
            ("listed once", GOOD + ["Maze_4"], ROWS),
            ("listed once", GOOD[:-1], ROWS),
            ("listed once", GOOD + ["PullThePin_1"], ROWS),
            ("start", moved(GOOD, "Maze_1", "PullThePin_3"), ROWS),
            ("start", GOOD, with_rows(PullThePin__1={"difficulty": 2})),
            # the lava and the soldier in one level
            ("one at a time", swapped(GOOD, "PullThePin_2", "PullThePin_4"), ROWS),
            # the soldier, the maze, fire and water in four levels in a row
            ("practice", GOOD, with_rows(PullThePin__5={"pieces": ["pin", "fire"]},
                                         PullThePin__6={"pieces": ["pin", "water"]})),
            ("new kinds apart", moved(GOOD, "Spot_1", "PullThePin_6"), ROWS),
            ("new kinds apart", GOOD, with_rows(Maze__1={"difficulty": 3}, Maze__2={"difficulty": 3})),
            ("new kinds apart", GOOD, ROWS, ["PullThePin", "Spot", "Maze"]),
            ("rising by kind", swapped(GOOD, "PullThePin_13", "PullThePin_14"), ROWS),
            ("pins between", moved(moved(GOOD, "Maze_3", "PullThePin_12"), "Spot_3", "PullThePin_12"), ROWS),
            ("spread", moved(GOOD, "Maze_2", "PullThePin_7"), ROWS),
            ("rising", moved(GOOD, "PullThePin_9", "Maze_1"), ROWS),
            ("rising", GOOD, with_rows(Spot__1={"difficulty": 1}, Spot__2={"difficulty": 1},
                                       Spot__3={"difficulty": 1}, PullThePin__16={"difficulty": 4})),
            ("rests", GOOD, with_rows(Spot__3={"difficulty": 4})),
        ]
        for case in cases:
            clause, levels, rows = case[:3]
            kinds = case[3] if len(case) > 3 else KINDS
            with self.subTest(clause=clause, levels=levels):
                faults = L.check(levels, rows, kinds)
                self.assertTrue(faults, "nothing refused")
                self.assertTrue(any(f.startswith(clause + ":") for f in faults), faults)

    def test_two_other_kinds_in_a_row_pass_but_not_three_nor_two_of_one_kind(self):
        two = moved(GOOD, "Spot_2", "PullThePin_9")  # Maze_2, Spot_2
        self.assertEqual([f for f in L.check(two, ROWS, KINDS) if f.startswith("pins between")], [])
        three = moved(moved(GOOD, "Maze_3", "PullThePin_12"), "Spot_3", "PullThePin_12")  # Spot_2, Maze_3, Spot_3
        self.assertTrue(any(f.startswith("pins between") and "in a row (at most 2)" in f
                            for f in L.check(three, ROWS, KINDS)))
        same = moved(GOOD, "Maze_3", "PullThePin_9")  # Maze_2, Maze_3
        self.assertTrue(any(f.startswith("pins between") and "its own kind" in f for f in L.check(same, ROWS, KINDS)))


class BuildTest(unittest.TestCase):
    def test_the_built_list_keeps_the_rule_and_holds_every_listed_level(self):
        levels = L.build(ROWS, KINDS)
        self.assertIsNotNone(levels)
        self.assertEqual(L.check(levels, ROWS, KINDS), [])
        self.assertEqual(sorted(levels), sorted(n for n, r in ROWS.items() if r["listed"]))

    def test_a_row_added_for_a_new_pin_level_goes_onto_the_list(self):
        rows = dict(ROWS, PullThePin_17=row(["pin", "gas"], 4))
        levels = L.build(rows, KINDS)
        self.assertIn("PullThePin_17", levels)
        self.assertEqual(L.check(levels, rows, KINDS), [])

    def test_rows_that_no_order_can_keep_build_nothing(self):
        # two new things in the second pin level: no order mends that
        rows = with_rows(PullThePin__2={"pieces": ["pin", "lava", "fire"]})
        rows = {k: v for k, v in rows.items() if not k.startswith("PullThePin_") or k in
                ("PullThePin_1", "PullThePin_2", "PullThePin_3")}
        self.assertIsNone(L.build(rows, KINDS, node_limit=2000))

    def test_the_game_list_is_built_from_the_rows_and_keeps_the_rule(self):
        kinds, rows = L.load_rows()
        levels = L.build(rows, kinds)
        self.assertIsNotNone(levels)
        self.assertEqual(L.check(levels, rows, kinds), [])
        pins = [n for n in levels if L.kind_of(n) == L.PIN_KIND]
        self.assertEqual(len(pins), sum(1 for n in rows if L.kind_of(n) == L.PIN_KIND))
        for kind in kinds[1:]:
            self.assertEqual(sum(1 for n in levels if L.kind_of(n) == kind), 3, kind)


    def test_the_game_list_still_builds_with_ten_more_pin_levels(self):
        kinds, rows = L.load_rows()
        for n, d in zip(range(1001, 1011), [2, 3, 3, 3, 4, 4, 4, 5, 5, 3]):
            rows["PullThePin_%d" % n] = row(["pin", "floor pin"], d)
        levels = L.build(rows, kinds)
        self.assertIsNotNone(levels)
        self.assertEqual(L.check(levels, rows, kinds), [])


class SolutionLengthTest(unittest.TestCase):
    def test_steps_are_counted_from_the_recorded_solution_in_the_kinds_words(self):
        import tempfile
        with tempfile.TemporaryDirectory() as d:
            def script(name, text):
                with open(os.path.join(d, name + ".solution.replay"), "w") as f:
                    f.write(text)
            script("CutAndPaint_9", "ground\nexpect won\n# a comment @1 tap\n@90 drag 0 0 0 0 535\n"
                                    "@777 swipe -1.4 -2.8 1.4 -2.8 16\n@796 swipe 1.4 -2.4 -1.4 -2.4 16\n")
            script("PullThePin_99", "@30 tapknob Pins/Pin 1\n@60 swipe 0 0 1 1 6\n@90 tapknob Pins/Pin 2\n")
            script("RingBoy_9", "@10 drag Characters/Seeker 0.954 0.298 107\n")
            self.assertEqual(L.solution_steps("CutAndPaint_9", d), "1 cut, 2 spray strokes")
            self.assertEqual(L.solution_steps("PullThePin_99", d), "3 moves")
            self.assertEqual(L.solution_steps("RingBoy_9", d), "1 stroke")
            self.assertIsNone(L.solution_steps("Amaze_9", d))


if __name__ == "__main__":
    unittest.main()
