#!/usr/bin/python3
"""The particle scenes' emission and motion, computed outside the engine.

    reference.py <scene> <run output> <probes out>

From the scene's settings alone (held here again, not read from the engine) it plays the scene's
system with numpy in float32, as the engine computes:
  - the random generators: four-lane 128-bit xorshift, lane k seeded from seed + 367 k, the
    start values' generator and the shape's each seeded from the system's seed; a group of four
    new particles draws, from the start values' generator, the random seeds and then one value
    each for the lifetime, size, rotation and colour, and from the shape's one value for the
    circle's radius;
  - the headless clock: the system's first update is one frame before the probe's first line,
    the first three updates last 0.02 s and every later one 1/30 s, which "Maximum Particle
    Timestep" 0.03 splits into two steps of 1/60 s;
  - each step: the live particles first (the module pass: gravity into the velocity, and for the
    scenes that have them the orbit's turn over the step into the animated velocity, the force
    into the velocity, the velocity limit with its dampen and drag on velocity plus animated
    velocity; then aging, both velocities into the position, removal past their lifetime), then
    emission: the rate's count carried between
    steps, the bursts whose time the step reaches, the new particles of the batch spread evenly
    around the circle (BurstSpread: k / n of the arc), the rate particles spread back over the
    step by the carry (fraction interval x (carry + k)) and the burst's born at its end, each
    stepped by its own share;
for the bounce scene, after each step's removal, the ground plane's response to the particles within
their radius of it (lifetime loss, the kill below the least speed, the position and velocity
reflected about the plane with the bounce), and the three particles of the death burst of every
parent that died into the spark system, which steps them from the frame after it had none (it
stops once empty) or else in the same frame;
and compares the particles Game.ParticleStateProbe logged after its frames 1, 10, 30 and 90 with
its own: the same count and random seeds, each particle's position and velocity within 1e-4,
its age within 1e-5, and the spark system's count. It writes probes of captured frames from its own positions (captured frame
k shows the probe's frame k + 1; the run's last frame steps no particle, so its capture gets no
probes): each particle's centre in the particle colour, points 4 pixels beside it the
background where no particle is near.
Exit 0 when all hold, 1 with each failure on standard error.
"""

import re
import sys

import numpy as np

f32 = np.float32
MASK = 0xFFFFFFFF

SCENES = {
    "ballistic": {
        "system": "Ballistic",
        "frames": 90, "width": 320, "height": 240,
        # The camera's centre and its pixels a unit.
        "view": (0.0, -5.0, 10.0),
        "background": (16, 24, 40, 255),
        "colour": (255, 160, 40, 255),
        "seed": 12345, "duration": 3.0,
        "rate": 20.0, "burst": 12, "radius": 1.0, "thickness": 1.0, "speed": 4.0,
        "lifetime": (1.5, 2.5),
        "gravity": -9.81, "gravity_modifier": 0.5,
        # The updates before the probe's first line, the early updates of the fixed step and
        # the later frames' delta.
        "updates_before": 1, "early_updates": 3, "early_delta": 0.02, "delta": 1.0 / 30.0, "max_step": 0.03,
        "logged": (1, 10, 30, 90),
    },
}
# The ballistic system again with its motion modules: a force over lifetime (x 2, y a curve from 0
# to -3 over the life, read as -3 beside the constant x), a velocity limit of magnitude 3 (dampen 0.5, drag 0.5 by the particle's
# cross-section and squared speed) and an orbit about its local y axis at 1 radian a second
# around (1, 0, 0). It sits at z 10, so the orbit's swing towards the camera stays in view.
SCENES["forces"] = dict(SCENES["ballistic"], system="Forces", force=(2.0, -3.0), size=0.2,
                        limit={"magnitude": 3.0, "dampen": 0.5, "drag": 0.5},
                        orbit={"speed": (0.0, 1.0, 0.0), "offset": (1.0, 0.0, 0.0)})

# The ballistic system over a ground plane at y -6 (bounce 0.5, no dampen, a fifth of the life
# lost a hit, killed below 0.5 units a second), each death bursting 3 sparks (world space,
# along the parent's motion at 1 to 3 units a second, half gravity, half a second).
SCENES["bounce"] = dict(SCENES["ballistic"], system="Bounce", size=0.2,
                        plane={"y": -6.0, "bounce": 0.5, "dampen": 0.0, "loss": 0.2, "min_kill": 0.5, "max_kill": 10000.0},
                        child={"system": "Sparks", "burst": 3, "lifetime": 0.5, "speed": (1.0, 3.0), "gravity_modifier": 0.5,
                               "size": 0.3})

LINE = re.compile(r"^particles: (\d+) (\S+) (?:count (\d+)|seed (\d+) position (\S+) (\S+) (\S+) velocity (\S+) (\S+) (\S+) age (\S+))$")

failures = []


def fail(text):
    failures.append(text)


class Random4:
    """Four 128-bit xorshift generators stepped together, lane k seeded from seed + 367 k."""

    UNIT = np.frombuffer(np.uint32(0x34000001).tobytes(), dtype=f32)[0]

    def __init__(self, seed):
        self.lanes = []
        for k in range(4):
            x = (seed + 367 * k) & MASK
            y = (x * 1812433253 + 1) & MASK
            z = (y * 1812433253 + 1) & MASK
            w = (z * 1812433253 + 1) & MASK
            self.lanes.append([x, y, z, w])

    def draw(self):
        """One step of every lane: the four new w words."""
        words = []
        for lane in self.lanes:
            x, y, z, w = lane
            t = (x ^ (x << 11)) & MASK
            new = w ^ (w >> 19) ^ t ^ (t >> 8)
            lane[:] = [y, z, w, new]
            words.append(new)
        return words

    def fractions(self):
        """One step of every lane as floats in [0, 1]."""
        return [f32(f32(w & 0x7FFFFF) * self.UNIT) for w in self.draw()]


class Particle:
    def __init__(self, seed, lifetime, position, velocity):
        self.seed = seed
        self.lifetime = lifetime
        self.inverse = f32(f32(1.0) / lifetime)
        self.position = position
        self.velocity = velocity
        self.percent = f32(0.0)
        self.age = 0.0

    def step(self, scene, gravity, h):
        """The module pass at the step's start (gravity, the orbit into the animated velocity,
        the force, the velocity limit), aging, then the velocity and the animated velocity into
        the position over h seconds."""
        self.velocity = (self.velocity + (gravity * h).astype(f32)).astype(f32)
        t = f32(self.percent * f32(0.01))
        animated = np.zeros(3, dtype=f32)
        if "orbit" in scene:
            animated = orbital_velocity(scene["orbit"], self.position, f32(h))
        if "force" in scene:
            # The three axes take x's kind: beside a constant x, y's curve reads as its
            # multiplier alone.
            force = np.array([f32(scene["force"][0]), f32(scene["force"][1]), 0.0], dtype=f32)
            self.velocity = (self.velocity + (force * h).astype(f32)).astype(f32)
        if "limit" in scene:
            self.velocity = limited_velocity(scene["limit"], f32(scene["size"]), self.velocity, animated, f32(h))
        self.percent = min(f32(self.percent + f32(f32(h * f32(100.0)) * self.inverse)), f32(100.00001))
        self.position = (self.position + ((self.velocity + animated).astype(f32) * h).astype(f32)).astype(f32)
        self.age += float(h)


def collide(particle, scene, h):
    """The ground plane's response to a particle within its radius of it, moving across it or not."""
    plane = scene["plane"]
    if h < f32(0.000001):
        return
    p, v = particle.position, particle.velocity
    # The plane (0, 1, 0) through (0, y, 0): its distance is -y, every dot product its y part.
    distance = f32(p[1] + f32(-plane["y"]))
    radius = f32(f32(scene["size"]) * f32(0.5))
    if distance > radius:
        return
    s = v[1]
    if s == f32(0.0):
        return
    t = f32(f32(-f32(distance - radius)) / s)
    q = (p + (v * t).astype(f32)).astype(f32)
    bounce = f32(f32(1.0) - f32(plane["bounce"]))
    dampen = f32(f32(1.0) - f32(plane["dampen"]))
    old = particle.percent
    percent = f32(old + f32(f32(plane["loss"]) * f32(100.0)))
    speed2 = f32(f32(f32(v[0] * v[0]) + f32(v[1] * v[1])) + f32(v[2] * v[2]))
    low, high = f32(plane["min_kill"]), f32(plane["max_kill"])
    if percent > f32(100.0) or speed2 < f32(low * low) or speed2 > f32(high * high):
        percent = f32(100.00001)
    particle.percent = percent
    o = (p - q).astype(f32)
    o[1] = f32(o[1] - f32(f32(2.0) * o[1]))
    o = (o * dampen).astype(f32)
    o[1] = f32(o[1] - f32(bounce * o[1]))
    particle.position = (q + o).astype(f32)
    w = v.copy()
    w[1] = f32(w[1] - f32(f32(2.0) * w[1]))
    w = (w * dampen).astype(f32)
    w[1] = f32(w[1] - f32(bounce * w[1]))
    particle.velocity = w


class Sparks:
    """The death bursts' system: each parent's death gives it its burst where the parent died,
    moving along the parent's motion. Its steps are the engine's; the speed of each spark is a
    draw the reference does not make, so a spark is followed at both ends of the speed range."""

    def __init__(self, scene):
        self.scene = scene
        child = scene["child"]
        self.gravity = np.array([0.0, f32(f32(scene["gravity"]) * f32(child["gravity_modifier"])), 0.0], dtype=f32)
        self.lifetime = f32(child["lifetime"])
        self.sparks = []  # (ageing particle, slowest, fastest)
        self.pending = f32(0.0)
        self.playing = False

    def born(self, position, velocity):
        child = self.scene["child"]
        speed = np.sqrt(f32(np.dot(velocity, velocity)), dtype=f32)
        direction = (velocity / speed).astype(f32) if speed >= f32(0.00001) else np.array([0.0, 0.0, 1.0], dtype=f32)
        for _ in range(child["burst"]):
            ends = [Particle(0, self.lifetime, position.copy(), (direction * f32(s)).astype(f32)) for s in child["speed"]]
            self.sparks.append(ends)

    def update(self, dt):
        """One frame of dt seconds (0 while it was not playing: nothing steps)."""
        if dt == 0.0:
            return
        limit = f32(self.scene["max_step"])
        step = f32(dt / f32(np.ceil(dt / limit))) if dt > limit else dt
        self.pending = f32(self.pending + dt)
        while self.pending >= f32(0.000001):
            c = min(self.pending, step)
            for ends in self.sparks:
                for p in ends:
                    p.step({}, self.gravity, c)
            self.sparks = [ends for ends in self.sparks if ends[0].percent <= f32(100.0)]
            self.pending = f32(self.pending - c)


def sin_turn(u):
    """sin(2 pi u) on [-0.25, 0.25] by the orbit's polynomial."""
    u2 = f32(u * u)
    u4 = f32(u2 * u2)
    u8 = f32(u4 * u4)
    inner = f32(f32(f32(6.283185) - f32(f32(41.34166) * u2)) + f32(u4 * f32(f32(81.60182) - f32(f32(76.56862) * u2))))
    return f32(u * f32(inner + f32(f32(39.65703) * u8)))


def nearest(x):
    c = f32(np.copysign(f32(8388608.0), x))
    return f32(f32(x + c) - c)


def sin_cos(radians):
    turns = f32(radians * f32(0.15915494))
    quarter = f32(0.25)
    cosine = sin_turn(f32(quarter - abs(f32(turns - nearest(turns)))))
    shifted = f32(turns - quarter)
    return sin_turn(f32(quarter - abs(f32(shifted - nearest(shifted))))), cosine


def orbital_velocity(orbit, position, h):
    """The turn about the orbit's centre over h as a velocity: R = Ry Rx Rz, identity frames."""
    (sx, cx), (sy, cy), (sz, cz) = (sin_cos(f32(h * f32(w))) for w in orbit["speed"])
    rows = np.array([[cy * cz + sx * sy * sz, sx * sy * cz - cy * sz, cx * sy],
                     [cx * sz, cx * cz, -sx],
                     [cy * sx * sz - sy * cz, cy * sx * cz + sy * sz, cx * cy]], dtype=f32)
    place = (position - np.array(orbit["offset"], dtype=f32)).astype(f32)
    turned = np.array([f32(f32(f32(r[0] * place[0]) + f32(r[1] * place[1])) + f32(r[2] * place[2])) for r in rows], dtype=f32)
    inverse = f32(f32(1.0) / h) if h > f32(1e-6) else f32(0.0)
    return ((turned - place).astype(f32) * inverse).astype(f32)


def limited_velocity(limit, size, velocity, animated, h):
    """The magnitude limit pulling the excess back by 1 - (1 - dampen)^(30 h), then the drag by
    the cross-section pi (size / 2)^2 and the squared speed; the velocity takes the change."""
    k = f32(f32(1.0) - np.power(f32(f32(1.0) - f32(limit["dampen"])), f32(f32(30.0) * h), dtype=f32))
    v = (velocity + animated).astype(f32)
    q = f32(np.dot(v, v))
    s = np.sqrt(q, dtype=f32)
    top = f32(limit["magnitude"])
    pulled = f32(s + f32(k * f32(top - s))) if s > top else s
    unit = f32(f32(1.0) / s) if q > f32(1e-30) else f32(0.0)
    velocity = ((v * unit).astype(f32) * pulled - animated).astype(f32)
    v = (velocity + animated).astype(f32)
    s = np.sqrt(f32(np.dot(v, v)), dtype=f32)
    drag = f32(f32(limit["drag"]) * f32(f32(f32(np.pi * 0.25) * size) * size))
    drag = f32(drag * f32(s * s))
    slowed = max(f32(s - f32(h * drag)), f32(0.0))
    scale = f32(slowed / s) if s > f32(1e-15) else f32(0.0)
    return ((v * scale).astype(f32) - animated).astype(f32)


class System:
    """The scene's system played from its settings."""

    def __init__(self, scene):
        self.scene = scene
        self.initial = Random4(scene["seed"])
        self.shape = Random4(scene["seed"])
        self.gravity = np.array([0.0, f32(f32(scene["gravity"]) * f32(scene["gravity_modifier"])), 0.0], dtype=f32)
        self.particles = []
        self.playback = f32(0.0)
        self.pending = f32(0.0)
        self.carry = f32(0.0)
        self.interval = f32(0.0)
        self.updates = 0
        self.deaths = []  # (position, velocity) of each particle removed in the last update

    def delta(self):
        early = self.updates < self.scene["early_updates"]
        return f32(self.scene["early_delta"] if early else self.scene["delta"])

    def update(self):
        """One frame: the pending time in steps of at most the maximum particle timestep."""
        dt = self.delta()
        self.updates += 1
        limit = f32(self.scene["max_step"])
        step = f32(dt / f32(np.ceil(dt / limit))) if dt > limit else dt
        self.pending = f32(self.pending + dt)
        self.deaths = []
        while self.pending >= f32(0.000001):
            c = min(self.pending, step)
            t0 = self.playback
            self.playback = f32(self.playback + c)
            for p in self.particles:
                p.step(self.scene, self.gravity, c)
            self.deaths += [(p.position.copy(), p.velocity.copy()) for p in self.particles if p.percent > f32(100.0)]
            self.particles = [p for p in self.particles if p.percent <= f32(100.0)]
            if "plane" in self.scene:
                for p in self.particles:
                    collide(p, self.scene, c)
            self.emit_over_time(t0, self.playback, c)
            self.pending = f32(self.pending - c)

    def emit_over_time(self, t0, t1, c):
        amount = f32(f32(t1 - t0) * f32(self.scene["rate"]))
        # One burst at time 0 of one cycle, sure to fire: the step that starts at 0 has it.
        bursts = self.scene["burst"] if t0 <= 0.0 < t1 else 0
        self.carry = f32(self.carry + amount)
        rate_count = int(self.carry)
        self.carry = f32(self.carry - f32(rate_count))
        self.interval = f32(1.0) if amount < f32(0.0001) else f32(f32(1.0) / amount)
        if rate_count + bursts > 0:
            self.emit(rate_count + bursts, rate_count, c)

    def emit(self, n, spread, c):
        """A batch of n new particles, the first `spread` from the rate, at the end of a step c."""
        low, high = (f32(v) for v in self.scene["lifetime"])
        radius, thickness = f32(self.scene["radius"]), f32(self.scene["thickness"])
        arc = f32(f32(360.0) * f32(0.017453292))
        inner = f32(f32(1.0) - thickness) * f32(f32(1.0) - thickness)
        speed = f32(self.scene["speed"])
        for group in range(0, n, 4):
            seeds = self.initial.draw()
            lifetimes, _sizes, _rotations, _colours = (self.initial.fractions() for _ in range(4))
            circle = self.shape.fractions()
            for lane in range(4):
                k = group + lane
                if k >= n:
                    continue
                lifetime = max(f32(low + f32(lifetimes[lane] * f32(high - low))), f32(0.00001))
                theta = f32(f32(f32(k) * f32(f32(1.0) / f32(n))) * arc)
                rho = np.sqrt(f32(inner + f32(f32(f32(1.0) - inner) * circle[lane])), dtype=f32)
                direction = np.array([np.cos(theta, dtype=f32), np.sin(theta, dtype=f32), 0.0], dtype=f32)
                position = (direction * f32(radius * rho)).astype(f32)
                p = Particle(seeds[lane], lifetime, position, (direction * speed).astype(f32))
                share = f32(self.interval * f32(self.carry + f32(k))) if k < spread else f32(0.0)
                share = min(max(share, f32(0.000001)), f32(1.0))
                p.step(self.scene, self.gravity, f32(share * c))
                self.particles.append(p)


def read_states(path, system):
    """{frame: (count, {seed: (position, velocity, age)})} from the run's output."""
    states = {}
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = LINE.match(line.rstrip("\n"))
            if match is None or match.group(2) != system:
                continue
            frame = int(match.group(1))
            particles = states.setdefault(frame, [None, {}])[1]
            if match.group(3) is not None:
                states[frame][0] = int(match.group(3))
                continue
            seed = int(match.group(4))
            if seed in particles:
                fail(f"frame {frame}: seed {seed} twice")
            values = [f32(float(v)) for v in match.group(5, 6, 7, 8, 9, 10, 11)]
            particles[seed] = (np.array(values[0:3], dtype=f32), np.array(values[3:6], dtype=f32), values[6])
    return states


def logged_age(scene, p):
    """The age the probe logs: the seconds stepped, or where hits took life away, the start
    lifetime less the remaining one as the particle record has them."""
    if "plane" not in scene:
        return p.age
    start = f32(f32(1.0) / p.inverse)
    remaining = f32(start * f32(f32(1.0) - f32(p.percent * f32(0.01))))
    return float(f32(start - remaining))


def play(scene):
    """{probe frame: [particles]} for every probe frame up to one past the captured frames, and
    for a scene with sparks {probe frame: (count, [(slowest, fastest) positions])}."""
    system = System(scene)
    sparks = Sparks(scene) if "child" in scene else None

    def update():
        # The sparks step by the frame's delta only when they had particles at the last frame's end.
        dt = system.delta()
        system.update()
        if sparks is not None:
            for position, velocity in system.deaths:
                sparks.born(position, velocity)
            sparks.update(dt if sparks.playing else 0.0)
            sparks.playing = bool(sparks.sparks)

    for _ in range(scene["updates_before"]):
        update()
    frames, children = {}, {}
    for frame in range(1, scene["frames"] + 2):
        update()
        frames[frame] = [(p.seed, p.position.copy(), p.velocity.copy(), logged_age(scene, p), p.percent) for p in system.particles]
        if sparks is not None:
            children[frame] = (len(sparks.sparks), [(a.position.copy(), b.position.copy()) for a, b in sparks.sparks])
    return frames, children


def compare_children(scene, logged, children):
    for frame in scene["logged"]:
        if frame > scene["frames"]:
            continue
        if frame not in logged:
            fail(f"no sparks logged after frame {frame}")
            continue
        count, shown = logged[frame]
        if count != len(shown):
            fail(f"frame {frame}: {count} sparks but {len(shown)} spark lines")
        if count != children[frame][0]:
            fail(f"frame {frame}: {count} sparks, the reference {children[frame][0]}")


def compare(scene, logged, computed):
    for frame in scene["logged"]:
        if frame > scene["frames"]:
            continue
        if frame not in logged:
            fail(f"no particles logged after frame {frame}")
            continue
        count, shown = logged[frame]
        if count != len(shown):
            fail(f"frame {frame}: count {count} but {len(shown)} particle lines")
        mine = {seed: (p, v, age) for seed, p, v, age, _ in computed[frame]}
        if count != len(mine):
            fail(f"frame {frame}: {count} particles, the reference {len(mine)}")
        for seed in sorted(set(mine) - set(shown)):
            fail(f"frame {frame}: the reference's particle of seed {seed} is not logged")
        for seed in sorted(set(shown) - set(mine)):
            fail(f"frame {frame}: the logged particle of seed {seed} is not the reference's")
        for seed in sorted(set(shown) & set(mine)):
            p, v, age = shown[seed]
            q, w, b = mine[seed]
            if np.max(np.abs(p - q)) > 1e-4 or np.max(np.abs(v - w)) > 1e-4 or abs(float(age) - b) > 1e-5:
                fail(f"frame {frame}: seed {seed} at {p} moving {v} age {age}; the reference {q} {w} {b:.9g}")


def pixel(scene, position):
    x, y, ppu = scene["view"]
    return (scene["width"] * 0.5 + (float(position[0]) - x) * ppu, scene["height"] * 0.5 + (float(position[1]) - y) * ppu)


def near_segment(point, ends, reach):
    """Whether point lies within reach pixels of the segment between the two ends."""
    (px, py), (ax, ay), (bx, by) = point, ends[0], ends[1]
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    u = 0.0 if length2 == 0.0 else min(max(((px - ax) * dx + (py - ay) * dy) / length2, 0.0), 1.0)
    cx, cy = ax + u * dx, ay + u * dy
    return (px - cx) ** 2 + (py - cy) ** 2 < reach * reach


def probes(scene, computed, children):
    """Probes of captured frames: the first, each one before a logged frame and every tenth, but
    the last. No probe lies where a spark may be drawn."""
    lines = [f"frames {scene['frames']}", f"screen {scene['width']}x{scene['height']}"]
    colour, background = scene["colour"], scene["background"]
    captured = sorted({1, *(f - 1 for f in scene["logged"] if f > 1), *range(10, scene["frames"], 10)})
    for capture in captured:
        # A particle a hit killed stays until the next step, but is not drawn.
        centres = [(seed, pixel(scene, p)) for seed, p, _, _, percent in computed[capture + 1] if percent < f32(100.0)]
        segments = [(pixel(scene, a), pixel(scene, b)) for a, b in children.get(capture + 1, (0, []))[1]]

        def clear_of_sparks(px, py):
            return not any(near_segment((px + 0.5, py + 0.5), ends, 4.0) for ends in segments)

        for seed, (sx, sy) in centres:
            x, y = int(np.floor(sx)), int(np.floor(sy))
            if 0 <= x < scene["width"] and 0 <= y < scene["height"] and clear_of_sparks(x, y):
                lines.append(f"probe {capture} {x} {y} {' '.join(map(str, colour))} 0 particle {seed}'s centre")
            for dx, dy in ((4, 0), (-4, 0), (0, 4), (0, -4)):
                bx, by = int(np.floor(sx + dx)), int(np.floor(sy + dy))
                # Clear of every particle drawn there: a quad reaches 1 pixel from its centre.
                near = any(abs(bx + 0.5 - cx) < 2.5 and abs(by + 0.5 - cy) < 2.5 for _, (cx, cy) in centres)
                if not near and 0 <= bx < scene["width"] and 0 <= by < scene["height"] and clear_of_sparks(bx, by):
                    lines.append(f"probe {capture} {bx} {by} {' '.join(map(str, background))} 0 beside particle {seed}")
    return lines


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in SCENES:
        print(f"usage: reference.py <{' | '.join(SCENES)}> <run output> <probes out>", file=sys.stderr)
        return 2
    scene = SCENES[sys.argv[1]]
    computed, children = play(scene)
    compare(scene, read_states(sys.argv[2], scene["system"]), computed)
    if "child" in scene:
        compare_children(scene, read_states(sys.argv[2], scene["child"]["system"]), children)
    with open(sys.argv[3], "w", encoding="utf-8") as out:
        out.write("\n".join(probes(scene, computed, children)) + "\n")
    for text in failures:
        print(text, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
