#!/usr/bin/env python3
"""Plans a clean run of a road-drawing level: when to hold and when to let go
so that the ship passes every obstacle in a gap, and writes it as the level's
recorded solution. It simulates the ship as the game drives it (per-frame
speed steps, the ship's rise before it moves, the glide between roads) and the
obstacles as their clips move them; the level replayer then proves the run.

usage: plan.py REPO_DIR [LEVEL ...]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import roadgen as rg  # noqa: E402  (puts tools/common on the path)
import scenegen as sg  # noqa: E402

FPS = 60
DT = 1.0 / FPS
VEL_STEP, FRICTION_STEP = 0.035, 0.075
DRAW_SPEED, MOVE_SPEED, ENDING_SPEED, FINISH = 2.6, 3.0, 1.6, 1.0
UP_MAX, UP_SPEED, DOWN_SPEED = 0.12, 1.2, 1.2
SHIP_R = 0.28
# The obstacles' clips start when the level begins; the run is kept clean for
# clip times a frame or two either side of the script's frame.
CLIP_LAGS = (-1, 0, 1, 2)
MARGIN = 0.22     # extra room kept from every obstacle


def sample(keys, t):
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            f = (t - a["time"]) / max(b["time"] - a["time"], 1e-6)
            return a["value"] + (b["value"] - a["value"]) * f
    return keys[-1]["value"]


class Obstacle:
    def __init__(self, road, s, kind, period, phase, cross):
        (px, pz), f = rg.at_distance(road, s)
        side = (f[1], -f[0])
        if kind == "gate":
            px, pz = px - side[0] * 0.95, pz - side[1] * 0.95
        self.kind, self.period = kind, period
        self.origin, self.f, self.side = (px, pz), f, side
        self.clip = rg.obstacle_clip(kind, period, phase, cross)

    def local(self, lx, lz):
        # local x runs along `side` (the root's yaw is the road's), local z along `f`
        return (self.origin[0] + self.side[0] * lx + self.f[0] * lz, self.origin[1] + self.side[1] * lx + self.f[1] * lz)

    def hits(self, p, frame):
        return any(self.hits_at(p, ((frame + lag) * DT) % self.period) for lag in CLIP_LAGS)

    def hits_at(self, p, t):
        if self.kind == "rock":
            x = sample(self.clip["tracks"][0]["keys"], t)
            c = self.local(x, 0)
            return math.dist(c, p) < SHIP_R + 0.36 + MARGIN
        ang = math.radians(sample(self.clip["tracks"][0]["keys"], t))
        # the arm: from the post along the pivot's +x, turned by `ang` about y
        ax, az = math.cos(ang), -math.sin(ang)
        a, b = self.local(ax * 0.1, az * 0.1), self.local(ax * 1.8, az * 1.8)
        vx, vz = b[0] - a[0], b[1] - a[1]
        w = ((p[0] - a[0]) * vx + (p[1] - a[1]) * vz) / (vx * vx + vz * vz)
        w = max(0.0, min(1.0, w))
        q = (a[0] + vx * w, a[1] + vz * w)
        return math.dist(q, p) < SHIP_R + 0.1 + MARGIN


class Ship:
    """The game's driving rules, frame by frame."""

    def __init__(self, roads):
        self.roads, self.road, self.d = roads, 0, 0.0
        self.v, self.h, self.pstate = 0.0, UP_MAX, "UP"
        self.state = "UP"
        self.glide = None

    def copy(self):
        c = Ship.__new__(Ship)
        c.__dict__.update(self.__dict__)
        return c

    def point(self):
        if self.glide:
            (a, b, t, T) = self.glide
            f = min(t / T, 1.0) if T > 0 else 1.0
            return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f)
        return rg.at_distance(self.roads[self.road], self.d)[0]

    def pencil(self):
        if self.pstate == "MOVE_DOWN":
            self.h = min(self.h + UP_SPEED * DT, UP_MAX)
            if self.h >= UP_MAX:
                self.pstate = "DOWN"
        elif self.pstate == "MOVE_UP":
            self.h = max(self.h - DOWN_SPEED * DT, 0)
            if self.h <= 0:
                self.pstate = "UP"

    def step(self, pressing):
        self.pencil()
        if self.state == "UP":
            if pressing:
                self.state = "DOWN"
                if self.pstate in ("UP", "MOVE_UP"):
                    self.pstate = "MOVE_DOWN"
            return
        if self.state == "MOVE":
            if self.pstate != "UP":
                if self.pstate in ("DOWN", "MOVE_DOWN"):
                    self.pstate = "MOVE_UP"
                return
            a, b, t, T = self.glide
            t += DT
            if T <= t:
                self.glide = None
                self.state = "UP"
            else:
                self.glide = (a, b, t, T)
            return
        if self.state == "OUTRO":
            self.d += ENDING_SPEED * DT
            if self.d >= self.roads[self.road]["total"]:
                self.state = "END"
            return
        if self.state == "END":
            return
        # DOWN
        if pressing:
            if self.pstate != "DOWN":
                return
            self.v = min(self.v + VEL_STEP, DRAW_SPEED)
        else:
            if self.v <= 0:
                self.state = "UP"
                if self.pstate in ("DOWN", "MOVE_DOWN"):
                    self.pstate = "MOVE_UP"
                return
            self.v -= FRICTION_STEP
            if self.v < 0:
                self.v = 0
                return
        self.d += self.v * DT
        r = self.roads[self.road]
        if r["total"] - self.d < FINISH:
            if self.road + 1 == len(self.roads):
                self.state = "OUTRO"
            else:
                a = self.point()
                self.road += 1
                self.d = 0.0
                b = self.roads[self.road]["points"][0]
                self.state = "MOVE"
                self.glide = (a, b, 0.0, math.dist(a, b) / MOVE_SPEED)
                self.pstate = "MOVE_UP"


def clean(ship, obstacles, frame, pressing_from, frames):
    """Runs `frames` frames holding from `pressing_from` on; the first hit's frame or None."""
    s = ship.copy()
    for k in range(frames):
        f = frame + k
        s.step(f >= pressing_from)
        p = s.point()
        for o in obstacles:
            if o.hits(p, f):
                return f, s
        if s.state in ("OUTRO", "END"):
            return None, s
    return None, s


def plan(spec):
    roads = [rg.road(g) for g in spec["roads"]]
    obstacles = [Obstacle(roads[ri], s, *rest) for (ri, s, *rest) in spec["obstacles"]]
    ship = Ship(roads)
    holds = []  # (press frame, release frame)
    frame, pressing, press_at = 20, False, None
    # frames 0..19 the level settles
    for f in range(20):
        ship.step(False)
    while frame < 60 * 38:
        if not pressing:
            # the earliest press from which holding is clean for the next 1.6 s,
            # or, failing that, clean until the ship could still brake
            hit, _ = clean(ship, obstacles, frame, frame, 96)
            if hit is None:
                pressing, press_at = True, frame
            else:
                ship.step(False)
                frame += 1
                continue
        # holding: let go when holding on would hit within the braking distance
        hit, _ = clean(ship, obstacles, frame, frame, 60)
        if hit is not None:
            holds.append((press_at, frame))
            pressing = False
            ship.step(False)
            frame += 1
            continue
        ship.step(True)
        frame += 1
        if ship.state in ("OUTRO", "END"):
            holds.append((press_at, frame + 5))
            return holds, frame
    return holds, frame


def blind(spec):
    """The frame at which holding from the start, never letting go, first hits; None when it never does."""
    roads = [rg.road(g) for g in spec["roads"]]
    obstacles = [Obstacle(roads[ri], s, *rest) for (ri, s, *rest) in spec["obstacles"]]
    ship = Ship(roads)
    for f in range(20):
        ship.step(False)
    hit, _ = clean(ship, obstacles, 20, 20, 60 * 30)
    return hit


def main():
    repo = sg.repo_arg(sys.argv)
    levels = [int(a) for a in sys.argv[2:]] or list(rg.LEVELS)
    for n in levels:
        holds, end = plan(rg.LEVELS[n])
        print(f"ShipRoad_{n}: finish at frame {end} ({end / FPS:.1f} s), holds {holds}; "
              f"holding blindly first hits at {blind(rg.LEVELS[n])}")
        lines = [f"# ShipRoad_{n}: hold to drive, let go before an obstacle crosses the road and hold",
                 "# again once it has passed (written by tools/roadgen/plan.py)", "ground", "expect won",
                 f"limit {math.ceil(end / FPS) + 8}"]
        for press, release in holds:
            # a hold of more than 600 frames is two holds a frame apart
            while release - press - 1 > 600:
                lines.append(f"@{press} drag Vehicle 0 0 600")
                press += 602
            lines.append(f"@{press} drag Vehicle 0 0 {max(release - press - 1, 1)}")
        sg.write_replay(repo, f"ShipRoad_{n}", "solution", lines)


if __name__ == "__main__":
    main()
