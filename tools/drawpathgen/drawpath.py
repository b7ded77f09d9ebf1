"""Path geometry of the drawing games: authored outlines turned into the
polylines a level carries (control points with up and forward vectors and the
path length up to each point), and the meshes drawn along and inside them.

Points are (x, z) pairs on the board; the board lies in the world's x-z plane
(seen from above) at the height `y`.
"""
import math


def resample(points, step, loop):
    """Evenly spaced points along a polyline, `step` apart by arc length (the
    last stretch shares the rest), keeping its ends."""
    pts = list(points) + ([points[0]] if loop else [])
    lengths = [math.dist(a, b) for a, b in zip(pts, pts[1:])]
    total = sum(lengths)
    n = max(2, int(round(total / step)))
    out, seg, into = [], 0, 0.0
    for k in range(n + 1):
        want = total * k / n
        while seg < len(lengths) - 1 and into + lengths[seg] < want:
            into += lengths[seg]
            seg += 1
        t = (want - into) / lengths[seg] if lengths[seg] > 0 else 0
        t = min(max(t, 0), 1)
        a, b = pts[seg], pts[seg + 1]
        out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    if loop:
        out.pop()  # the closing point is point 0 again
    return out


def smooth_resample(points, step, loop, dense=24):
    """Resamples a coarse outline through a Catmull-Rom curve (a smooth line)."""
    n = len(points)
    fine = []
    last = n if loop else n - 1
    for i in range(last):
        p0 = points[(i - 1) % n] if loop else points[max(i - 1, 0)]
        p1 = points[i % n]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if loop else points[min(i + 2, n - 1)]
        for k in range(dense):
            t = k / dense
            t2, t3 = t * t, t * t * t
            fine.append(tuple(0.5 * ((2 * p1[c]) + (-p0[c] + p2[c]) * t + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * t2 +
                                     (-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * t3) for c in range(2)))
    if not loop:
        fine.append(points[-1])
    return resample(fine, step, loop)


def arc(cx, cz, r, start_deg, end_deg, clockwise=False, step=0.05):
    """Points of a circle arc; angles counter-clockwise from +x as seen from above."""
    sweep = end_deg - start_deg
    if clockwise:
        sweep = -((start_deg - end_deg) % 360 or 360)
    n = max(2, int(abs(math.radians(sweep)) * r / step))
    full = abs(abs(sweep) - 360) < 1e-6
    count = n if full else n + 1
    return [(cx + r * math.cos(math.radians(start_deg + sweep * k / n)),
             cz + r * math.sin(math.radians(start_deg + sweep * k / n))) for k in range(count)]


def sole(length=6.0, toe=1.3, heel=0.95, waist=0.72, cx=0.0, cz=0.0, scale=1.0, count=64):
    """A shoe sole outline, toe toward +z: its half width along its length."""
    half = length / 2

    def width(z):
        u = z / half  # -1 at the heel, 1 at the toe
        w = heel + (toe - heel) * (u + 1) / 2
        w -= (heel - waist + 0.1) * math.exp(-((u + 0.1) / 0.35) ** 2)
        w += 0.12 * math.exp(-((u - 0.45) / 0.3) ** 2)
        return w

    pts = []
    for k in range(count):
        th = 2 * math.pi * k / count
        z = half * math.cos(th)
        x = -width(z) * math.sin(th) * 1.12
        pts.append((cx + x * scale, cz + z * scale))
    return pts


def polyline(points, loop, y):
    """The control points as the game reads them: positions, up and forward
    vectors, the path length up to each point (and back to point 0 on a loop)."""
    n = len(points)
    pos = [[round(p[0], 4), y, round(p[1], 4)] for p in points]
    fwd = []
    for i in range(n):
        a = points[i - 1] if (loop or i > 0) else points[i]
        b = points[(i + 1) % n] if (loop or i < n - 1) else points[i]
        dx, dz = b[0] - a[0], b[1] - a[1]
        m = math.hypot(dx, dz) or 1
        fwd.append([round(dx / m, 4), 0, round(dz / m, 4)])
    acc = [0.0]
    for i in range(1, n):
        acc.append(acc[-1] + math.dist(pos[i - 1][::2], pos[i][::2]))
    if loop:
        acc.append(acc[-1] + math.dist(pos[-1][::2], pos[0][::2]))
    return {"cpPositions": pos, "cpNormals": [[0, 1, 0]] * n, "cpForwards": fwd,
            "accumDistances": [round(a, 5) for a in acc], "totalDistance": round(acc[-1], 5), "isLoop": loop}


def ribbon_mesh(poly, width):
    """The cut line: a flat ribbon along the path, u from 1 at the start to 0
    at the end (what the cut-line shader compares with its cutoff)."""
    pos, fwd, acc = poly["cpPositions"], poly["cpForwards"], poly["accumDistances"]
    total = poly["totalDistance"]
    idx = list(range(len(pos))) + ([0] if poly["isLoop"] else [])
    verts, uv = [], []
    for k, i in enumerate(idx):
        p, f = pos[i], fwd[i]
        side = (f[2], -f[0])  # the right of the way, seen from above
        h = width / 2
        u = round(1 - acc[k] / total, 5)
        verts += [[round(p[0] - side[0] * h, 4), p[1], round(p[2] - side[1] * h, 4)],
                  [round(p[0] + side[0] * h, 4), p[1], round(p[2] + side[1] * h, 4)]]
        uv += [[u, 0], [u, 1]]
    tris = []
    for k in range(len(idx) - 1):
        a, b, c, d = 2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 3
        tris += [a, c, b, b, c, d, a, b, c, b, d, c]  # both faces
    return {"vertices": verts, "uv": uv, "normals": [[0, 1, 0]] * len(verts), "triangles": tris}


def fill_mesh(points, y):
    """A filled outline: a fan from its centre when every point sees the centre,
    else the outline's own triangles (ear clipping)."""
    cx = sum(p[0] for p in points) / len(points)
    cz = sum(p[1] for p in points) / len(points)
    n = len(points)
    signs = {_area2((cx, cz), points[i], points[(i + 1) % n]) > 0 for i in range(n)}
    if len(signs) == 1:
        verts = [[round(cx, 4), y, round(cz, 4)]] + [[round(p[0], 4), y, round(p[1], 4)] for p in points]
        faces = [(0, 1 + i, 1 + (i + 1) % n) for i in range(n)]
    else:
        verts = [[round(p[0], 4), y, round(p[1], 4)] for p in points]
        faces = triangulate(points)
    tris = []
    for a, b, c in faces:
        tris += [a, b, c, a, c, b]  # both faces
    return {"vertices": verts, "uv": [[0.5, 0.5]] * len(verts), "normals": [[0, 1, 0]] * len(verts),
            "triangles": tris}


def outline(points, cx=0.0, cz=0.0, scale=1.0, mirror=False):
    """A coarse outline placed on the board: scaled about its origin, moved to
    (cx, cz), mirrored left to right when asked."""
    return [(cx + (-x if mirror else x) * scale, cz + z * scale) for x, z in points]


# Coarse outlines (x, z), the toe to the right for the side views; a smooth
# line through them (smooth_resample) makes the path.
RAIN_BOOT = [(-0.55, 3.0), (-1.35, 3.0), (-1.4, 1.0), (-1.45, -1.6), (-1.5, -2.8), (-0.4, -2.95), (0.8, -2.95),
             (1.55, -2.8), (1.6, -2.1), (1.1, -1.55), (0.35, -1.1), (0.3, 0.6), (0.4, 3.0)]
HIGH_TOP = [(-1.55, 1.45), (-1.65, 0.2), (-1.7, -1.3), (-1.6, -1.95), (0.0, -2.0), (1.6, -1.95), (1.8, -1.5),
            (1.55, -0.95), (0.6, -0.45), (0.05, 0.55), (0.15, 1.45), (-0.35, 1.75), (-0.95, 1.55)]
FLIP_FLOP = [(0.25, 3.15), (0.85, 3.0), (1.35, 2.3), (1.45, 1.2), (1.15, 0.0), (1.05, -1.3), (1.2, -2.4),
             (0.7, -3.1), (-0.2, -3.15), (-0.95, -2.6), (-1.0, -1.3), (-1.15, 0.1), (-1.5, 1.3), (-1.35, 2.5),
             (-0.55, 3.1)]
POINTED_PUMP = [(0.0, 3.25), (0.45, 2.55), (0.95, 1.35), (1.05, 0.3), (0.7, -0.7), (0.55, -1.6), (0.75, -2.45),
                (0.45, -3.0), (-0.35, -3.05), (-0.7, -2.45), (-0.55, -1.6), (-0.75, -0.6), (-1.1, 0.45),
                (-0.95, 1.55), (-0.5, 2.55)]
ANKLE_BOOT = [(-1.2, 2.4), (-1.3, 0.5), (-1.45, -1.2), (-1.55, -2.2), (-1.45, -2.9), (-0.75, -2.9),
              (-0.55, -2.35), (0.55, -2.45), (1.55, -2.55), (1.75, -2.1), (1.35, -1.35), (0.45, -0.8),
              (0.05, 0.3), (0.1, 2.4), (-0.5, 2.55)]


def _area2(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def triangulate(points):
    """Triangles of a simple polygon by ear clipping (indices into points),
    each wound counter-clockwise as seen from above."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1] for i in range(n))
    idx = list(range(n)) if area > 0 else list(range(n))[::-1]
    tris = []
    guard = 0
    while len(idx) > 3 and guard < 10 * n * n:
        guard += 1
        m = len(idx)
        for k in range(m):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % m]
            a, b, c = points[i0], points[i1], points[i2]
            if _area2(a, b, c) <= 1e-12:
                continue
            if any(_area2(a, b, points[j]) >= 0 and _area2(b, c, points[j]) >= 0 and _area2(c, a, points[j]) >= 0
                   for j in idx if j not in (i0, i1, i2)):
                continue
            tris.append((i0, i1, i2))
            idx.pop(k)
            break
        else:
            break  # a degenerate rest: stop rather than loop
    if len(idx) == 3:
        tris.append(tuple(idx))
    return tris
