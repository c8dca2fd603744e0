#!/usr/bin/python3
"""The particle scenes' motion, computed outside the engine.

    reference.py <scene> <run output> <probes out>

From the scene's settings (held here again, not read from the engine) and the particles
Game.ParticleStateProbe logged, checks with numpy in float32, as the engine computes:
  - the counts while no particle can have died: the burst whole in the first frame, then one
    rate particle each 1 / rate seconds of elapsed time;
  - the burst: every particle of the first frame left the emitter at the start speed along one
    of the burst-spread angles 360 / burst x k (one particle each), from a point of the circle's
    disc on that ray;
  - the motion between logged frames: each particle (matched by its random seed) stepped through
    the frames between, a frame of 1/30 s split into two steps of 1/60 s (under "Maximum Particle
    Timestep" 0.03), one of 0.02 s whole, each step adding gravity to the velocity and then the velocity to
    the position, within 1e-4 of the logged position and velocity, its age within 1e-5;
  - removal: a particle gone had reached the shortest lifetime, one still there not the longest,
    one new is no older than the frames between;
and writes probes of the captured frames from its own positions (captured frame k shows particle
frame k + 1): each particle's centre shows the particle colour, and points 4 pixels beside it
the background where no particle is near.
Exit 0 when all hold, 1 with each failure on standard error.
"""

import re
import sys

import numpy as np

f32 = np.float32

SCENES = {
    "ballistic": {
        "system": "Ballistic",
        "frames": 90, "width": 320, "height": 240,
        # The camera's centre and its pixels a unit.
        "view": (0.0, -5.0, 10.0),
        "background": (16, 24, 40, 255),
        "colour": (255, 160, 40, 255),
        "rate": 20.0, "burst": 12, "radius": 1.0, "speed": 4.0,
        "lifetime": (1.5, 2.5),
        "gravity": -9.81 * 0.5,
        # The headless clock: the first two frames' deltas are the fixed step 0.02 s (the first
        # at time 0), every later one 1/30 s.
        "early_frames": 2, "early_delta": 0.02, "delta": 1.0 / 30.0, "max_step": 0.03,
    },
}

LINE = re.compile(r"^particles: (\d+) (\S+) (?:count (\d+)|seed (\d+) position (\S+) (\S+) (\S+) velocity (\S+) (\S+) (\S+) age (\S+))$")

failures = []


def fail(text):
    failures.append(text)


def read_states(path, system):
    """{frame: (count, {seed: (position, velocity, age)})} from the run's output."""
    states = {}
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = LINE.match(line.rstrip("\n"))
            if match is None or match.group(2) != system:
                continue
            frame = int(match.group(1))
            count, particles = states.setdefault(frame, [None, {}])
            if match.group(3) is not None:
                states[frame][0] = int(match.group(3))
                continue
            seed = int(match.group(4))
            if seed in particles:
                fail(f"frame {frame}: seed {seed} twice")
            values = [f32(float(v)) for v in match.group(5, 6, 7, 8, 9, 10, 11)]
            particles[seed] = (np.array(values[0:3], dtype=f32), np.array(values[3:6], dtype=f32), values[6])
    return states


def delta(scene, frame):
    return scene["early_delta"] if frame <= scene["early_frames"] else scene["delta"]


def elapsed(scene, frame):
    return sum(delta(scene, f) for f in range(1, frame + 1))


def steps_of(scene, frame):
    d = delta(scene, frame)
    n = int(np.ceil(d / scene["max_step"])) if d > scene["max_step"] else 1
    return [f32(d / n)] * n


def advance(scene, position, velocity, age, first, last):
    """The state after frames first + 1 .. last, in float32."""
    gravity = np.array([0.0, scene["gravity"], 0.0], dtype=f32)
    p, v, a = position.copy(), velocity.copy(), f32(age)
    for frame in range(first + 1, last + 1):
        for h in steps_of(scene, frame):
            v = (v + gravity * h).astype(f32)
            a = f32(a + h)
            p = (p + v * h).astype(f32)
    return p, v, a


def check_counts(scene, states):
    shortest = scene["lifetime"][0]
    for frame, (count, particles) in sorted(states.items()):
        if count != len(particles):
            fail(f"frame {frame}: count {count} but {len(particles)} particle lines")
        t = elapsed(scene, frame)
        if t < shortest:
            expected = scene["burst"] + int(np.floor(t * scene["rate"] + 1e-6))
            if count != expected:
                fail(f"frame {frame}: {count} particles, the reference {expected} ({scene['burst']} of the burst, the rate's over {t:.5f} s)")


def check_burst(scene, states):
    if 1 not in states:
        fail("no particles logged after the first frame")
        return
    gravity = np.array([0.0, scene["gravity"], 0.0], dtype=np.float64)
    angles = []
    for seed, (p, v, age) in states[1][1].items():
        a = float(age)
        v0 = v.astype(np.float64) - gravity * a
        if abs(np.linalg.norm(v0) - scene["speed"]) > 1e-4:
            fail(f"frame 1: seed {seed} left at speed {np.linalg.norm(v0):.6f}, not {scene['speed']}")
        # One step of its age: the start point is back along the start velocity, then gravity.
        start = p.astype(np.float64) - (v0 + gravity * a) * a
        direction = v0 / np.linalg.norm(v0)
        radius = float(np.dot(start, direction))
        across = np.linalg.norm(start - direction * radius)
        if across > 1e-4 or radius < -1e-4 or radius > scene["radius"] + 1e-4 or abs(start[2]) > 1e-6:
            fail(f"frame 1: seed {seed} did not start on its ray inside the circle (start {start}, radius {radius:.6f})")
        angles.append(np.degrees(np.arctan2(v0[1], v0[0])) % 360.0)
    step = 360.0 / scene["burst"]
    slots = sorted(int(round(a / step)) % scene["burst"] for a in angles)
    off = max((abs(((a + step / 2) % step) - step / 2) for a in angles), default=0.0)
    if slots != list(range(scene["burst"])) or off > 1e-3:
        fail(f"frame 1: the burst's directions {sorted(angles)} are not one each of every {step} degrees")


def check_motion(scene, states):
    frames = sorted(states)
    lo, hi = scene["lifetime"]
    for first, last in zip(frames, frames[1:]):
        before, after = states[first][1], states[last][1]
        gap = elapsed(scene, last) - elapsed(scene, first)
        for seed, (p, v, age) in before.items():
            q, w, b = advance(scene, p, v, age, first, last)
            if seed not in after:
                if b < lo - 1e-4:
                    fail(f"frame {last}: seed {seed} is gone at age {b:.6f}, before the shortest lifetime {lo}")
                continue
            shown_p, shown_v, shown_age = after[seed]
            if np.max(np.abs(shown_p - q)) > 1e-4 or np.max(np.abs(shown_v - w)) > 1e-4 or abs(shown_age - b) > 1e-5:
                fail(f"frame {last}: seed {seed} at {shown_p} moving {shown_v} age {shown_age}; the reference {q} {w} {b}")
            if shown_age > hi + 1e-4:
                fail(f"frame {last}: seed {seed} lives at age {shown_age}, past the longest lifetime {hi}")
        for seed, (p, v, age) in after.items():
            if seed not in before and age > gap + 1e-5:
                fail(f"frame {last}: seed {seed} is new but aged {age} over {gap:.6f} s")


def pixel(scene, position):
    x, y, ppu = scene["view"]
    return (int(np.floor(scene["width"] * 0.5 + (float(position[0]) - x) * ppu)),
            int(np.floor(scene["height"] * 0.5 + (float(position[1]) - y) * ppu)))


def probes(scene, states):
    """Probes of each logged frame after the first from the particles the reference moved there.
    The player updates once before its first capture: captured frame k shows particle frame k + 1."""
    lines = [f"frames {scene['frames']}", f"screen {scene['width']}x{scene['height']}"]
    frames = sorted(states)
    _, _, ppu = scene["view"]
    colour, background = scene["colour"], scene["background"]
    for first, last in zip(frames, frames[1:]):
        shown = [pixel(scene, p) for p, _, _ in states[last][1].values()]
        centres = []
        for seed, (p, v, age) in states[first][1].items():
            if seed in states[last][1]:
                centres.append((seed, advance(scene, p, v, age, first, last)[0]))
        for seed, position in centres:
            x, y = pixel(scene, position)
            if 0 <= x < scene["width"] and 0 <= y < scene["height"]:
                lines.append(f"probe {last - 1} {x} {y} {' '.join(map(str, colour))} 0 particle {seed}'s centre")
            sx = scene["width"] * 0.5 + (float(position[0]) - scene["view"][0]) * ppu
            sy = scene["height"] * 0.5 + (float(position[1]) - scene["view"][1]) * ppu
            for dx, dy in ((4, 0), (-4, 0), (0, 4), (0, -4)):
                bx, by = int(np.floor(sx + dx)), int(np.floor(sy + dy))
                # Clear of every particle drawn there: a quad reaches 1 pixel from its centre.
                near = any(abs(bx + 0.5 - cx - 0.5) < 3 and abs(by + 0.5 - cy - 0.5) < 3 for cx, cy in shown)
                if not near and 0 <= bx < scene["width"] and 0 <= by < scene["height"]:
                    lines.append(f"probe {last - 1} {bx} {by} {' '.join(map(str, background))} 0 beside particle {seed}")
    return lines


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in SCENES:
        print(f"usage: reference.py <{' | '.join(SCENES)}> <run output> <probes out>", file=sys.stderr)
        return 2
    scene = SCENES[sys.argv[1]]
    states = read_states(sys.argv[2], scene["system"])
    for frame in (1, 10, 30, 90):
        if frame <= scene["frames"] and frame not in states:
            fail(f"no particles logged after frame {frame}")
    check_counts(scene, states)
    check_burst(scene, states)
    check_motion(scene, states)
    with open(sys.argv[3], "w", encoding="utf-8") as out:
        out.write("\n".join(probes(scene, states)) + "\n")
    for text in failures:
        print(text, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
