"""More pull-the-pin levels, each on a layout of its own. Imported by
pin_levels.py, which writes them with the rest:

    python3 tools/pinlevels/pin_levels.py . PullThePin_31

Every level here is an order puzzle: the right order wins at any pace, and the
wrong first move ends in a loss that no quick second tap can undo (either it
ends the level at once, or the pin pulled too soon lies across the way of the
pin that had to come first, or the right first pin slides out so slowly that
its work is done before it arrives and a quick second tap, which waits for
that arrival, can act).
"""
import sys

# pin_levels.py imports this module while it runs as the script, so its helpers
# (and the table the levels are registered in) are those of "__main__" then.
pl = sys.modules.get("pin_levels") or sys.modules["__main__"]
level, obj, pin, fields, block = pl.level, pl.obj, pl.pin, pl.fields, pl.block
guy, girl, soldier = pl.guy, pl.girl, pl.soldier
scene, orders, replay = pl.scene, pl.orders, pl.replay
outer_walls, floor_span, wall_span = pl.outer_walls, pl.floor_span, pl.wall_span
crate, barrel, prop, hall_dressing = pl.crate, pl.barrel, pl.prop, pl.hall_dressing
spawner = pl.spawner


def toilet(name, pos):
    return obj("Pieces/Toilet", name, pos)


@level("PullThePin_31")
def toilet_for_the_soldier():
    # The soldier stands on his floor pin over the toilet; the girl waits behind
    # her gate on the far side of it. The soldier's floor, pulled, sweeps right
    # across the gate's line; the gate, raised, stands across that line. The
    # gate rises slowly, so the girl looks round only when the toilet has
    # flushed the soldier (seeing him in it, she would not run at all).
    floor = -1.5
    walls = outer_walls() + [floor_span("Hall floor", -4.15, 4.15, floor)]
    chars = [guy((-3.6, floor, 0)), girl((3.1, floor, 0)), soldier("Soldier", (-2.2, 1.5, 0))]
    pins = [pin("Soldier's floor", (-1.4, 1.5, 0), -90, 1.6, 5.1, move_timer=0.3),
            pin("Gate", (1.8, 0.0, 0), 0, 1.5, 2.2, move_timer=1.2)]
    items = [toilet("Toilet", (-2.2, floor, 0))]
    props = crate("Crate", 3.8, floor) + barrel("Barrel", -3.9, floor)
    props += [prop("Earth", (0, -3.45, 1.0), (8.3, 3.9, 0.4), "RockDark", layer="Background")]
    moves = [("soldier", "Soldier's floor"), ("gate", "Gate")]
    return {
        "scene": scene(walls + hall_dressing(floor, props), chars, pins, items),
        "orders": orders(moves, [["soldier", "gate"]]),
        "replays": {
            "solution": replay("The soldier's floor first: he drops onto the toilet and is flushed away.\n"
                               "Then the gate: the girl runs past the used toilet to the hero.",
                               "won", [(30, "Soldier's floor"), (90, "Gate")]),
            "wrong": replay("The gate first: the girl runs to the hero and is flushed down the\n"
                            "toilet on her way. The raised gate lies across the soldier's floor.",
                            "lost", [(30, "Gate"), (90, "Soldier's floor")]),
        }}



@level("PullThePin_32")
def shut_the_door():
    # A pin that shuts a door instead of opening one: the door hangs high over
    # the gap between the girl and the soldier and is pulled down into it. The
    # hero's floor, pulled, ends across the door's way.
    floor = -3.0
    walls = outer_walls() + [floor_span("Hall floor", -4.15, 4.15, floor),
                             block("Floor_2", "Hero ledge", (-3.9, -0.8, 0), scale=(0.25, 1, 1)),
                             wall_span("Lintel", 0.6, 3.1, 4.95)]
    chars = [guy((-3.0, -0.6, 0)), girl((-0.2, floor, 0), direction=(1, 0)), soldier("Soldier", (1.6, floor, 0))]
    pins = [pin("Door", (0.6, 1.1, 0), 180, 1.8, 4.2),
            pin("Floor", (-2.0, -0.6, 0), -90, 1.6, 3.5)]
    props = crate("Crate", 3.8, floor) + crate("Crate", 3.75, floor + 0.7, size=0.55) + barrel("Barrel", 2.7, floor)
    props += [prop("Earth", (0, -4.2, 1.0), (8.3, 2.4, 0.4), "RockDark", layer="Background")]
    moves = [("door", "Door"), ("floor", "Floor")]
    return {
        "scene": scene(walls + hall_dressing(floor, props), chars, pins, []),
        "orders": orders(moves, [["door", "floor"]]),
        "replays": {
            "solution": replay("The door first: it slides down between the girl and the soldier. Then the\n"
                               "hero's floor: he drops beside the girl, who runs to him; the soldier stays\n"
                               "behind the shut door.",
                               "won", [(30, "Door"), (90, "Floor")]),
            "wrong": replay("The floor first: the hero drops, the girl runs to him and the soldier, who\n"
                            "sees her through the open doorway, catches her. The floor now lies across\n"
                            "the door's way.",
                            "lost", [(30, "Floor"), (90, "Door")]),
        }}


@level("PullThePin_33")
def laser_shield_out_and_back():
    # A laser duck under the roof looks straight down at the soldier; the shield
    # under it is an elevator pin: pulled, it lets the beam through, pulled
    # again, it comes back. The girl's gate, raised, stands across the shield's
    # way, so raised while the shield is out it keeps the beam on for good.
    floor = -2.0
    walls = outer_walls() + [floor_span("Hall floor", -4.15, 4.15, floor),
                             block("Floor_1", "Duck bracket", (0.12, 2.75, 0))]
    chars = [guy((3.2, floor, 0), direction=(-1, 0)), girl((-2.7, floor, 0), direction=(1, 0)),
             soldier("Soldier", (0.5, floor, 0))]
    pins = [pin("Shield", (0.0, 1.3, 0), 90, 1.6, 3.7, template="Core/ElevatorPin"),
            pin("Gate", (-1.7, -0.5, 0), 0, 1.5, 2.1)]
    items = [obj("Traps/LaserDuck", "Laser duck", (-0.28, 2.2, 0), rot=[0, 0, -90])]
    props = crate("Crate", 3.85, floor) + barrel("Barrel", -3.9, floor)
    props += [prop("Earth", (0, -3.7, 1.0), (8.3, 3.4, 0.4), "RockDark", layer="Background")]
    moves = [("out", "Shield"), ("back", "Shield"), ("gate", "Gate")]
    return {
        "scene": scene(walls + hall_dressing(floor, props), chars, pins, items),
        "orders": orders(moves, [["out", "back", "gate"], ["back", "out", "gate"]], limit=16),
        "replays": {
            "solution": replay("The shield out: the laser duck's beam comes down on the soldier. The\n"
                               "shield again: it slides back under the duck. Then the girl's gate: she\n"
                               "runs under the shield to the hero.",
                               "won", [(30, "Shield"), (90, "Shield"), (150, "Gate")], limit=16),
            "wrong": replay("The shield out, then the gate: the raised gate stands across the\n"
                            "shield's way, so it cannot come back, and the girl runs into the beam.",
                            "lost", [(30, "Shield"), (90, "Gate"), (150, "Shield")], limit=16),
        }}


@level("PullThePin_34")
def shield_under_the_rope():
    # The girl hangs on a rope just above a laser duck's beam. A shield pin hangs
    # over the beam between the duck and her; pulled down, it stops the beam.
    # Cut down first, she drops through the beam before any shield can come.
    floor = -3.0
    beam = -1.0
    lift = 0.05  # the girl's feet over the beam
    head = -0.3  # the shield's knob, its circle clear of the beam
    walls = outer_walls() + [floor_span("Hall floor", -4.15, 4.15, floor),
                             block("Floor_1", "Duck shelf", (-3.75, beam - 0.98, 0), scale=(0.8, 1, 1))]
    cut = (-1.3, 1.2, 0.0, 1.2)
    chars = [guy((2.6, floor, 0), direction=(-1, 0)),
             obj("Pieces/RopeCharacter", "Rope girl", (-1.0, beam + lift + 2.65, 0),
                 overrides=[fields("Transform", "Item", position=[0, -1.2, 0])])]
    pins = [pin("Shield", (-2.6, head, 0), 180, 1.4, head + 1.5)]
    items = [obj("Traps/LaserDuck", "Laser duck", (-3.9, beam - 0.78, 0))]
    props = crate("Crate", 3.85, floor) + barrel("Barrel", -3.9, floor)
    props += [prop("Earth", (0, -4.2, 1.0), (8.3, 2.4, 0.4), "RockDark", layer="Background")]
    return {
        "scene": scene(walls + hall_dressing(floor, props), chars, pins, items, ropes=True),
        "orders": orders([("shield", "Shield"), ("cut", cut)], [["shield", "cut"]]),
        "replays": {
            "solution": replay("The shield first: it slides down into the laser duck's beam. Then cut the\n"
                               "girl's rope: she drops past the stopped beam and runs to the hero.",
                               "won", [(30, "Shield"), (90, cut)]),
            "wrong": replay("The rope first: the girl drops through the beam, which runs just below\n"
                            "her feet.",
                            "lost", [(30, cut), (90, "Shield")]),
        }}



@level("PullThePin_35")
def freeze_gun_for_the_soldier():
    # The freeze gun on the left wall looks along the floor through the gate at
    # the soldier: raised, the gate shows him to the gun, which freezes him
    # before he can look round. The hero's floor, pulled, ends across the gate's
    # way, so once the hero is down the gun stays behind the gate.
    floor = -3.0
    walls = outer_walls() + [floor_span("Hall floor", -4.15, 4.15, floor),
                             block("Floor_1", "Hero ledge", (3.9, -0.2, 0), scale=(0.5, 1, 1))]
    chars = [guy((2.8, 0.0, 0), direction=(-1, 0)), girl((-0.3, floor, 0), direction=(1, 0)),
             soldier("Soldier", (-1.6, floor, 0))]
    pins = [pin("Gate", (-2.8, floor + 1.4, 0), 0, 1.4, 4.0),
            pin("Floor", (2.0, 0.0, 0), 90, 1.6, 5.2)]
    items = [obj("Traps/FreezeGun", "Freeze gun", (-3.85, floor + 0.62, 0), scale=(1.2, 1.2, 1.2))]
    props = crate("Crate", 3.8, floor) + barrel("Barrel", 1.4, floor)
    props += [prop("Earth", (0, -4.2, 1.0), (8.3, 2.4, 0.4), "RockDark", layer="Background")]
    return {
        "scene": scene(walls + hall_dressing(floor, props), chars, pins, items),
        "orders": orders([("gate", "Gate"), ("floor", "Floor")], [["gate", "floor"]]),
        "replays": {
            "solution": replay("The gate first: the freeze gun sees the soldier along the floor and\n"
                               "freezes him. Then the hero's floor: he drops beside the girl, who runs\n"
                               "to him.",
                               "won", [(30, "Gate"), (90, "Floor")]),
            "wrong": replay("The floor first: the hero drops, and the soldier sees the girl and\n"
                            "catches her. The floor now lies across the gate's way.",
                            "lost", [(30, "Floor"), (90, "Gate")]),
        }}


@level("PullThePin_36")
def door_toilet_hero():
    # The hero stands over the soldier, who stands over the toilet. The door
    # hangs high at x = 0.2 and slides down between the girl and the guard; the
    # soldier's floor and the hero's floor, once pulled, each end across the
    # door's way, so the door must come first. The hero then drops onto the
    # toilet, which must have flushed the soldier already.
    floor = -4.0
    walls = outer_walls() + [floor_span("Hall floor", -4.15, 4.15, floor),
                             block("Floor_1", "Soldier ledge", (-3.9, -1.2, 0), scale=(0.5, 1, 1)),
                             block("Floor_1", "Hero ledge", (-3.9, 0.8, 0), scale=(0.5, 1, 1))]
    chars = [guy((-2.6, 1.0, 0)), girl((-0.5, floor, 0), direction=(1, 0)),
             soldier("Soldier", (-2.6, -1.0, 0)), soldier("Guard", (0.9, floor, 0))]
    pins = [pin("Door", (0.2, 2.7, 0), 180, 1.6, 6.8),
            pin("Soldier's floor", (-1.8, -1.0, 0), -90, 1.6, 3.0),
            pin("Hero's floor", (-1.8, 1.0, 0), -90, 1.6, 3.0)]
    items = [toilet("Toilet", (-2.6, floor, 0))]
    props = crate("Crate", 3.8, floor) + crate("Crate", 3.75, floor + 0.7, size=0.55) + barrel("Barrel", 2.4, floor)
    props += [prop("Earth", (0, -4.7, 1.0), (8.3, 1.4, 0.4), "RockDark", layer="Background")]
    moves = [("door", "Door"), ("soldier", "Soldier's floor"), ("hero", "Hero's floor")]
    return {
        "scene": scene(walls + hall_dressing(floor, props), chars, pins, items),
        "orders": orders(moves, [["door", "soldier", "hero"]], limit=16),
        "replays": {
            "solution": replay("The door first: it slides down between the girl and the guard. Then the\n"
                               "soldier's floor: he drops onto the toilet and is flushed away. Then the\n"
                               "hero's floor: he drops onto the used toilet and the girl runs to him.",
                               "won", [(30, "Door"), (90, "Soldier's floor"), (150, "Hero's floor")], limit=16),
            "wrong": replay("The soldier's floor first: it now lies across the door's way, and the\n"
                            "guard sees the girl through the open doorway and catches her.",
                            "lost", [(30, "Soldier's floor"), (90, "Door"), (150, "Hero's floor")], limit=16),
        }}



@level("PullThePin_37")
def anvil_on_the_slow_pin():
    # The anvil stands over the soldier on a pin that slides out slowly: it
    # drops on him while the pin is still on its way, so when the pin arrives
    # and everyone looks round he is gone. The hero's floor, pulled first,
    # arrives at once: the soldier looks round, sees the girl beside him and
    # runs off from under the anvil to catch her.
    floor = -3.0
    walls = outer_walls() + [floor_span("Hall floor", -4.15, 4.15, floor),
                             block("Floor_1", "Hero ledge", (3.9, 1.3, 0), scale=(0.5, 1, 1))]
    chars = [guy((2.8, 1.5, 0), direction=(-1, 0)), girl((-0.3, floor, 0), direction=(1, 0)),
             soldier("Soldier", (-1.8, floor, 0))]
    pins = [pin("Anvil's floor", (-1.0, -0.4, 0), -90, 1.6, 2.4, move_timer=1.4),
            pin("Floor", (2.0, 1.5, 0), 90, 1.6, 5.2)]
    # A slick anvil: the slow pin slides out from under it instead of taking it along.
    items = [obj("Pieces/Anvil", "Anvil", (-1.8, 0.14, 0), overrides=[
        fields("BoxCollider2D", sharedMaterial={"$asset": "Prefabs/PullThePin/Levels/B/Slick"})])]
    props = crate("Crate", 3.8, floor) + barrel("Barrel", -3.85, floor)
    props += [prop("Earth", (0, -4.2, 1.0), (8.3, 2.4, 0.4), "RockDark", layer="Background")]
    moves = [("anvil", "Anvil's floor"), ("floor", "Floor")]
    return {
        "scene": scene(walls + hall_dressing(floor, props), chars, pins, items),
        "orders": orders(moves, [["anvil", "floor"]]),
        "replays": {
            "solution": replay("The anvil's floor first: it slides out slowly and the anvil drops on the\n"
                               "soldier before anyone looks round. Then the hero's floor: he drops beside\n"
                               "the girl, who runs to him.",
                               "won", [(30, "Anvil's floor"), (120, "Floor")]),
            "wrong": replay("The hero's floor first: the soldier looks round, sees the girl and runs\n"
                            "from under the anvil to catch her.",
                            "lost", [(30, "Floor"), (90, "Anvil's floor")]),
        }}


@level("PullThePin_38")
def water_tank_over_the_lava_pit():
    # The hero stands over a lava pit with the treasure chest at its bottom; a
    # water tank hangs high beside him over the pit. The tank's floor slides
    # out slowly, so a quick tap on the hero's floor waits until the water has
    # long put the lava out. Pulled first, the hero's floor goes at once and he
    # is in the lava before any water let go after it can come down.
    pit = -3.0
    walls = outer_walls() + [wall_span("Pit wall", 0.0, -4.95, pit),
                             floor_span("Right floor", 0.2, 4.15, pit),
                             block("Floor_1", "Hero ledge", (-3.9, -1.2, 0), scale=(0.5, 1, 1)),
                             wall_span("Tank left", -1.7, 1.64, 3.0),
                             wall_span("Tank right", -0.3, 1.64, 3.0)]
    chars = [guy((-2.9, -1.0, 0))]
    pins = [pin("Tank", (0.0, 1.5, 0), -90, 1.8, 2.4, move_timer=1.5),
            pin("Floor", (-2.05, -1.0, 0), -90, 1.5, 2.4)]
    items = [spawner("Water", "Water", (-1.0, 2.2, 0), 16),
             spawner("Lava", "Lava", (-2.0, -4.5, 0), 4),
             obj("Pieces/Blocks/EndPoint", "Chest", (-2.9, -4.9, 0))]
    props = crate("Crate", 3.8, pit) + barrel("Barrel", 2.6, pit)
    props += [prop("Earth", (2.2, -4.0, 1.0), (4.0, 2.0, 0.4), "RockDark", layer="Background"),
              prop("Pit back", (-2.1, -3.95, 1.2), (4.1, 1.9, 0.4), "IronDark", layer="Background")]
    moves = [("tank", "Tank"), ("floor", "Floor")]
    return {
        "scene": scene(walls + hall_dressing(pit, props), chars, pins, items),
        "orders": orders(moves, [["tank", "floor"]]),
        "replays": {
            "solution": replay("The tank first: its floor slides out slowly and the water pours into the\n"
                               "pit and puts the lava out. Then the hero's floor: he drops into the empty\n"
                               "pit onto the treasure chest.",
                               "won", [(30, "Tank"), (40, "Floor")]),
            "wrong": replay("The hero's floor first: he drops into the lava before the water let go\n"
                            "after him can come down.",
                            "lost", [(30, "Floor"), (40, "Tank")]),
        }}
