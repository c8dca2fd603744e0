#!/usr/bin/python3
"""The gi room's bounce light, computed outside the engine, against the player's frames.

    gi_reference.py <gi frame.png> <gi-off frame.png> [--min-percent P --max-percent Q]

The room (held here again, not read from the engine): a 6 x 6 white floor (y = 0), a white back
wall (z = 3) and a red wall (x = -3, colour 0.85, 0.12, 0.12), a directional sun of colour
(1, 0.96, 0.9) x 0.7 turned by yaw -70.7 and pitch 33.5 degrees, and the flat sky 0.212, 0.227,
0.259 as the environment; the camera at (0.8, 3, -6.5), yaw -8, pitch 18, 60 degrees, 320 x 240.

The reference is a patch radiosity of its own: 24 x 24 patches a surface (36 x 36 moves the
percentages by 0.1), each pair's form factor
the mean over 2 x 2 points of the patch of the exact point-to-polygon factor (Lambert's contour
sum) of the other patch, checked against the closed form of two perpendicular squares sharing an
edge (0.20004); the bounce B solves B = F rho (D + E + B) per channel, with rho the albedo the GI
reads (linear, held below 0.97), D the sun's linear colour times n.l (no surface of the room
shadows another from it) and E the sky's linear colour times the share of the patch's sky the
room leaves open (1 - its form factors' sum). The frames give E + B at each white pixel: the
realtime-lit pixel is albedo x (the sun's n.l + (E + B)^(1/2.2)), the forward-lit one albedo x
(the sun's n.l + the unoccluded sky turned to gamma), so (E + B) = (gi - off + gamma(sky))^2.2
with albedo 1.

Prints for the floor and the back wall the measured bounce (E + B less the reference's E) and
E + B as percentages of the reference's, the mean error of the realtime-lit pixels against the
pixels the reference predicts (in /255), and exits 1 when a percentage lies outside
--min-percent..--max-percent (default 90..110).
"""
import struct
import sys
import zlib

import numpy as np

W, H = 320, 240
SIZE = 6.0
PATCHES = 24


def read_png(path):
    """The RGB of an 8-bit RGB or RGBA PNG, rows from the top, 0..1."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"gi_reference: {path} is not a PNG")
    position, chunks, header = 8, [], None
    while position + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        sys.exit(f"gi_reference: {path} is not an 8-bit RGB or RGBA PNG")
    channels = 3 if colour == 2 else 4
    raw = np.frombuffer(zlib.decompress(b"".join(chunks)), np.uint8).reshape(height, 1 + width * channels)
    stride = width * channels
    pixels = np.zeros((height, stride), np.int32)
    previous = np.zeros(stride, np.int32)
    for y in range(height):
        kind, line = raw[y, 0], raw[y, 1:].astype(np.int32)
        row = np.zeros(stride, np.int32)
        if kind in (0, 2):
            row = (line + (previous if kind == 2 else 0)) & 255
        else:
            for x in range(stride):
                left = row[x - channels] if x >= channels else 0
                up = previous[x]
                corner = previous[x - channels] if x >= channels else 0
                if kind == 1:
                    guess = left
                elif kind == 3:
                    guess = (left + up) // 2
                else:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    guess = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                row[x] = (line[x] + guess) & 255
        pixels[y] = row
        previous = row
    return pixels.reshape(height, width, channels)[..., :3] / 255.0


def rotate(q, v):
    x, y, z, w = q
    u = np.array([x, y, z])
    t = 2.0 * np.cross(u, v)
    return v + w * t + np.cross(u, t)


def axis_angle(axis, degrees):
    half = np.radians(degrees) * 0.5
    return np.concatenate([np.array(axis, float) * np.sin(half), [np.cos(half)]])


def mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                     aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz])


def to_linear(c):
    c = np.asarray(c, float)
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def to_gamma(c):
    c = np.maximum(np.asarray(c, float), 0.0)
    return np.maximum(1.055 * c ** (1 / 2.4) - 0.055, 0.0)


# Surfaces: origin corner, two edge vectors, normal, colour.
SURFACES = [
    ("floor", np.array([-3.0, 0.0, -3.0]), np.array([6.0, 0, 0]), np.array([0, 0, 6.0]), np.array([0, 1.0, 0]), (1.0, 1.0, 1.0)),
    ("back wall", np.array([-3.0, 0.0, 3.0]), np.array([6.0, 0, 0]), np.array([0, 6.0, 0]), np.array([0, 0, -1.0]), (1.0, 1.0, 1.0)),
    ("red wall", np.array([-3.0, 0.0, -3.0]), np.array([0, 6.0, 0]), np.array([0, 0, 6.0]), np.array([1.0, 0, 0]), (0.85, 0.12, 0.12)),
]
SKY = np.array([0.212, 0.227, 0.259])
SUN_COLOR = np.array([1.0, 0.96, 0.9]) * 0.7
SUN_DIRECTION = rotate(mul(axis_angle((0, 1, 0), -70.7), axis_angle((1, 0, 0), 33.5)), np.array([0, 0, 1.0]))
TO_SUN = -SUN_DIRECTION


def point_to_polygon(points, normals, corners):
    """Exact form factor from each point (with its normal) to the polygon (4 corners, CCW or CW)."""
    total = np.zeros(points.shape[:-1])
    for k in range(4):
        a = corners[..., k, :] - points
        b = corners[..., (k + 1) % 4, :] - points
        cross = np.cross(a, b)
        length = np.linalg.norm(cross, axis=-1)
        cosine = np.sum(a * b, axis=-1) / (np.linalg.norm(a, axis=-1) * np.linalg.norm(b, axis=-1))
        gamma = np.arccos(np.clip(cosine, -1.0, 1.0))
        with np.errstate(invalid="ignore", divide="ignore"):
            term = np.where(length > 1e-12, gamma * np.sum(normals * cross, axis=-1) / length, 0.0)
        total += term
    return np.abs(total) / (2.0 * np.pi)


def patches():
    centres, corners, normals, surface, samples = [], [], [], [], []
    step = 1.0 / PATCHES
    for s, (_, origin, u, v, n, _) in enumerate(SURFACES):
        for j in range(PATCHES):
            for i in range(PATCHES):
                c = [origin + u * (i + a) * step + v * (j + b) * step for a, b in ((0, 0), (1, 0), (1, 1), (0, 1))]
                corners.append(c)
                centres.append(origin + u * (i + 0.5) * step + v * (j + 0.5) * step)
                samples.append([origin + u * (i + a) * step + v * (j + b) * step for a in (0.25, 0.75) for b in (0.25, 0.75)])
                normals.append(n)
                surface.append(s)
    return np.array(centres), np.array(corners), np.array(normals), np.array(surface), np.array(samples)


def form_factors(corners, normals, surface, samples):
    n = len(surface)
    f = np.zeros((n, n))
    for i in range(n):
        others = np.nonzero(surface != surface[i])[0]
        values = np.zeros(len(others))
        for p in samples[i]:
            values += point_to_polygon(np.broadcast_to(p, (len(others), 3)), np.broadcast_to(normals[i], (len(others), 3)), corners[others])
        f[i, others] = values / len(samples[i])
    return f


def solve():
    centres, corners, normals, surface, samples = patches()
    f = form_factors(corners, normals, surface, samples)
    per = PATCHES * PATCHES
    floor_to_back = f[:per, per:2 * per].sum(axis=1).mean()
    if abs(floor_to_back - 0.20004) > 0.002:
        sys.exit(f"gi_reference: the floor's form factor to the back wall is {floor_to_back:.5f}, not 0.20004")
    rho = np.array([np.minimum(to_linear(SURFACES[s][5]), 0.97) for s in surface])
    # No surface of the room shadows another from this sun: each is lit by its n.l.
    direct = np.outer(np.maximum(normals @ TO_SUN, 0.0), to_linear(SUN_COLOR))
    # What the room's surfaces hide of a patch's sky is their form factors' sum.
    sky = np.outer(1.0 - f.sum(axis=1), to_linear(SKY))
    bounce = np.zeros((len(surface), 3))
    for c in range(3):
        a = np.eye(len(surface)) - f * rho[:, c][None, :]
        bounce[:, c] = np.linalg.solve(a, f @ (rho[:, c] * (direct[:, c] + sky[:, c])))
    return bounce, sky, floor_to_back


def view_rays():
    q = mul(axis_angle((0, 1, 0), -8.0), axis_angle((1, 0, 0), 18.0))
    forward, right, up = rotate(q, np.array([0, 0, 1.0])), rotate(q, np.array([1.0, 0, 0])), rotate(q, np.array([0, 1.0, 0]))
    tan_half = np.tan(np.radians(30.0))
    x = (np.arange(W) + 0.5) / W * 2 - 1
    y = (np.arange(H) + 0.5) / H * 2 - 1
    # Rows of the picture from the top.
    ndc_x, ndc_y = np.meshgrid(x, -y)
    d = forward + right * (ndc_x[..., None] * tan_half * W / H) + up * (ndc_y[..., None] * tan_half)
    return np.array([0.8, 3.0, -6.5]), d / np.linalg.norm(d, axis=-1, keepdims=True)


def hits(origin, rays):
    """Per pixel: the surface met first (-1 none, 3 the sphere) and the patch there."""
    best = np.full(rays.shape[:2], np.inf)
    shape = np.full(rays.shape[:2], -1)
    patch = np.zeros(rays.shape[:2], int)
    for s, (_, o, u, v, n, _) in enumerate(SURFACES):
        denominator = rays @ n
        with np.errstate(divide="ignore", invalid="ignore"):
            t = ((o - origin) @ n) / denominator
        p = origin + rays * t[..., None]
        a = ((p - o) @ u) / (u @ u)
        b = ((p - o) @ v) / (v @ v)
        ok = (denominator < 0) & (t > 0) & (a >= 0) & (a < 1) & (b >= 0) & (b < 1) & (t < best)
        best = np.where(ok, t, best)
        shape = np.where(ok, s, shape)
        index = s * PATCHES * PATCHES + np.clip((b * PATCHES).astype(int), 0, PATCHES - 1) * PATCHES + np.clip((a * PATCHES).astype(int), 0, PATCHES - 1)
        patch = np.where(ok, index, patch)
    centre, radius = np.array([0.7, 0.55, -0.2]), 0.55
    along = rays @ (centre - origin)
    d2 = np.sum((centre - origin) ** 2) - along ** 2
    sphere = (d2 <= radius * radius) & (along - np.sqrt(np.maximum(radius * radius - d2, 0)) < best)
    shape = np.where(sphere, 3, shape)
    return shape, patch


def main():
    arguments = sys.argv[1:]
    low, high = 90.0, 110.0
    if "--min-percent" in arguments:
        k = arguments.index("--min-percent")
        low = float(arguments[k + 1])
        del arguments[k:k + 2]
    if "--max-percent" in arguments:
        k = arguments.index("--max-percent")
        high = float(arguments[k + 1])
        del arguments[k:k + 2]
    if len(arguments) != 2 or any(a.startswith("--") for a in arguments):
        sys.exit("usage: gi_reference.py <gi frame.png> <gi-off frame.png> [--min-percent P --max-percent Q]")
    gi = read_png(arguments[0])
    off = read_png(arguments[1])
    if gi.shape != (H, W, 3) or off.shape != (H, W, 3):
        sys.exit(f"gi_reference: the frames must be {W} x {H}")
    bounce, sky, floor_to_back = solve()
    shape, patch = hits(*view_rays())
    # Pixels whose 5 x 5 neighbourhood lies on one surface, away from the picture's edge.
    inner = np.zeros_like(shape, bool)
    inner[2:-2, 2:-2] = True
    for dy in range(-2, 3):
        for dx in range(-2, 3):
            inner &= np.roll(np.roll(shape, dy, 0), dx, 1) == shape
    environment = to_linear(SKY)
    # What the realtime lightmap holds at each pixel: the sky the point sees and the bounce.
    indirect = np.maximum(gi - off + to_gamma(environment), 0.0) ** 2.2
    print(f"floor to back wall form factor {floor_to_back:.5f} (closed form 0.20004)")
    failed = False
    for s in (0, 1):
        mask = inner & (shape == s) & np.all(gi < 254.5 / 255, axis=-1)
        reference_sky, reference_bounce = sky[patch][mask], bounce[patch][mask]
        total = 100.0 * indirect[mask].sum() / (reference_sky + reference_bounce).sum()
        percent = 100.0 * (indirect[mask] - reference_sky).sum() / reference_bounce.sum()
        sun = off[mask] - to_gamma(environment)
        predicted = np.clip(sun + (reference_sky + reference_bounce) ** (1 / 2.2), 0, 1)
        error = np.abs(predicted - gi[mask]).mean() * 255.0
        print(f"{SURFACES[s][0]}: bounce {percent:.1f} %, sky and bounce {total:.1f} % of the reference over {mask.sum()} pixels, "
              f"mean pixel error {error:.2f} /255")
        failed = failed or not (low <= percent <= high) or not (low <= total <= high)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
