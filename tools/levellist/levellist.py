#!/usr/bin/env python3
"""Writes the built-in level list: every level of every kind, pull-the-pin
levels spread evenly through it after the first three, the other kinds taken
in turn, each kind's levels in their order (easy to hard).

The list goes into both places the game reads it from: the built-in
configuration file (resources/Config/data.json) and the configuration compiled
into the game (src/app/DefaultGameConfig.cpp). Run from anywhere; rerun after
adding levels to KINDS:  python3 tools/levellist/levellist.py
"""
import json
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

PULL_THE_PIN = 30
# The other kinds in the order a new player meets them, with their level counts.
KINDS = [("Amaze", 5), ("SpotTheDifferences", 5), ("RingBoy", 5), ("WalkPaint", 5), ("DrawShoe", 5), ("Reflection", 5),
         ("CarRamp", 5), ("Ink", 6), ("CutAndPaint", 5), ("CarLift", 5), ("DrawIn", 5), ("ShipRoad", 5)]
TUTORIAL_PINS = 3


def level_list():
    pins = ["PullThePin_%d" % i for i in range(1, PULL_THE_PIN + 1)]
    queues = [["%s_%d" % (kind, i) for i in range(1, count + 1)] for kind, count in KINDS]
    others = []
    while any(queues):
        for q in queues:
            if q:
                others.append(q.pop(0))
    out = pins[:TUTORIAL_PINS]
    rest = pins[TUTORIAL_PINS:]
    # One pin level after every `step` other levels, so they spread to the end.
    total = len(others) + len(rest)
    placed = 0
    for i, other in enumerate(others):
        out.append(other)
        while placed < len(rest) and (placed + 1) * len(others) <= (i + 1) * len(rest) + len(rest) // 2:
            out.append(rest[placed])
            placed += 1
    out.extend(rest[placed:])
    assert len(out) == total + TUTORIAL_PINS and len(set(out)) == len(out)
    return out


def main():
    levels = level_list()
    data_path = os.path.join(ROOT, "resources/Config/data.json")
    with open(data_path) as f:
        data = json.load(f)
    data["levelsData"] = levels
    with open(data_path, "w") as f:
        json.dump(data, f, indent=2, ensure_ascii=False)
        f.write("\n")
    cpp_path = os.path.join(ROOT, "src/app/DefaultGameConfig.cpp")
    with open(cpp_path) as f:
        cpp = f.read()
    body = "".join('      "%s",\n' % name for name in levels)
    cpp, n = re.subn(r"(config\.levelsData = \{\n)(.*?)(  \};)", lambda m: m.group(1) + body + m.group(3), cpp,
                     flags=re.S)
    assert n == 1, "no level list in " + cpp_path
    with open(cpp_path, "w") as f:
        f.write(cpp)
    print("%d levels" % len(levels))


if __name__ == "__main__":
    main()
