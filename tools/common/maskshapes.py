"""The shapes of the mask pictures that the build's painters draw (rect, circle,
ellipse, ring, stripe, poly, in the picture's 0..1 units), as the level
generators test them: which grid points a region or a zone covers.

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
    import maskshapes
"""
import math


def in_poly(p, x, y):
    """Whether (x, y) is inside the polygon of flat corner coordinates `p` (x0, y0, x1, y1, ...)."""
    inside = False
    n = len(p) // 2
    j = n - 1
    for i in range(n):
        xi, yi, xj, yj = p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def inside(s, x, y):
    """Whether (x, y) is inside the shape `s`; a shape of an unknown kind is refused."""
    if "rect" in s:
        x0, y0, x1, y1 = s["rect"]
        return x0 <= x < x1 and y0 <= y < y1
    if "circle" in s:
        cx, cy, r = s["circle"]
        return (x - cx) ** 2 + (y - cy) ** 2 < r ** 2
    if "ellipse" in s:
        cx, cy, rx, ry = s["ellipse"]
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 < 1
    if "ring" in s:
        cx, cy, r0, r1 = s["ring"]
        return r0 <= math.hypot(x - cx, y - cy) < r1
    if "stripe" in s:
        # A thick segment: within half its width of the nearest point of a to b.
        ax, ay, bx, by, w = s["stripe"]
        ex, ey = bx - ax, by - ay
        len2 = ex * ex + ey * ey
        t = ((x - ax) * ex + (y - ay) * ey) / len2 if len2 > 0 else 0
        t = max(0.0, min(1.0, t))
        return (x - (ax + ex * t)) ** 2 + (y - (ay + ey * t)) ** 2 < (w / 2) ** 2
    if "poly" in s:
        return in_poly(s["poly"], x, y)
    raise ValueError(f"unknown shape {s}")
