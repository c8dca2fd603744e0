#!/usr/bin/python3
"""The lightmapped scene's first indirect bounce, computed outside the engine, against two frames.

    lightmap_bounce_reference.py <frame with the bounce.png> <frame without it.png>
        [--min-percent P --max-percent Q]

The scene (held here again, not read from the engine): a 12 x 12 ground at y = 0 (colour 0.75), a
unit cube centred at (-1.3, 0.5, 0.2) turned 35 degrees about y (colour 0.9, 0.15, 0.1), the flat
ambient 0.212, 0.227, 0.259 and the baked point lamp at (0.3, 2, -1.6), colour (1, 0.7, 0.4),
range 6, its falloff 1 / (1 + 25 x) faded to 0 between x = 0.64 and 1 (x = d^2 / r^2), the cube
shadowing it; the camera at (0, 3.2, -6.5) looking down 24 degrees, 50 degrees, 320 x 240. The
lightmaps are in gamma space: light adds there as the gamma shader adds it, and bounces off the
surface colours as the shader multiplies them.

The reference first bounce: the ground in 0.25 patches, each cube face in 8 x 8; at a patch
E = ambient + the lamp's colour x falloff x n.l where the cube does not hide it; the bounce at a
ground patch is the sum over the cube's patches of F rho E, at a cube patch the sum over the ground
patches in front of its face, each F the mean over 2 x 2 points of the exact point-to-polygon
factor (Lambert's contour sum). The frames differ by albedo x bounce (the sun and its mask are
the same in both), so at each ground or cube pixel the measured bounce is (with - without) over
the surface's colour (the red channel, the cube's strongest).

Prints the ground's and the cube's measured bounce as a percentage of the reference's over the
pixels where the reference gives at least 0.01, and exits 1 when one lies outside
--min-percent..--max-percent (default 85..115: the frames hold RGBM bytes).

The frame without the bounce is TestData/lightmapped-unbounced-frame8.png: the scene's frame 8
as it was drawn before its lightmaps took the bounce.
"""
import sys

import numpy as np

from gi_reference import axis_angle, point_to_polygon, read_png, rotate

W, H = 320, 240
GROUND_COLOR = np.array([0.75, 0.75, 0.75])
CUBE_COLOR = np.array([0.9, 0.15, 0.1])
CUBE_CENTRE = np.array([-1.3, 0.5, 0.2])
CUBE_TURN = axis_angle((0, 1, 0), 35.0)
AMBIENT = np.array([0.212, 0.227, 0.259])
LAMP = np.array([0.3, 2.0, -1.6])
LAMP_COLOR = np.array([1.0, 0.7, 0.4])
LAMP_RANGE = 6.0


def falloff(x):
    a = 1.0 / (1.0 + 25.0 * x)
    return np.where(x < 0.64, a, np.where(x > 1.0, 0.0, a * (1.0 - (x - 0.64) / 0.36)))


def cube_axes():
    return [rotate(CUBE_TURN, np.array(v, float)) for v in ((1, 0, 0), (0, 1, 0), (0, 0, 1))]


def cube_faces():
    """Per face: the normal, the corner and two unit edge vectors."""
    axes = cube_axes()
    faces = []
    for k in range(3):
        for sign in (1.0, -1.0):
            n = axes[k] * sign
            u, v = axes[(k + 1) % 3], axes[(k + 2) % 3]
            corner = CUBE_CENTRE + n * 0.5 - u * 0.5 - v * 0.5
            faces.append((n, corner, u, v))
    return faces


def cube_hit(origins, directions):
    """Distance along each ray to the cube (inf where it misses), and the face's normal."""
    axes = np.array(cube_axes())
    o = (origins - CUBE_CENTRE) @ axes.T
    d = directions @ axes.T
    with np.errstate(divide="ignore", invalid="ignore"):
        t1 = (-0.5 - o) / d
        t2 = (0.5 - o) / d
    near = np.nanmax(np.minimum(t1, t2), axis=-1)
    far = np.nanmin(np.maximum(t1, t2), axis=-1)
    hit = (near <= far) & (far > 0)
    return np.where(hit, np.maximum(near, 0.0), np.inf)


def irradiance(points, normals):
    to_lamp = LAMP - points
    distance = np.linalg.norm(to_lamp, axis=-1)
    direction = to_lamp / distance[:, None]
    cosine = np.maximum(np.sum(normals * direction, axis=-1), 0.0)
    lifted = points + normals * 1e-3
    blocked = cube_hit(lifted, direction) < distance
    lamp = falloff(distance ** 2 / LAMP_RANGE ** 2) * cosine * ~blocked
    return AMBIENT[None, :] + lamp[:, None] * LAMP_COLOR[None, :]


def patch_grid(corner, u, v, size_u, size_v, count_u, count_v):
    centres, corners, samples = [], [], []
    for j in range(count_v):
        for i in range(count_u):
            a0, a1 = i * size_u / count_u, (i + 1) * size_u / count_u
            b0, b1 = j * size_v / count_v, (j + 1) * size_v / count_v
            corners.append([corner + u * a + v * b for a, b in ((a0, b0), (a1, b0), (a1, b1), (a0, b1))])
            centres.append(corner + u * (a0 + a1) / 2 + v * (b0 + b1) / 2)
            samples.append([corner + u * (a0 + (a1 - a0) * s) + v * (b0 + (b1 - b0) * t) for s in (0.25, 0.75) for t in (0.25, 0.75)])
    return np.array(centres), np.array(corners), np.array(samples)


def solve():
    ground = patch_grid(np.array([-6.0, 0.0, -6.0]), np.array([1.0, 0, 0]), np.array([0, 0, 1.0]), 12, 12, 48, 48)
    ground_normal = np.array([0, 1.0, 0])
    faces = [f for f in cube_faces() if f[0][1] > -0.5]  # the bottom face lies on the ground
    cube = [patch_grid(corner, u, v, 1, 1, 8, 8) for (_, corner, u, v) in faces]
    ground_e = irradiance(ground[0], np.broadcast_to(ground_normal, ground[0].shape))
    ground_bounce = np.zeros_like(ground_e)
    cube_bounce = []
    for (n, _, _, _), (centres, corners, samples) in zip(faces, cube):
        e = irradiance(centres, np.broadcast_to(n, centres.shape))
        # Ground patches see the face's patches where the face turns towards them.
        facing = ((ground[0] - centres.mean(axis=0)) @ n) > 0
        for g in np.nonzero(facing)[0]:
            f = np.zeros(len(centres))
            for p in ground[2][g]:
                f += point_to_polygon(np.broadcast_to(p, centres.shape), np.broadcast_to(ground_normal, centres.shape), corners)
            ground_bounce[g] += (f / 4.0) @ (CUBE_COLOR[None, :] * e)
        # The face's patches see the ground patches in front of its plane.
        front = ((ground[0] - centres.mean(axis=0)) @ n) > 0
        bounce = np.zeros_like(e)
        for c in range(len(centres)):
            f = np.zeros(int(front.sum()))
            for p in samples[c]:
                f += point_to_polygon(np.broadcast_to(p, (f.size, 3)), np.broadcast_to(n, (f.size, 3)), ground[1][front])
            bounce[c] = (f / 4.0) @ (GROUND_COLOR[None, :] * ground_e[front])
        cube_bounce.append(bounce)
    return ground, ground_bounce, faces, cube, cube_bounce


def view_rays():
    q = axis_angle((1, 0, 0), 24.0)
    forward, right, up = rotate(q, np.array([0, 0, 1.0])), rotate(q, np.array([1.0, 0, 0])), rotate(q, np.array([0, 1.0, 0]))
    tan_half = np.tan(np.radians(25.0))
    x = (np.arange(W) + 0.5) / W * 2 - 1
    y = (np.arange(H) + 0.5) / H * 2 - 1
    ndc_x, ndc_y = np.meshgrid(x, -y)
    d = forward + right * (ndc_x[..., None] * tan_half * W / H) + up * (ndc_y[..., None] * tan_half)
    return np.array([0.0, 3.2, -6.5]), d / np.linalg.norm(d, axis=-1, keepdims=True)


def main():
    arguments = sys.argv[1:]
    low, high = 85.0, 115.0
    for name in ("--min-percent", "--max-percent"):
        if name in arguments:
            k = arguments.index(name)
            value = float(arguments[k + 1])
            low, high = (value, high) if name == "--min-percent" else (low, value)
            del arguments[k:k + 2]
    if len(arguments) != 2 or any(a.startswith("--") for a in arguments):
        sys.exit("usage: lightmap_bounce_reference.py <frame with the bounce.png> <frame without it.png> [--min-percent P --max-percent Q]")
    with_bounce, without = read_png(arguments[0]), read_png(arguments[1])
    ground, ground_bounce, faces, cube, cube_bounce = solve()
    origin, rays = view_rays()
    flat = rays.reshape(-1, 3)
    cube_t = cube_hit(np.broadcast_to(origin, flat.shape), flat)
    with np.errstate(divide="ignore", invalid="ignore"):
        ground_t = np.where(flat[:, 1] < 0, -origin[1] / flat[:, 1], np.inf)
    hit_ground = ground_t < cube_t
    points = origin + flat * np.where(hit_ground, ground_t, cube_t)[:, None]
    # The moving sphere (frames 1 to 14 along x from 1.3 by -0.08) is not baked: left out.
    axis_x = np.clip(points[:, 0], 0.1, 1.3)
    near_sphere = np.linalg.norm(points - np.stack([axis_x, np.full_like(axis_x, 0.8), np.full_like(axis_x, 0.3)], axis=-1), axis=-1) < 1.0
    along = (np.array([0.7, 0.8, 0.3]) - origin) @ flat.T
    d2 = np.sum((np.array([0.7, 0.8, 0.3]) - origin) ** 2) - along ** 2
    behind_sphere = d2 < 1.0 ** 2
    usable = ~near_sphere & ~behind_sphere & np.isfinite(np.where(hit_ground, ground_t, cube_t))
    measured = (with_bounce - without).reshape(-1, 3)
    failed = False
    # The ground: the patch under each pixel.
    finite = np.where(np.isfinite(points), points, 0.0)
    gi = np.clip(((finite[:, 0] + 6) / 0.25).astype(int), 0, 47)
    gj = np.clip(((finite[:, 2] + 6) / 0.25).astype(int), 0, 47)
    reference = ground_bounce[gj * 48 + gi]
    mask = usable & hit_ground & (np.abs(points[:, 0]) < 5.5) & (np.abs(points[:, 2]) < 5.5) & (reference[:, 0] >= 0.01)
    percent = 100.0 * (measured[mask, 0] / GROUND_COLOR[0]).sum() / reference[mask, 0].sum()
    print(f"ground: bounce {percent:.1f} % of the reference over {mask.sum()} pixels")
    failed = failed or not (low <= percent <= high)
    # The cube: the face and patch under each pixel.
    cube_reference = np.zeros(len(flat))
    for (n, corner, u, v), bounce in zip(faces, cube_bounce):
        rel = finite - corner
        on = usable & ~hit_ground & (np.abs(rel @ n) < 1e-3)
        a = np.clip((rel @ u * 8).astype(int), 0, 7)
        b = np.clip((rel @ v * 8).astype(int), 0, 7)
        cube_reference = np.where(on, bounce[b * 8 + a, 0], cube_reference)
    mask = usable & ~hit_ground & (cube_reference >= 0.01)
    percent = 100.0 * (measured[mask, 0] / CUBE_COLOR[0]).sum() / cube_reference[mask].sum()
    print(f"cube: bounce {percent:.1f} % of the reference over {mask.sum()} pixels")
    failed = failed or not (low <= percent <= high)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
