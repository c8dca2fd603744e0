#!/usr/bin/python3
"""Checks an animation scene's run against values computed from its clips' keys alone.

Usage: /usr/bin/python3 tools/animation-reference.py <keys.json> <run output> <probes file>

keys.json is what WritePlayerData --animation-keys writes; the run output holds the
"anim <frame> <time> <name> px py pz qx qy qz qw sx sy sz r g b a" lines of Game.AnimationProbe.
Every logged value must equal the computed one within 1e-5 (relative above 1). The pixel probes
of every frame (each sprite's centre and a point inside each edge, at the computed transform and
colour) are written to the probes file in KitProbeCheck's format. Exit 0 when all values agree,
1 with each difference on standard error, 2 on bad input.
"""
import json
import sys

import numpy as np

TOLERANCE = 1e-5
FINAL_SAMPLE_WEIGHT = np.float32(0.0001001)
ONCE, LOOP, PING_PONG, CLAMP_FOREVER = 1, 2, 4, 8


def hermite(keys, t):
    """The curve's value at t: Hermite segments from the keys' values and slopes, a segment
    with an infinite slope at either end held at its first key, clamped outside the keys."""
    times = np.array([k["time"] for k in keys], dtype=np.float64)
    values = np.array([k["value"] for k in keys], dtype=np.float64)
    if t <= times[0]:
        return values[0]
    if t >= times[-1]:
        return values[-1]
    i = int(np.searchsorted(times, t, side="right")) - 1
    t0, t1 = times[i], times[i + 1]
    dt = t1 - t0
    s = (t - t0) / dt
    out = np.array(keys[i]["outSlope"], dtype=np.float64)
    inn = np.array(keys[i + 1]["inSlope"], dtype=np.float64)
    stepped = ~np.isfinite(out) | ~np.isfinite(inn)
    m0 = np.where(stepped, 0.0, out) * dt
    m1 = np.where(stepped, 0.0, inn) * dt
    s2, s3 = s * s, s * s * s
    h = (2 * s3 - 3 * s2 + 1) * values[i] + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * values[i + 1] + (s3 - s2) * m1
    return np.where(stepped, values[i], h)


def clip_length(clip):
    return max(k["time"] for c in clip["curves"] for k in c["keys"])


def wrap(clip, time):
    length = clip_length(clip)
    mode = clip["wrapMode"]
    if mode == LOOP:
        return time - length * np.floor(time / length)
    if mode == PING_PONG:
        cycle = time - 2 * length * np.floor(time / (2 * length))
        return cycle if cycle <= length else 2 * length - cycle
    return min(max(time, 0.0), length)


def euler_to_quaternion(degrees):
    """Order 4: z first, then x, then y (q = qy qx qz), as x, y, z, w."""
    hx, hy, hz = np.radians(np.asarray(degrees[:3], dtype=np.float64)) / 2

    def mul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return np.array([aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                         aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz])

    qx = np.array([np.sin(hx), 0, 0, np.cos(hx)])
    qy = np.array([0, np.sin(hy), 0, np.cos(hy)])
    qz = np.array([0, 0, np.sin(hz), np.cos(hz)])
    return mul(mul(qy, qx), qz)


def sample(clip, t, rest):
    """The clip's pose at clip time t over the rest pose (position, rotation, scale, colour, flip)."""
    pose = {k: np.array(v, dtype=np.float64) for k, v in rest.items()}
    for curve in clip["curves"]:
        value = hermite(curve["keys"], t)
        kind = curve["kind"]
        if kind == "position":
            pose["position"] = value[:3]
        elif kind == "scale":
            pose["scale"] = value[:3]
        elif kind == "euler":
            pose["rotation"] = euler_to_quaternion(value)
        elif kind == "rotation":
            pose["rotation"] = value / np.linalg.norm(value)
        elif kind == "float":
            attribute = curve["attribute"]
            if attribute.startswith("m_Color."):
                pose["color"]["rgba".index(attribute[-1])] = value[0]
            elif attribute == "m_FlipX":
                pose["flipX"] = np.array(value[0] > 0.5)
            else:
                raise ValueError("no reference for the float curve " + attribute)
    return pose


def blend(poses):
    """Weighted poses, the weights normalised; rotations aligned to the first before summing."""
    total = sum(w for w, _ in poses)
    out = {}
    for key in poses[0][1]:
        if key == "flipX":
            out[key] = max(poses, key=lambda p: p[0])[1][key]
            continue
        acc = np.zeros_like(poses[0][1][key])
        for w, pose in poses:
            value = pose[key]
            if key == "rotation" and np.dot(value, poses[0][1][key]) < 0:
                value = -value
            acc = acc + (w / total) * value
        if key == "rotation":
            acc = acc / np.linalg.norm(acc)
        out[key] = acc
    return out


class SpriteTimeline:
    """One sprite's states frame by frame: its default clip from the start; a queued clip
    behind a once clip starts in the update in which the first ends, sampled that time beside
    the first's last pose at weight 0.0001001, then alone from 0."""

    def __init__(self, sprite, clips):
        self.sprite = sprite
        self.clips = clips
        self.first = clips[sprite["clips"][0]]
        self.queued = clips.get(sprite["queuedClip"]) if sprite.get("queuedClip") else None
        self.queueFrame = sprite.get("queueFrame", 0)
        self.queueStart = None
        self.rest = {"position": sprite["position"], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1], "color": [1, 1, 1, 1],
                     "flipX": False}

    def pose(self, frame, time):
        first_time = time
        if self.queued is not None and frame > self.queueFrame and self.queueStart is None:
            if np.float64(first_time) > np.float32(clip_length(self.first)):
                self.queueStart = time
                return blend([(np.float64(FINAL_SAMPLE_WEIGHT), sample(self.first, clip_length(self.first), self.rest)),
                              (1.0, sample(self.queued, 0.0, self.rest))])
        if self.queueStart is not None:
            return sample(self.queued, wrap(self.queued, time - self.queueStart), self.rest)
        return sample(self.first, wrap(self.first, first_time), self.rest)


def close(actual, expected):
    return abs(actual - expected) <= TOLERANCE * max(1.0, abs(expected))


def probes_for(keys, frame, name, pose, sprite):
    """The sprite's centre and a point inside each edge, at the computed transform; the colour
    the sprite shader gives there over the background (texel times colour, blended by alpha)."""
    width, height = keys["screen"]
    ppu = keys["pixelsPerUnit"]
    background = np.array(keys["background"][:3], dtype=np.float64) / 255
    half = keys["spriteSize"] / 2
    x, y, z, w = pose["rotation"]
    rot = np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w)], [2 * (x * y + z * w), 1 - 2 * (x * x + z * z)]])
    lines = []
    for label, (u, v) in (("centre", (0, 0)), ("left edge", (-0.8, 0)), ("right edge", (0.8, 0)), ("bottom edge", (0, -0.8)),
                          ("top edge", (0, 0.8))):
        local = np.array([u * half, v * half]) * pose["scale"][:2]
        world = rot @ local + pose["position"][:2]
        px, py = int(np.floor(width / 2 + world[0] * ppu)), int(np.floor(height / 2 + world[1] * ppu))
        if not (0 <= px < width and 0 <= py < height):
            continue
        # The texture's column under the point: flipped sprites read it mirrored.
        column = -u if pose["flipX"] else u
        texel = np.array(keys["darkTexel"] if sprite["darkLeftQuarter"] and column < -0.5 else [255, 255, 255], dtype=np.float64) / 255
        alpha = pose["color"][3]
        shown = texel * pose["color"][:3] * alpha + background * (1 - alpha)
        rgb = [int(np.round(255 * c)) for c in shown]
        # The frame's alpha blends the same way over the clear's opaque alpha.
        shownAlpha = int(np.round(255 * (alpha * alpha + (1 - alpha))))
        lines.append(f"probe {frame} {px} {py} {rgb[0]} {rgb[1]} {rgb[2]} {shownAlpha} 2 frame {frame}: {name} {label}")
    return lines


def main(argv):
    if len(argv) == 2 and argv[1] in ("--help", "-h"):
        print(__doc__)
        return 0
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1]) as f:
        keys = json.load(f)
    clips = {c["name"]: c for c in keys["clips"]}
    timelines = {s["name"]: SpriteTimeline(s, clips) for s in keys["sprites"]}
    sprites = {s["name"]: s for s in keys["sprites"]}
    fields = ["px", "py", "pz", "qx", "qy", "qz", "qw", "sx", "sy", "sz", "r", "g", "b", "a"]
    failures, probes, seen = [], [], 0
    with open(argv[2]) as f:
        for line in f:
            words = line.split()
            if len(words) != 18 or words[0] != "anim":
                continue
            frame, time, name = int(words[1]), float(words[2]), words[3]
            if name not in timelines:
                failures.append(f"frame {frame}: no sprite named {name} in the keys")
                continue
            seen += 1
            pose = timelines[name].pose(frame, time)
            expected = np.concatenate([pose["position"], pose["rotation"], pose["scale"], pose["color"]])
            for field, actual, want in zip(fields, map(float, words[4:]), expected):
                if not close(actual, want):
                    failures.append(f"frame {frame} {name} {field}: logged {actual:.9g}, computed {want:.9g}")
            # Captured frame k shows the poses logged in frame k + 1 (the capture follows the
            # next update's animation).
            if 1 <= frame - 1 <= keys["frames"]:
                probes.extend(probes_for(keys, frame - 1, name, pose, sprites[name]))
    if seen == 0:
        print("animation-reference: the run logged no anim lines", file=sys.stderr)
        return 1
    frames = keys["frames"]
    with open(argv[3], "w") as f:
        f.write(f"frames {frames}\nscreen {keys['screen'][0]}x{keys['screen'][1]}\n")
        f.write("".join(p + "\n" for p in probes))
    for failure in failures:
        print("animation-reference: " + failure, file=sys.stderr)
    print(f"animation-reference: {seen} logged poses, {len(failures)} differences, {len(probes)} probes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
