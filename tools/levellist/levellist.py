#!/usr/bin/env python3
"""Orders the built-in level list, checks it against the rule of the list,
and writes it where the game reads it.

Every level of every kind has a row in levels.json beside this script: what
is new in it, the pieces it is made of (a piece is something the player must
understand: lava and water, a soldier, a roof, a ladybird ...), a difficulty
from 1 to 5, and whether it is on the list. Its solution's length is counted
from its recorded solution (tests/levels/replays/<Level>.solution.replay).

The rule of the list (also in docs/levels.md, "The order of the list"):

  1. Every listed level is on the list once, and nothing else is.
  2. The list starts with START pull-the-pin levels, the first the easiest.
  3. A level brings at most one piece the player has not met before (a new
     kind of level counts as one piece).
  4. After the first level, never more than MAX_NEW_RUN levels in a row bring
     something new: then comes a level that practises what is known.
  5. A new kind comes at least KIND_GAP levels after the one before it, and
     its first level has a difficulty of 2 at most.
  6. Each kind's levels come in rising difficulty (equal is allowed).
  7. Past the start, pull-the-pin levels come between the other kinds' levels:
     never more than MAX_OTHER_RUN other-kind levels in a row, never two of one
     kind in a row; the search spreads the pin levels evenly, so the more pin
     levels there are, the more often one stands between every two others.
  8. A kind's next level comes at least KIND_SPREAD levels after its last
     (pull-the-pin levels aside): a kind comes back, it does not cluster.
  9. The difficulty rises over the list, with rests: the first ten levels are
     of difficulty 2 at most, each block of ten levels is on average no easier
     than the block before it, and never more than two levels of difficulty 4
     or 5 come in a row.

The tool builds the list by a search that follows the rule, refuses to write
a list that breaks it, and writes the list into the built-in configuration
file (resources/Config/data.json), the configuration compiled into the game
(src/app/DefaultGameConfig.cpp) and the table of listed levels in
docs/levels.md (between its markers).

  python3 tools/levellist/levellist.py           build, check and write
  python3 tools/levellist/levellist.py --check   check what is written now

A new level is added by adding its row to levels.json and rerunning.
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import scenegen as sg  # noqa: E402

ROOT = sg.REPO

PIN_KIND = "PullThePin"
START = 3
MAX_NEW_RUN = 3
KIND_GAP = 4
KIND_SPREAD = 6
MAX_OTHER_RUN = 2
FIRST_EASY = 10
BLOCK = 10
HARD = 4
MAX_HARD_RUN = 2

TABLE_BEGIN = "<!-- level table: written by tools/levellist/levellist.py -->"
TABLE_END = "<!-- end of level table -->"

# What a recorded step counts as, by kind; a drag that does not move is a hold.
STEP_WORDS = {
    PIN_KIND: {"tapknob": "move", "dragknob": "move", "drag": "move", "swipe": "move", "tap": "move"},
    "Amaze": {"swipe": "swipe"},
    "SpotTheDifferences": {"tap": "tap"},
    "RingBoy": {"drag": "stroke"},
    "WalkPaint": {"drag": "stroke"},
    "DrawShoe": {"hold": "hold"},
    "Reflection": {"tap": "tap"},
    "CarRamp": {"hold": "hold", "drag": "hold"},
    "Ink": {"tap": "tap", "tapzone": "tap"},
    "CutAndPaint": {"hold": "cut", "swipe": "spray stroke"},
    "CarLift": {"tap": "tap"},
    "DrawIn": {"drag": "hold", "hold": "hold"},
    "ShipRoad": {"drag": "hold", "hold": "hold"},
}


def kind_of(level):
    return level.rsplit("_", 1)[0]


def load_rows(path=os.path.join(HERE, "levels.json")):
    with open(path) as f:
        data = json.load(f)
    return data["kinds"], {row["level"]: row for row in data["levels"]}


def plural(word, n):
    if n == 1:
        return word
    return word[:-1] + "ies" if word.endswith("y") and word[-2] not in "aeiou" else word + "s"


def solution_steps(level, replays=os.path.join(ROOT, "tests", "levels", "replays")):
    """The steps of a level's recorded solution, by the kind's words
    ("2 moves", "1 cut, 30 spray strokes"); None without a solution."""
    path = os.path.join(replays, level + ".solution.replay")
    if not os.path.exists(path):
        return None
    words = STEP_WORDS.get(kind_of(level), {})
    counts = {}
    with open(path) as f:
        for line in f:
            parts = line.split("#", 1)[0].split()
            if not parts or not parts[0].startswith("@") or len(parts) < 2:
                continue
            verb = parts[1]
            if verb == "drag" and len(parts) >= 6 and "drag" not in words:
                # drag TARGET-or-X,Y DX DY FRAMES: no movement is a hold
                try:
                    moved = abs(float(parts[-3])) + abs(float(parts[-2])) > 0
                except ValueError:
                    moved = True
                verb = "drag" if moved else "hold"
            word = words.get(verb, "step")
            counts[word] = counts.get(word, 0) + 1
    if not counts:
        return None
    return ", ".join("%d %s" % (n, plural(w, n)) for w, n in counts.items())


# ---------------------------------------------------------------- the rule

def other_run_limit(levels):
    """How many other-kind levels may stand in a row past the start."""
    return MAX_OTHER_RUN


def check(levels, rows, kinds=None):
    """Every way the list breaks the rule, as lines that name the clause."""
    faults = []
    listed = [name for name, row in rows.items() if row.get("listed")]
    seen = set()
    for name in levels:
        if name in seen:
            faults.append("listed once: %s is on the list twice" % name)
        seen.add(name)
        if name not in rows:
            faults.append("listed once: %s has no row in levels.json" % name)
        elif not rows[name].get("listed"):
            faults.append("listed once: %s is on the list but not marked listed" % name)
    for name in listed:
        if name not in seen:
            faults.append("listed once: %s is marked listed but missing" % name)
    if faults:
        return faults
    diff = [rows[name]["difficulty"] for name in levels]
    kind = [kind_of(name) for name in levels]

    if len(levels) < START or any(k != PIN_KIND for k in kind[:START]):
        faults.append("start: the first %d levels are not all pull-the-pin levels" % START)
    elif diff[0] != min(rows[n]["difficulty"] for n in levels if kind_of(n) == PIN_KIND):
        faults.append("start: the first level %s is not the easiest pin level" % levels[0])

    met = set()
    new_run = 0
    last_new_kind = None
    kinds_met = set()
    for i, name in enumerate(levels):
        pieces = set(rows[name]["pieces"]) | {"the kind " + kind[i]}
        fresh = pieces - met
        new_kind = kind[i] not in kinds_met
        # The kind itself and the kind's own first pieces are one new thing.
        count = len(fresh) - (1 if new_kind else 0)
        if new_kind:
            count = max(1, count)
        if count > 1:
            faults.append("one at a time: %s (place %d) brings %d new things: %s" %
                          (name, i + 1, count, ", ".join(sorted(p for p in fresh if not p.startswith("the kind ")))))
        met |= pieces
        new_run = new_run + 1 if (fresh and i > 0) else 0
        if new_run > MAX_NEW_RUN:
            faults.append("practice: %s (place %d) makes %d levels in a row that bring something new" %
                          (name, i + 1, new_run))
        if new_kind:
            kinds_met.add(kind[i])
            if last_new_kind is not None and i - last_new_kind < KIND_GAP:
                faults.append("new kinds apart: %s (place %d) comes %d levels after the last new kind" %
                              (name, i + 1, i - last_new_kind))
            last_new_kind = i
            if diff[i] > 2:
                faults.append("new kinds apart: %s (place %d) opens its kind at difficulty %d" %
                              (name, i + 1, diff[i]))
    if kinds:
        order = [k for k in kinds if k in kinds_met]
        first = sorted(kinds_met, key=kind.index)
        if first != order:
            faults.append("new kinds apart: the kinds come in the order %s, not %s" % (first, order))

    hardest = {}
    for i, name in enumerate(levels):
        k = kind[i]
        if k in hardest and diff[i] < hardest[k][1]:
            faults.append("rising by kind: %s (place %d, difficulty %d) comes after the harder %s" %
                          (name, i + 1, diff[i], hardest[k][0]))
        if k not in hardest or diff[i] >= hardest[k][1]:
            hardest[k] = (name, diff[i])

    limit = other_run_limit(levels)
    run = 0
    for i in range(START, len(levels)):
        if kind[i] == PIN_KIND:
            run = 0
            continue
        run += 1
        if run > limit:
            faults.append("pins between: %s (place %d) is other-kind level %d in a row (at most %d)" %
                          (levels[i], i + 1, run, limit))
        if i > 0 and kind[i - 1] == kind[i]:
            faults.append("pins between: %s (place %d) follows a level of its own kind" % (levels[i], i + 1))
    last = {}
    for i, name in enumerate(levels):
        if kind[i] != PIN_KIND and kind[i] in last and i - last[kind[i]] < KIND_SPREAD:
            faults.append("spread: %s (place %d) comes %d levels after the last of its kind" %
                          (name, i + 1, i - last[kind[i]]))
        last[kind[i]] = i

    for i in range(min(FIRST_EASY, len(levels))):
        if diff[i] > 2:
            faults.append("rising: %s (place %d) has difficulty %d among the first %d levels" %
                          (levels[i], i + 1, diff[i], FIRST_EASY))
    means = [sum(diff[b:b + BLOCK]) / len(diff[b:b + BLOCK]) for b in range(0, len(diff), BLOCK)]
    for b in range(1, len(means)):
        if means[b] < means[b - 1] - 1e-9:
            faults.append("rising: levels %d to %d are easier on average (%.1f) than the ten before (%.1f)" %
                          (b * BLOCK + 1, min(len(diff), (b + 1) * BLOCK), means[b], means[b - 1]))
    hard = 0
    for i, d in enumerate(diff):
        hard = hard + 1 if d >= HARD else 0
        if hard > MAX_HARD_RUN:
            faults.append("rests: %s (place %d) makes %d hard levels in a row" % (levels[i], i + 1, hard))
    return faults


# ---------------------------------------------------------------- building

def build(rows, kinds, node_limit=20000):
    """A list that follows the rule: a depth-first search, each step trying
    first the level whose place, spread evenly, comes soonest."""
    listed = [name for name, row in rows.items() if row.get("listed")]

    def number(name):
        return int(name.rsplit("_", 1)[1])

    queues = {}
    for name in listed:
        queues.setdefault(kind_of(name), []).append(name)
    for k in queues:
        queues[k].sort(key=lambda n: (rows[n]["difficulty"], number(n)))
    pins = queues.pop(PIN_KIND, [])
    other_kinds = [k for k in kinds if k in queues]
    total = len(listed)

    # Where each level would stand if everything were spread evenly.
    target = {}
    for r, name in enumerate(pins):
        target[name] = START - 1 + (r - START + 1) * (total - START) / max(1, len(pins) - START + 1) if r >= START else r
    first_kind_place = START + 2
    spacing = max(KIND_GAP, (total * 0.75 - first_kind_place) / max(1, len(other_kinds)))
    for k_index, k in enumerate(other_kinds):
        opens = first_kind_place + k_index * spacing
        for j, name in enumerate(queues[k]):
            target[name] = opens + j * (total - opens) / len(queues[k])

    limit = other_run_limit(pins[:START] + pins[START:] + [n for q in queues.values() for n in q])
    out = []
    state = {"nodes": 0}
    pin_left = list(pins)
    taken = {k: 0 for k in other_kinds}

    def candidates():
        c = []
        if pin_left:
            lowest = rows[pin_left[0]]["difficulty"]
            c += [n for n in pin_left if rows[n]["difficulty"] == lowest]
        if len(out) >= START:
            opened = [k for k in other_kinds if taken[k] > 0]
            for k in opened:
                if taken[k] < len(queues[k]):
                    c.append(queues[k][taken[k]])
            following = [k for k in other_kinds if taken[k] == 0]
            if following:
                c.append(queues[following[0]][0])
        # After a hard level, an easier one first: keep rests for the end too.
        after_hard = bool(out) and rows[out[-1]]["difficulty"] >= HARD
        return sorted(c, key=lambda n: (target[n] + (4 if after_hard and rows[n]["difficulty"] >= HARD else 0),
                                        number(n)))

    def fits():
        # Only the clauses that a prefix can already break.
        prefix = out
        faults = [f for f in check_prefix(prefix, rows, limit)]
        return not faults

    def search():
        state["nodes"] += 1
        if state["nodes"] > node_limit:
            return False
        if len(out) == total:
            return not check(out, rows, kinds)
        others_left = sum(len(queues[k]) - taken[k] for k in other_kinds)
        if others_left > (len(pin_left) + 1) * limit:
            return False
        left = pin_left + [n for k in other_kinds for n in queues[k][taken[k]:]]
        hard_left = sum(1 for n in left if rows[n]["difficulty"] >= HARD)
        if hard_left > (len(left) - hard_left + 1) * MAX_HARD_RUN:
            return False
        for name in candidates():
            k = kind_of(name)
            out.append(name)
            if k == PIN_KIND:
                pin_left.remove(name)
            else:
                taken[k] += 1
            if fits() and search():
                return True
            out.pop()
            if k == PIN_KIND:
                pin_left.append(name)
                pin_left.sort(key=lambda n: (rows[n]["difficulty"], number(n)))
            else:
                taken[k] -= 1
        return False

    if not search():
        return None
    return out


def check_prefix(prefix, rows, limit):
    """The rule's clauses that a list's beginning already breaks."""
    faults = []
    n = len(prefix)
    faults_all = check(prefix, {k: dict(v, listed=(k in prefix)) for k, v in rows.items()})
    for fault in faults_all:
        clause = fault.split(":", 1)[0]
        if clause in ("listed once", "start") and n < START:
            continue
        if clause == "pins between" and "in a row (at most" in fault:
            # judged against the whole list's limit, not the prefix's
            continue
        if clause == "rising" and "easier on average" in fault:
            # only a finished block of ten counts
            m = re.search(r"levels (\d+) to (\d+)", fault)
            if int(m.group(2)) - int(m.group(1)) + 1 < BLOCK:
                continue
        faults.append(fault)
    run = 0
    for i in range(START, n):
        run = 0 if kind_of(prefix[i]) == PIN_KIND else run + 1
        if run > limit:
            faults.append("pins between")
    return faults


# ---------------------------------------------------------------- writing

def written_lists():
    with open(os.path.join(ROOT, "resources/Config/data.json")) as f:
        data_list = json.load(f)["levelsData"]
    with open(os.path.join(ROOT, "src/app/DefaultGameConfig.cpp")) as f:
        cpp = f.read()
    m = re.search(r"config\.levelsData = \{\n(.*?)  \};", cpp, flags=re.S)
    cpp_list = re.findall(r'"([^"]+)"', m.group(1)) if m else []
    return data_list, cpp_list


def table(levels, rows):
    lines = [TABLE_BEGIN, "",
             "| place | level | kind | what is new | solution | difficulty |",
             "|---|---|---|---|---|---|"]
    for i, name in enumerate(levels):
        steps = solution_steps(name) or rows[name].get("solution", "none recorded")
        lines.append("| %d | %s | %s | %s | %s | %d |" %
                     (i + 1, name, kind_of(name), rows[name]["new"], steps, rows[name]["difficulty"]))
    left = sorted((n for n, r in rows.items() if not r.get("listed")), key=lambda n: (kind_of(n), int(n.rsplit("_", 1)[1])))
    lines += ["", "Left off the list (playable with `--level`): " + ", ".join(left) + ".", "", TABLE_END]
    return "\n".join(lines)


def write(levels, rows):
    data_path = os.path.join(ROOT, "resources/Config/data.json")
    with open(data_path) as f:
        data = json.load(f)
    data["levelsData"] = levels
    sg.write(data_path, data, ascii=False, indent=2)
    cpp_path = os.path.join(ROOT, "src/app/DefaultGameConfig.cpp")
    with open(cpp_path) as f:
        cpp = f.read()
    body = "".join('      "%s",\n' % name for name in levels)
    cpp, n = re.subn(r"(config\.levelsData = \{\n)(.*?)(  \};)", lambda m: m.group(1) + body + m.group(3), cpp,
                     flags=re.S)
    if n != 1:
        raise SystemExit("no level list in " + cpp_path)
    sg.write(cpp_path, cpp)
    doc_path = os.path.join(ROOT, "docs/levels.md")
    with open(doc_path) as f:
        doc = f.read()
    if TABLE_BEGIN not in doc or TABLE_END not in doc:
        raise SystemExit("docs/levels.md has no level table markers")
    start, end = doc.index(TABLE_BEGIN), doc.index(TABLE_END) + len(TABLE_END)
    doc = doc[:start] + table(levels, rows) + doc[end:]
    sg.write(doc_path, doc)


def main(argv):
    kinds, rows = load_rows()
    if "--check" in argv:
        data_list, cpp_list = written_lists()
        faults = check(data_list, rows, kinds)
        if cpp_list != data_list:
            faults.append("the compiled list differs from resources/Config/data.json")
        for fault in faults:
            print("level list: " + fault)
        if not faults:
            print("level list: %d levels follow the rule" % len(data_list))
        return 1 if faults else 0
    levels = build(rows, kinds)
    if levels is None:
        print("level list: no order of the listed levels follows the rule; change the rows or the rule")
        return 1
    faults = check(levels, rows, kinds)
    if faults:
        for fault in faults:
            print("level list: " + fault)
        return 1
    write(levels, rows)
    print("%d levels" % len(levels))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
