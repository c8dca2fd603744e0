#!/usr/bin/python3
"""Checks an animation scene's run against values computed from its clips' keys alone.

Usage: /usr/bin/python3 tools/animation-reference.py <keys.json> <run output> <probes file>

keys.json is what WritePlayerData --animation-keys writes; the run output holds the
"anim <frame> <time> <name> px py pz qx qy qz qw sx sy sz r g b a" lines of Game.AnimationProbe.
For an animator scene (keys "kind": "animator") it also holds Game.AnimatorDriver's
"animator <frame> <state hash> <normalized time> <in transition>" lines, and the values come from
a model of the animator: the driver's parameters, the 1-D blend weights, the state times over the
blend trees' weighted durations, the transitions' progress and the mixers' weights (in 32-bit
floats, as the engine steps them, so an exit time is crossed in the same frame), the clips' keys,
the weighted values completed by the defaults, and root motion as the clip's steps with one
start-to-stop displacement at each loop; the state hashes and transition flags must be equal.
Every logged value must equal the computed one within 1e-5 (relative above 1). The pixel probes
of every frame (each sprite's centre and a point inside each edge, at the computed transform and
colour) are written to the probes file in KitProbeCheck's format. Exit 0 when all values agree,
1 with each difference on standard error, 2 on bad input.
"""
import json
import sys
import zlib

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


F = np.float32


def crc_signed(text):
    """A name's hash: the standard CRC-32 of its UTF-8 bytes read as a signed 32-bit integer."""
    value = zlib.crc32(text.encode("utf-8"))
    return value - (1 << 32) if value >= 1 << 31 else value


def animator_clip_values(clip, seconds):
    """The clip's values at its own time: each curve's Hermite value, keyed by what it drives."""
    values = {}
    for curve in clip["curves"]:
        value = hermite(curve["keys"], seconds)
        if curve["kind"] == "float":
            values[("float", curve["path"], curve["attribute"])] = np.array([value[0]])
        else:
            values[(curve["kind"], curve["path"])] = np.asarray(value[:3], dtype=np.float64)
    return values


def clip_seconds(clip, state_time):
    """A blend tree's clip at the state's normalized time: looping clips wrap."""
    length = clip_length(clip)
    n = float(state_time)
    if clip["loopTime"]:
        n = n - np.floor(n)
    else:
        n = min(max(n, 0.0), 1.0)
    return length * n


def mix(inputs, defaults):
    """Weighted values accumulated, each completed by its default for the weight of the inputs
    that lack it."""
    out = {}
    for key, default in defaults.items():
        acc = np.zeros_like(default)
        present = 0.0
        for weight, values in inputs:
            if key in values:
                acc = acc + weight * values[key]
                present += weight
        out[key] = acc + (1.0 - present) * default
    return out


class AnimatorModel:
    """One animator's layer-0 state machine, stepped frame by frame in 32-bit floats."""

    def __init__(self, controller, clips, driver):
        self.controller = controller
        self.clips = [clips[name] for name in controller["clips"]]
        self.driver = driver
        self.states = controller["states"]
        self.speed = F(0)
        self.trigger = False
        self.current, self.time = 0, F(0)
        self.transition = None  # (destination, progress, duration, next time)

    def blend_weights(self, state):
        """The leaves with weight: a 1-D tree's children by its thresholds, as the engine weighs
        them (the parameter clamped to the thresholds)."""
        motion = state["motion"]
        if "clip" in motion:
            return [(motion["clip"], F(1))]
        th = [F(v) for v in motion["thresholds"]]
        x = F(min(max(self.speed, th[0]), th[-1]))

        def child(i):
            b = th[i]
            if x >= b:
                if i + 1 == len(th):
                    return F(1)
                c = th[i + 1]
                if c < x:
                    return F(0)
            else:
                if i == 0:
                    return F(1)
                c = th[i - 1]
                if c > x:
                    return F(0)
            return F(1) if F(b - c) == 0 else F(F(x - c) / F(b - c))

        return [(clip, F(child(i) * F(1))) for i, clip in enumerate(motion["clips"]) if child(i) > 0]

    def duration(self, state):
        d, total = F(0), F(0)
        for clip, weight in self.blend_weights(state):
            d = F(d + F(abs(F(clip_length(self.clips[clip]))) * weight))
            total = F(total + weight)
        if total == 0:
            d = F(1)
        elif total < 1:
            d = F(d / total)
        return d if d != 0 else F(1)

    def exit_fires(self, e, p, c):
        """The exit time crossed this frame, with the overshoot past it."""
        if e > 1:
            return (True, F(c - e)) if p < e <= c else (False, F(0))
        P, C = F(np.trunc(p)), F(np.trunc(c))
        for k in (P, C):
            if F(p - k) < e <= F(c - k):
                return True, F(F(c - k) - e)
            if C == P:
                break
        return False, F(0)

    def step(self, frame, dt):
        d = self.driver
        if d["rampFirst"] <= frame <= d["rampLast"] and d["rampLast"] > d["rampFirst"]:
            self.speed = F(F(frame - d["rampFirst"]) / F(d["rampLast"] - d["rampFirst"]))
        if frame == d["jumpFrame"]:
            self.trigger = True
        state = self.states[self.current]
        current_duration = self.duration(state)
        previous = self.time
        self.time = F(self.time + F(F(F(1) * dt) / current_duration))
        started = False
        if self.transition is None:
            for t in state["transitions"]:
                if t["trigger"] is not None:
                    fired, offset = self.trigger, F(0)
                else:
                    fired, offset = self.exit_fires(F(t["exitTime"]), previous, self.time)
                if not fired:
                    continue
                if t["trigger"] is not None:
                    self.trigger = False
                destination = t["destination"]
                next_duration = self.duration(self.states[destination])
                next_time = F(F(0) + F(F(offset * current_duration) / next_duration))
                progress = F(F(F(0) + F(offset * current_duration)) / F(t["duration"]))
                self.transition = [destination, progress, F(t["duration"]), next_time]
                started = True
                break
        if self.transition is not None and not started:
            destination, progress, length, next_time = self.transition
            next_duration = self.duration(self.states[destination])
            progress = F(progress + F(F(F(F(dt * F(1)) / F(1)) + F(0)) / length))
            next_time = F(next_time + F(F(F(1) * dt) / next_duration))
            self.transition = [destination, progress, length, next_time]
        weight = F(0)
        if self.transition is not None:
            weight = F(min(max(self.transition[1], F(0)), F(1)))
        layers = [(self.current, self.time, F(1) - weight)]
        if self.transition is not None:
            layers.append((self.transition[0], self.transition[3], weight))
            if self.transition[1] >= 1:
                self.current, self.time = self.transition[0], self.transition[3]
                self.transition = None
        return layers

    def values(self, layers):
        inputs = []
        for state_index, state_time, state_weight in layers:
            for clip, weight in self.blend_weights(self.states[state_index]):
                clip_def = self.clips[clip]
                inputs.append((float(state_weight) * float(weight), animator_clip_values(clip_def, clip_seconds(clip_def, state_time))))
        return inputs


def root_position(clip, state_time):
    """The root's travel at the state's normalized time: the clip's value, one start-to-stop
    displacement for each loop completed."""
    keys = next(c["keys"] for c in clip["curves"] if c["kind"] == "position" and c["path"] == "")
    loops = np.floor(float(state_time))
    start, stop = hermite(keys, keys[0]["time"])[:3], hermite(keys, keys[-1]["time"])[:3]
    local = hermite(keys, clip_seconds(clip, state_time))[:3]
    return loops * (stop - start) + local - start


def frame_step(logged):
    """The frame's step from the difference of two logged (32-bit) times: the headless player's
    1/30 s, or its first frame's 0.02 s, exactly; any other step as logged."""
    for step in (1.0 / 30.0, 0.02):
        if abs(logged - step) < 1e-5:
            return F(step)
    return F(logged)


def animator_poses(keys, times):
    """Per sprite and frame its computed pose, from the logged frame times."""
    clips = {c["name"]: c for c in keys["clips"]}
    poses, states = {}, {}
    for sprite in keys["sprites"]:
        controller = keys["controllers"][sprite["controller"]]
        model = AnimatorModel(controller, clips, keys["driver"])
        machine = controller["machine"]
        rest = np.array(sprite["position"], dtype=np.float64)
        defaults = {("position", sprite["name"]): rest, ("scale", sprite["name"]): np.ones(3),
                    ("float", sprite["name"], "m_Color.r"): np.ones(1), ("float", sprite["name"], "m_Color.g"): np.ones(1),
                    ("float", sprite["name"], "m_Color.b"): np.ones(1), ("float", sprite["name"], "m_Color.a"): np.ones(1)}
        previous = None
        for frame in sorted(times):
            dt = F(0) if previous is None else frame_step(times[frame] - times[previous])
            previous = frame
            layers = model.step(frame, dt)
            states[(sprite["name"], frame)] = (crc_signed(machine + "." + model.states[model.current]["name"]), model.time,
                                               model.transition is not None)
            if sprite["rootMotion"]:
                position = rest + root_position(model.clips[0], model.time)
                scale, colour = np.ones(3), np.ones(4)
            else:
                # The sprite is the animator's child of the same name: its own curves' path.
                mixed = mix(model.values(layers), defaults)
                position, scale = mixed[("position", sprite["name"])], mixed[("scale", sprite["name"])]
                colour = np.array([mixed[("float", sprite["name"], "m_Color." + c)][0] for c in "rgba"])
            poses[(sprite["name"], frame)] = {"position": position, "rotation": np.array([0.0, 0.0, 0.0, 1.0]), "scale": scale,
                                              "color": colour, "flipX": False}
    return poses, states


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
    fields = ["px", "py", "pz", "qx", "qy", "qz", "qw", "sx", "sy", "sz", "r", "g", "b", "a"]
    failures, probes, seen = [], [], 0
    with open(argv[2]) as f:
        lines = [line.split() for line in f]
    if keys.get("kind") == "animator":
        times = {int(w[1]): float(w[2]) for w in lines if len(w) == 18 and w[0] == "anim"}
        poses, states = animator_poses(keys, times)
        sprites = {s["name"]: dict(s, darkLeftQuarter=False) for s in keys["sprites"]}
        for words in lines:
            if len(words) == 5 and words[0] == "animator":
                frame, logged_hash, logged_time, logged_flag = int(words[1]), int(words[2]), float(words[3]), words[4] == "1"
                want_hash, want_time, want_flag = states[(keys["sprites"][0]["name"], frame)]
                if logged_hash != want_hash:
                    failures.append(f"frame {frame}: logged state {logged_hash}, computed {want_hash}")
                if not close(logged_time, float(want_time)):
                    failures.append(f"frame {frame}: logged normalized time {logged_time:.9g}, computed {float(want_time):.9g}")
                if logged_flag != want_flag:
                    failures.append(f"frame {frame}: logged in transition {logged_flag}, computed {want_flag}")
        pose_of = lambda name, frame, time: poses.get((name, frame))
    else:
        timelines = {s["name"]: SpriteTimeline(s, {c["name"]: c for c in keys["clips"]}) for s in keys["sprites"]}
        sprites = {s["name"]: s for s in keys["sprites"]}
        pose_of = lambda name, frame, time: timelines[name].pose(frame, time) if name in timelines else None
    for words in lines:
        if len(words) != 18 or words[0] != "anim":
            continue
        frame, time, name = int(words[1]), float(words[2]), words[3]
        pose = pose_of(name, frame, time)
        if pose is None:
            failures.append(f"frame {frame}: no sprite named {name} in the keys")
            continue
        seen += 1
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
