#!/usr/bin/python3
"""Reference values of the particle noise field's derivatives, in float64 with numpy.

The gradient noise is written here as a function and differentiated numerically (central
differences), so the engine's analytic derivatives are checked against the noise itself.
Prints C++ table rows: dimension, point, frequency, expected first and second derivative."""
import numpy as np

P = np.array([151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6,
    148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136,
    171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41,
    55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116,
    188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207,
    206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167,
    43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238,
    210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176,
    115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180])
assert sorted(P) == list(range(256))
P = np.concatenate([P, P])
s = np.float64(np.float32(0.70710677))
G1 = [1.0, -1.0]
G2 = [(1, 0), (-1, 0), (0, 1), (0, -1), (s, s), (-s, s), (s, -s), (-s, -s)]
G3 = [(1, 1, 0), (-1, 1, 0), (1, -1, 0), (-1, -1, 0), (1, 0, 1), (-1, 0, 1), (1, 0, -1), (-1, 0, -1),
      (0, 1, 1), (0, -1, 1), (0, 1, -1), (0, -1, -1), (1, 1, 0), (-1, 1, 0), (0, -1, 1), (0, -1, -1)]

def fade(t):
    return t ** 3 * (t * (t * 6 - 15) + 10)

def cell(u):
    k = np.floor(u)
    return int(k) & 255, u - k

def hash3(i, j, k):
    return P[P[P[i] + j] + k]

def noise(p):
    lat = [cell(u) for u in p]
    if len(p) == 1:
        (i, t), = lat
        return (1 - fade(t)) * G1[P[i] & 1] * t + fade(t) * G1[P[i + 1] & 1] * (t - 1)
    if len(p) == 2:
        (i, tx), (j, ty) = lat
        def corner(dx, dy):
            g = G2[P[P[i + dx] + j + dy] & 7]
            return g[0] * (tx - dx) + g[1] * (ty - dy)
        u, v = fade(tx), fade(ty)
        x0 = corner(0, 0) + u * (corner(1, 0) - corner(0, 0))
        x1 = corner(0, 1) + u * (corner(1, 1) - corner(0, 1))
        return x0 + v * (x1 - x0)
    (i, tx), (j, ty), (k, tz) = lat
    def corner(dx, dy, dz):
        g = G3[hash3(i + dx, j + dy, k + dz) & 15]
        return g[0] * (tx - dx) + g[1] * (ty - dy) + g[2] * (tz - dz)
    u, v, w = fade(tx), fade(ty), fade(tz)
    def lerp(a, b, t):
        return a + t * (b - a)
    return lerp(lerp(lerp(corner(0, 0, 0), corner(1, 0, 0), u), lerp(corner(0, 1, 0), corner(1, 1, 0), u), v),
                lerp(lerp(corner(0, 0, 1), corner(1, 0, 1), u), lerp(corner(0, 1, 1), corner(1, 1, 1), u), v), w)

def derivative(point, f):
    point = [np.float64(np.float32(c)) for c in point]
    scaled = [np.float64(np.float32(c * f)) for c in point]
    h = 1e-6
    out = []
    for axis in range(min(2, len(point))):
        up = list(scaled); up[axis] += h
        down = list(scaled); down[axis] -= h
        out.append((noise(up) - noise(down)) / (2 * h))
    factor = {1: 2.0, 2: np.float64(np.float32(1.4142135)), 3: 1.0}[len(point)] * f
    out = [d * factor for d in out] + [0.0] * (2 - len(out))
    return out

def literal(x):
    text = f"{x:.9g}"
    return (text if any(c in text for c in ".e") else text + ".0") + "f"

rng = np.random.default_rng(20270101)
for dimension in (1, 2, 3):
    for _ in range(4):
        point = [float(np.float32(x)) for x in rng.uniform(-40, 40, dimension)]
        f = float(np.float32(rng.uniform(0.1, 3)))
        d = derivative(point, f)
        coords = ", ".join(literal(c) for c in point + [0.0] * (3 - dimension))
        print(f"{{{dimension}, {{{coords}}}, {literal(f)}, {literal(d[0])}, {literal(d[1])}}},")
