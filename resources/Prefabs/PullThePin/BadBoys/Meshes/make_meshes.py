#!/usr/bin/env python3
"""Writes the one-piece figure meshes of the duck and fat-guy figures and the
laser duck: boxes and ellipsoids with vertex colours, joined into one mesh
each so that one material can dissolve the whole figure.

Run from the repository root: python3 resources/Prefabs/PullThePin/BadBoys/Meshes/make_meshes.py
Figures stand on y = 0 and face +z (their forward vector)."""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TRAPS = os.path.join(HERE, "..", "..", "Traps", "Meshes")


class Mesh:
    def __init__(self):
        self.v, self.n, self.c, self.t = [], [], [], []

    def _add(self, verts, norms, col, tris):
        base = len(self.v)
        self.v += verts
        self.n += norms
        self.c += [col] * len(verts)
        self.t += [base + i for i in tris]

    def box(self, center, size, col, rot_z=0.0, rot_x=0.0):
        cx, cy, cz = center
        hx, hy, hz = (s / 2 for s in size)
        faces = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 1, 0), (0, 0, -1)),
                 ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (0, 0, -1), (1, 0, 0)),
                 ((0, 0, 1), (0, 1, 0), (-1, 0, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]
        for n, a, b in faces:
            verts, norms = [], []
            for sa, sb in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [n[i] * (hx, hy, hz)[i] + sa * a[i] * (hx, hy, hz)[i] + sb * b[i] * (hx, hy, hz)[i]
                     for i in range(3)]
                verts.append(p)
                norms.append(list(n))
            # keep counter-clockwise winding seen from outside
            cross = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
            tris = [0, 1, 2, 0, 2, 3] if sum(cross[i] * n[i] for i in range(3)) > 0 else [0, 2, 1, 0, 3, 2]
            verts = [self._rot(p, rot_z, rot_x) for p in verts]
            norms = [self._rot(q, rot_z, rot_x) for q in norms]
            verts = [[p[0] + cx, p[1] + cy, p[2] + cz] for p in verts]
            self._add(verts, norms, col, tris)

    def ellipsoid(self, center, radii, col, seg=14, rings=10):
        cx, cy, cz = center
        rx, ry, rz = radii
        verts, norms, tris = [], [], []
        for r in range(rings + 1):
            th = math.pi * r / rings
            for s in range(seg + 1):
                ph = 2 * math.pi * s / seg
                x, y, z = math.sin(th) * math.cos(ph), math.cos(th), math.sin(th) * math.sin(ph)
                verts.append([cx + rx * x, cy + ry * y, cz + rz * z])
                nx, ny, nz = x / rx, y / ry, z / rz
                ln = math.sqrt(nx * nx + ny * ny + nz * nz) or 1
                norms.append([nx / ln, ny / ln, nz / ln])
        for r in range(rings):
            for s in range(seg):
                a = r * (seg + 1) + s
                b = a + seg + 1
                tris += [a, a + 1, b, a + 1, b + 1, b]
        self._add(verts, norms, col, tris)

    @staticmethod
    def _rot(p, rz, rx):
        x, y, z = p
        if rx:
            c, s = math.cos(rx), math.sin(rx)
            y, z = y * c - z * s, y * s + z * c
        if rz:
            c, s = math.cos(rz), math.sin(rz)
            x, y = x * c - y * s, x * s + y * c
        return [x, y, z]

    def write(self, path):
        lo = [min(p[i] for p in self.v) for i in range(3)]
        hi = [max(p[i] for p in self.v) for i in range(3)]
        ext = [max(hi[i] - lo[i], 1e-6) for i in range(3)]
        # Planar coordinates over the figure so the dissolve noise spreads over all of it.
        uv = [[round((p[0] - lo[0]) / ext[0] * 0.7 + (p[2] - lo[2]) / ext[2] * 0.3, 4),
               round((p[1] - lo[1]) / ext[1], 4)] for p in self.v]
        r = lambda xs: [round(x, 4) for x in xs]
        out = {"vertices": [r(p) for p in self.v], "normals": [r(q) for q in self.n], "uv": uv,
               "colors": [list(c) for c in self.c], "triangles": self.t}
        with open(path, "w") as f:
            json.dump(out, f, separators=(",", ":"))


SKIN = (1.0, 0.8, 0.62, 1)
DARK = (0.12, 0.12, 0.14, 1)
EYE = (0.05, 0.05, 0.08, 1)


def duck(path, body, beak, laser_eye=False):
    m = Mesh()
    m.ellipsoid((0, 0.3, -0.04), (0.3, 0.26, 0.34), body)
    m.ellipsoid((0, 0.3, -0.38), (0.1, 0.12, 0.1), body)  # tail
    m.ellipsoid((0, 0.66, 0.12), (0.19, 0.19, 0.19), body)
    m.box((0, 0.62, 0.34), (0.18, 0.07, 0.16), beak)
    for x in (-0.09, 0.09):
        m.ellipsoid((x, 0.71, 0.27), (0.04, 0.05, 0.03), EYE)
        m.ellipsoid((x * 3.2, 0.34, -0.02), (0.05, 0.16, 0.22), tuple(c * 0.85 for c in body[:3]) + (1,))  # wings
    if laser_eye:
        m.box((0, 0.78, 0.2), (0.34, 0.09, 0.08), DARK)  # visor
        m.ellipsoid((0, 0.78, 0.25), (0.06, 0.04, 0.03), (1.0, 0.15, 0.15, 1))
    m.write(path)


def fat_guy(path):
    m = Mesh()
    for x in (-0.14, 0.14):
        m.box((x, 0.08, 0.03), (0.16, 0.16, 0.24), DARK)
    m.ellipsoid((0, 0.5, 0), (0.42, 0.4, 0.36), (0.95, 0.4, 0.35, 1))
    for x in (-0.4, 0.4):
        m.ellipsoid((x, 0.55, 0.04), (0.09, 0.18, 0.09), SKIN)
    m.ellipsoid((0, 1.0, 0.02), (0.2, 0.19, 0.19), SKIN)
    for x in (-0.07, 0.07):
        m.ellipsoid((x, 1.03, 0.19), (0.03, 0.04, 0.02), EYE)
    m.write(path)


duck(os.path.join(HERE, "Duck.mesh.json"), (1.0, 0.86, 0.15, 1), (1.0, 0.5, 0.1, 1))
fat_guy(os.path.join(HERE, "FatGuy.mesh.json"))
os.makedirs(TRAPS, exist_ok=True)
duck(os.path.join(TRAPS, "LaserDuck.mesh.json"), (0.45, 0.85, 1.0, 1), (1.0, 0.5, 0.1, 1), laser_eye=True)
