"""Small anti-aliased shapes for the views, written as PNG without outside
libraries: white rounded panels (tinted by the image colour) and the two
looks of the sound switches."""
import math
import struct
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows top to bottom, each a list of (r, g, b, a) in 0..255."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def rounded_box(px, py, cx, cy, hw, hh, r):
    """Signed distance from (px, py) to a rounded box centred on (cx, cy)."""
    qx = abs(px - cx) - (hw - r)
    qy = abs(py - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


def over(dst, src, a):
    """Paints colour `src` with coverage `a` over the premultiplied-free pixel `dst`."""
    sr, sg, sb = src
    dr, dg, db, da = dst
    out_a = a + da * (1 - a)
    if out_a <= 0:
        return (0, 0, 0, 0)
    mix = lambda s, d: (s * a + d * da * (1 - a)) / out_a
    return (mix(sr, dr), mix(sg, dg), mix(sb, db), out_a)


def render(width, height, layers):
    """layers: list of (distance function of (x, y), (r, g, b) in 0..1)."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px = (0.0, 0.0, 0.0, 0.0)
            for dist, colour in layers:
                a = coverage(dist(x + 0.5, y + 0.5))
                if a > 0:
                    px = over(px, colour, a)
            row.append(tuple(int(round(c * 255)) for c in px))
        rows.append(row)
    return rows


def hexcolour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def panel(path, size, radius):
    rows = render(size, size, [(lambda x, y: rounded_box(x, y, size / 2, size / 2, size / 2 - 1, size / 2 - 1, radius),
                                (1, 1, 1))])
    write_png(path, size, size, rows)


def switch(path, on):
    w, h = 176, 96
    track = hexcolour("#3CCF4E") if on else hexcolour("#B9B2A6")
    knob_x = w - h / 2 if on else h / 2
    layers = [
        (lambda x, y: rounded_box(x, y, w / 2, h / 2, w / 2 - 2, h / 2 - 2, h / 2 - 2), track),
        (lambda x, y: math.hypot(x - knob_x, y - h / 2 - 2) - (h / 2 - 10), hexcolour("#000000")),
        (lambda x, y: math.hypot(x - knob_x, y - h / 2) - (h / 2 - 10), (1, 1, 1)),
    ]
    rows = render(w, h, layers)
    # The knob's shadow is a soft dark disc under it: thin it to a hint.
    for row in rows:
        for i, (r, g, b, a) in enumerate(row):
            if r < 40 and g < 40 and b < 40 and a > 0:
                row[i] = (0, 0, 0, a // 4)
    write_png(path, w, h, rows)


def segment(px, py, ax, ay, bx, by, r):
    """Distance from (px, py) to a capsule of radius r around the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def check(path, colour="#FFFFFF"):
    """A tick, for the current choice of a list."""
    s = 64
    c = hexcolour(colour)
    layers = [(lambda x, y: min(segment(x, y, 14, 34, 27, 47, 4.5), segment(x, y, 27, 47, 51, 19, 4.5)), c)]
    write_png(path, s, s, render(s, s, layers))


def ring(path, colour="#B9B2A6"):
    """An empty round mark, for the other choices of a list."""
    s = 64
    layers = [(lambda x, y: abs(math.hypot(x - 32, y - 32) - 22) - 3.5, hexcolour(colour))]
    write_png(path, s, s, render(s, s, layers))


def _arc(cx, cy, r, a0, a1, steps=14):
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return list(zip(pts, pts[1:]))


# The strokes of the game's name, letter by letter, on a 100-unit letter
# height with y growing downwards; each letter is (width, segments).
def _letters():
    ring = lambda cx, cy, r: _arc(cx, cy, r, 0, 360, 28)
    return [
        (48, [((0, 0), (0, 100)), ((0, 100), (46, 100))]),                                   # L
        (50, [((0, 40), (0, 76))] + _arc(24, 76, 24, 180, 0) + [((48, 40), (48, 100))]),   # u
        (76, [((0, 40), (0, 100))] + _arc(19, 62, 19, 180, 360) + [((38, 62), (38, 100))]
         + _arc(57, 62, 19, 180, 360) + [((76, 62), (76, 100))]),                          # m
        (52, ring(24, 74, 25) + [((50, 48), (50, 100))]),                                   # a
        (46, [((0, 0), (0, 100)), ((0, 0), (46, 0)), ((0, 48), (36, 48))]),                 # F
        (52, ring(26, 74, 26)),                                                             # o
        (48, [((0, 46), (48, 100)), ((48, 46), (0, 100))]),                                 # x
    ]


def wordmark(path, colour="#FFFFFF", shadow="#1A2450"):
    stroke, gap, pad = 9.0, 24.0, 16.0
    letters = _letters()
    segs = []
    x = pad + stroke
    for width, strokes in letters:
        for (ax, ay), (bx, by) in strokes:
            segs.append((ax + x, ay + pad + stroke, bx + x, by + pad + stroke))
        x += width + gap
    w = int(x - gap + stroke + pad)
    h = int(100 + 2 * (pad + stroke)) + 6

    def dist(px, py, dy=0.0):
        return min(segment(px, py - dy, ax, ay, bx, by, stroke) for ax, ay, bx, by in segs)

    layers = [(lambda px, py: dist(px, py, 5.0), hexcolour(shadow)), (lambda px, py: dist(px, py), hexcolour(colour))]
    write_png(path, w, h, render(w, h, layers))
