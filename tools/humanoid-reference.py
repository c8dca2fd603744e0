#!/usr/bin/python3
"""Checks the humanoid animation scene's run against values computed from its keys alone.

Usage: /usr/bin/python3 tools/humanoid-reference.py <keys.json> <run output> <probes file>

keys.json is what WritePlayerData --animation-scene humanoid --animation-keys writes: the view,
the target's legacy clip (Hermite keys of its position, looping) and the rig's bones. The run
output holds Game.HumanoidIK's lines
    humanoid <frame> <time> <IK passes> <hand x y z> <target x y z>
one per frame. For every frame the target's position is computed from the clip's keys at the
logged time (numpy, float64): the logged target must equal it within 1e-5, the IK pass must have
run once, and the hand bone (the IK goal's end bone) must stand on it within 1e-4: the two-bone
solve reaches a goal inside the arm's span exactly. The pixel probes (KitProbeCheck's format)
put the hand's colour at the computed target in every captured frame (frame k shows the pose
logged in frame k + 1), and the background at the rig's T-pose hand places, which the arms have
left. Exit 0 when all agree, 1 with each difference on standard error, 2 on bad input.
"""
import json
import sys

import numpy as np

TARGET_TOLERANCE = 1e-5
REACH_TOLERANCE = 1e-4
LOOP = 2


def hermite(keys, t):
    """The curve's value at t: cubic Hermite segments from the keys' values and slopes, clamped
    outside the keys."""
    times = np.array([k["time"] for k in keys], dtype=np.float64)
    values = np.array([k["value"] for k in keys], dtype=np.float64)
    if t <= times[0]:
        return values[0]
    if t >= times[-1]:
        return values[-1]
    i = int(np.searchsorted(times, t, side="right")) - 1
    dt = times[i + 1] - times[i]
    s = (t - times[i]) / dt
    m0 = np.array(keys[i]["outSlope"], dtype=np.float64) * dt
    m1 = np.array(keys[i + 1]["inSlope"], dtype=np.float64) * dt
    s2, s3 = s * s, s * s * s
    return (2 * s3 - 3 * s2 + 1) * values[i] + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * values[i + 1] + (s3 - s2) * m1


def target_at(clip, time):
    length = clip["keys"][-1]["time"]
    if clip["wrapMode"] == LOOP:
        time = time - length * np.floor(time / length)
    return hermite(clip["keys"], time)


def pixel(keys, point):
    width, height = keys["screen"]
    ppu = keys["pixelsPerUnit"]
    vx, vy = keys["view"]
    return int(np.floor(width / 2 + (point[0] - vx) * ppu)), int(np.floor(height / 2 + (point[1] - vy) * ppu))


def main(argv):
    if len(argv) == 2 and argv[1] in ("--help", "-h"):
        print(__doc__)
        return 0
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1]) as f:
        keys = json.load(f)
    if keys.get("kind") != "humanoid":
        print("humanoid-reference: the keys are not the humanoid scene's", file=sys.stderr)
        return 2
    frames = keys["frames"]
    logged = {}
    with open(argv[2]) as f:
        for line in f:
            words = line.split()
            if len(words) == 10 and words[0] == "humanoid":
                if not words[1].isdigit():
                    print(f"humanoid-reference: a humanoid line without a frame: {line.strip()}", file=sys.stderr)
                    return 2
                frame = int(words[1])
                if frame in logged:
                    print(f"humanoid-reference: frame {frame} logged twice", file=sys.stderr)
                    return 1
                try:
                    logged[frame] = (float(words[2]), int(words[3]), np.array(words[4:7], dtype=np.float64), np.array(words[7:10], dtype=np.float64))
                except ValueError:
                    print(f"humanoid-reference: a humanoid line that does not parse: {line.strip()}", file=sys.stderr)
                    return 2
    failures, probes = [], []
    missing = [frame for frame in range(1, frames + 1) if frame not in logged]
    if missing:
        failures.append(f"frames without a humanoid line: {missing[:10]}")
    colour = keys["goalColour"]
    background = keys["background"]
    width, height = keys["screen"]
    # Where the hands stand in the T-pose: the arms have left it (the left one for the target,
    # the right one by its muscle), so the camera's clear shows there.
    rest = {b["name"]: np.array(b["position"], dtype=np.float64) for b in keys["bones"]}
    worst = 0.0
    for frame in sorted(logged):
        time, passes, hand, target = logged[frame]
        want = target_at(keys["target"], time)
        if passes != 1:
            failures.append(f"frame {frame}: {passes} IK passes, one computed")
        if np.max(np.abs(target - want)) > TARGET_TOLERANCE:
            failures.append(f"frame {frame}: logged target {target.tolist()}, computed {want.tolist()}")
        reach = float(np.linalg.norm(hand - want))
        worst = max(worst, reach)
        if reach > REACH_TOLERANCE:
            failures.append(f"frame {frame}: the hand at {hand.tolist()} is {reach:.3g} from the computed target {want.tolist()}")
        shown = frame - 1
        if 1 <= shown <= frames:
            px, py = pixel(keys, want)
            if 0 <= px < width and 0 <= py < height:
                probes.append(f"probe {shown} {px} {py} {colour[0]} {colour[1]} {colour[2]} {colour[3]} 2 frame {shown}: the left hand on the target")
            for name in ("LeftHand", "RightHand"):
                qx, qy = pixel(keys, rest[name])
                probes.append(f"probe {shown} {qx} {qy} {background[0]} {background[1]} {background[2]} {background[3]} 0 frame {shown}: the clear at the T-pose {name}")
    with open(argv[3], "w") as f:
        f.write(f"frames {frames}\nscreen {width}x{height}\n")
        f.write("".join(p + "\n" for p in probes))
    for failure in failures:
        print("humanoid-reference: " + failure, file=sys.stderr)
    print(f"humanoid-reference: {len(logged)} frames, the hand at most {worst:.3g} from the target, {len(failures)} differences, {len(probes)} probes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
