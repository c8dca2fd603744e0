#!/usr/bin/python3
"""The vertices a particle scene's frames draw, from the particles its probes logged.

    vertex_counts.py <scene> <run output>

Each system of the scene is held here with how it draws: its particles as billboards of 4
vertices each, and its trails either per particle (a strip of 2c + 4 vertices for each particle
with c > 0 trail points, strips joined by their doubled ends) or as R ribbons (2n + 2 min(n, R)
vertices for n particles). For every frame k after which Game.ParticleStateProbe logged every
system, the sum must equal the vertices of the player's frame statistics for the frame presented
after it ("draws: frame k - 1, ... V vertices": captured frame k - 1 shows the probe's frame k).
At least one checked frame must hold trail points. Exit 0 when all hold, 1 with each failure on
standard error.
"""

import re
import sys

BILLBOARD_VERTICES = 4

SCENES = {
    "trails": {
        "Fountain": {"trails": "per-particle"},
        "Ribbons": {"trails": "ribbons", "ribbons": 3},
    },
}

COUNT = re.compile(r"^particles: (\d+) (\S+) count (\d+)$")
TRAILS = re.compile(r"^particles: (\d+) (\S+) trail points((?: \d+)*)$")
DRAWS = re.compile(r"^draws: frame (\d+), \d+ draw calls, (\d+) vertices$")


def system_vertices(settings, count, points):
    vertices = BILLBOARD_VERTICES * count
    if settings["trails"] == "per-particle":
        vertices += sum(2 * c + 4 for c in points if c > 0)
    else:
        vertices += 2 * count + 2 * min(count, settings["ribbons"])
    return vertices


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in SCENES:
        sys.stderr.write(f"usage: vertex_counts.py <{'|'.join(SCENES)}> <run output>\n")
        return 2
    systems = SCENES[sys.argv[1]]
    counts, points, drawn = {}, {}, {}
    with open(sys.argv[2], encoding="utf-8") as output:
        for line in output:
            line = line.rstrip("\n")
            if match := COUNT.match(line):
                counts[(int(match.group(1)), match.group(2))] = int(match.group(3))
            elif match := TRAILS.match(line):
                points[(int(match.group(1)), match.group(2))] = [int(c) for c in match.group(3).split()]
            elif match := DRAWS.match(line):
                drawn[int(match.group(1))] = int(match.group(2))
    failures = []
    frames = sorted({frame for frame, _ in counts})
    checked, with_points = 0, 0
    for frame in frames:
        if frame - 1 not in drawn:
            continue
        expected = 0
        for name, settings in systems.items():
            count = counts.get((frame, name))
            trail = points.get((frame, name))
            if count is None or trail is None or len(trail) != count:
                failures.append(f"frame {frame}: {name} logged {count} particles and trail points {trail}")
                continue
            expected += system_vertices(settings, count, trail)
            with_points += any(trail)
        checked += 1
        if drawn[frame - 1] != expected:
            failures.append(f"frame {frame - 1} drew {drawn[frame - 1]} vertices; the probe's frame {frame} gives {expected}")
    if checked == 0 or with_points == 0:
        failures.append(f"no probed frame with trail points was drawn (frames {frames}, {len(drawn)} draw lines)")
    for failure in failures:
        sys.stderr.write(failure + "\n")
    if not failures:
        print(f"{checked} frames: vertices as the probes' counts give")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
