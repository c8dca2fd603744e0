#!/usr/bin/python3
"""The animated particle scene's clip, checked frame by frame outside the engine.

    animated.py animated <run output> <probes out>

The clip's two curves are held here again (AnimatedScene.cpp writes them): over its 2 s loop
"VelocityModule.x.scalar" runs in straight lines from 16 to -16 (at 1 s) and back, and
"ColorModule.enabled" is 1 from 0.5 s to 1.5 s, else 0 (stepped keys). Game.ParticleStateProbe
logs, after every frame k (1 to 91: the player's closing update after the 90th capture is one
more), the clip's time t_k (its state's time) and the one particle. With
dt_k = t_k - t_(k-1), the particle moves by the x speed of the clip at t_k:
x_k - x_(k-1) = v(t_k mod 2) dt_k within 1e-4, y and z stay 0; the speeds seen must span both
signs. The probes written: the particle's centre in captured frame k - 1 (which shows the
probe's frame k) red (255, 64, 64) while the clip holds the tint on at t_k, else white, each
state seen; frames whose time lies within 1e-4 s of a switch are left out. Exit 0 when all hold, 1 with each failure on standard error.
"""

import re
import sys

NAME = "Driven"
FRAMES, WIDTH, HEIGHT = 90, 320, 240
VIEW = (0.0, 0.0, 10.0)  # the camera's centre and its pixels a unit
LENGTH = 2.0
SPEED = 16.0
SWITCHES = (0.5, 1.5)
TINTED, WHITE = (255, 64, 64, 255), (255, 255, 255, 255)

TIME = re.compile(rf"^particles: (\d+) {NAME} animation time (\S+)$")
PARTICLE = re.compile(rf"^particles: (\d+) {NAME} seed \d+ position (\S+) (\S+) (\S+) velocity \S+ \S+ \S+ age \S+$")
COUNT = re.compile(rf"^particles: (\d+) {NAME} count (\d+)$")


def speed(t):
    t %= LENGTH
    return SPEED - 2.0 * SPEED * t if t <= 1.0 else -SPEED + 2.0 * SPEED * (t - 1.0)


def tinted(t):
    t %= LENGTH
    return SWITCHES[0] <= t < SWITCHES[1]


def main():
    if len(sys.argv) != 4 or sys.argv[1] != "animated":
        sys.stderr.write("usage: animated.py animated <run output> <probes out>\n")
        return 2
    times, positions, counts = {}, {}, {}
    with open(sys.argv[2], encoding="utf-8") as output:
        for line in output:
            line = line.rstrip("\n")
            if match := TIME.match(line):
                times[int(match.group(1))] = float(match.group(2))
            elif match := COUNT.match(line):
                counts[int(match.group(1))] = int(match.group(2))
            elif match := PARTICLE.match(line):
                positions[int(match.group(1))] = tuple(float(match.group(i)) for i in (2, 3, 4))
    failures = []
    # The player's closing update after the last capture logs one frame more.
    last = FRAMES + 1
    if sorted(times) != list(range(1, last + 1)):
        failures.append(f"the probe logged the clip's time after frames {sorted(times)[:5]}... ({len(times)} of {last})")
    missing = [k for k in range(2, last + 1) if counts.get(k) != 1 or k not in positions]
    if missing:
        failures.append(f"frames without exactly the one particle: {missing[:10]}")
    speeds = []
    for k in range(3, last + 1):
        if k not in positions or k - 1 not in positions or k not in times or k - 1 not in times:
            continue
        dt = times[k] - times[k - 1]
        expected = speed(times[k]) * dt
        moved = positions[k][0] - positions[k - 1][0]
        speeds.append(speed(times[k]))
        if abs(moved - expected) > 1e-4:
            failures.append(f"frame {k} (clip time {times[k]:.6f}): x moved {moved:.7f}, the clip's speed gives {expected:.7f}")
        if positions[k][1] != 0.0 or positions[k][2] != 0.0:
            failures.append(f"frame {k}: the particle left the x axis: {positions[k]}")
    if not speeds or max(speeds) < 1.0 or min(speeds) > -1.0:
        failures.append(f"the checked frames' speeds do not swing both ways: {speeds[:5]}...")
    lines = [f"frames {FRAMES}", f"screen {WIDTH}x{HEIGHT}"]
    seen = set()
    for k in range(2, last + 1):
        if k not in positions or k not in times:
            continue
        t = times[k] % LENGTH
        if any(abs(t - s) < 1e-4 for s in (0.0, *SWITCHES, LENGTH)):
            continue
        x = int(WIDTH * 0.5 + (positions[k][0] - VIEW[0]) * VIEW[2])
        y = int(HEIGHT * 0.5 + (positions[k][1] - VIEW[1]) * VIEW[2])
        state = tinted(times[k])
        seen.add(state)
        colour = TINTED if state else WHITE
        what = "tinted" if state else "untinted"
        lines.append(f"probe {k - 1} {x} {y} {' '.join(map(str, colour))} 1 the particle {what} at clip time {t:.4f}")
    if seen != {False, True}:
        failures.append(f"the probed frames do not show the tint both on and off: {seen}")
    with open(sys.argv[3], "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    for failure in failures:
        sys.stderr.write(failure + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
