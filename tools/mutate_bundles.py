"""Runs the player on damaged copies of the data the data writer makes (tools/mutate-bundles).

Each mutant is fixed by (seed, scene, file, index): one change to one data file of one scene's
bundle, the rest of the bundle as written. A mutant passes when the player ends with exit 0 or 1
(a refused scene ends the run with 1), without a signal, a sanitizer report or the time limit.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

# name: (writer options, screen)
SCENES = {
    "game": ([], "160x240@1"),
    "board": (["--board-scene"], "220x440@1"),
    "game-board": (["--game-board"], "375x812@1"),
    "milestone": (["--milestone"], "160x80@1"),
    "texture": (["--texture-scene"], "160x80@1"),
    "lit-forward": (["--lit-scene", "forward"], "160x120@1"),
    "lit-lightmapped": (["--lit-scene", "lightmapped"], "160x120@1"),
    "lit-deferred": (["--lit-scene", "deferred"], "160x120@1"),
    "particle-bounce": (["--particle-scene", "bounce"], "160x120@1"),
    "particle-meshes": (["--particle-scene", "meshes"], "160x120@1"),
    "particle-trails": (["--particle-scene", "trails"], "160x120@1"),
    "animation-states": (["--animation-scene", "animator-states"], "240x240@1"),
    "animation-legacy": (["--animation-scene", "legacy-clips"], "240x240@1"),
    "canvas-controls": (["--canvas-scene", "canvas-controls"], "160x240@1"),
    "canvas-text": (["--canvas-scene", "canvas-text"], "160x240@1"),
    "kit-tile-map": (["--kit-scene", "tile-map"], "160x120@1"),
    "kit-sprite-animation": (["--kit-scene", "sprite-animation"], "160x120@1"),
    "kit-physics-drop": (["--kit-scene", "physics-drop"], "160x120@1"),
    "kit-widget-panels": (["--kit-scene", "widget-panels"], "160x120@1"),
}
# The engine's own resources are not data of a scene: the writer copies them as they are.
SKIPPED_FILES = {"trelm default resources"}
EDGE_WORDS = [0x00000000, 0xFFFFFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0x7FFFFFFF, 0x80000000,
              0x0FFFFFFF, 0x10000000, 0x00FFFFFF, 0x00010000, 0x40000000]
SANITIZER = re.compile(r"runtime error:|ERROR: [A-Za-z]+Sanitizer|SUMMARY: [A-Za-z]+Sanitizer|AddressSanitizer|LeakSanitizer")


def mutate(data, rng):
    """The damaged bytes and a line saying what was changed."""
    size = len(data)
    kind = rng.choice(["word", "word", "word", "bits", "cut"])
    if size < 8 or kind == "cut":
        at = rng.randrange(0, max(size, 1))
        return data[:at], f"cut to {at} of {size} bytes"
    out = bytearray(data)
    if kind == "word":
        # Fields lie 4-aligned in the data, but a word across two of them damages both.
        at = rng.randrange(0, size - 3)
        if rng.random() < 0.5:
            at &= ~3
        word = rng.choice(EDGE_WORDS)
        order = rng.choice(["little", "big"])
        out[at:at + 4] = word.to_bytes(4, order)
        return bytes(out), f"word at {at} := 0x{word:08X} ({order} endian)"
    at = rng.randrange(0, size)
    bit = rng.randrange(0, 8)
    out[at] ^= 1 << bit
    return bytes(out), f"bit {bit} of byte {at} flipped"


def mutant_rng(seed, scene, name, index):
    return random.Random(f"{seed}/{scene}/{name}/{index}")


def run_player(player, bundle, screen, frames, limit, home, window):
    env = dict(os.environ)
    env["HOME"] = home
    env.setdefault("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] += ":detect_leaks=0:abort_on_error=0:handle_segv=1"
    command = [player, "--bundle", bundle] + ([] if window else ["--headless"]) + ["--frames", str(frames), "--screen", screen, "-audio-output", "none"]
    started = time.monotonic()
    # In a process group of its own, so that a hung run ends with whatever it started.
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        output, _ = process.communicate(timeout=limit)
        status = process.returncode
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        status = None
    return status, output.decode("utf-8", "replace"), time.monotonic() - started


def verdict(status, output):
    """None for a pass, else what failed."""
    if status is None:
        return "hang"
    match = SANITIZER.search(output)
    if match:
        line = output[match.start():].splitlines()[0]
        return f"sanitizer: {line[:200]}"
    if status < 0:
        return f"signal {-status}"
    if status not in (0, 1):
        return f"exit {status}"
    return None


def write_bundle(writer, scene, folder):
    options, _ = SCENES[scene]
    data = os.path.join(folder, "Data")
    done = subprocess.run([writer, data] + options, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        raise RuntimeError(f"WritePlayerData {' '.join(options)} failed: {done.stdout.decode()[-2000:]}")
    # An empty file (a boot.config without settings) has nothing to damage.
    return sorted(f for f in os.listdir(data) if f not in SKIPPED_FILES and os.path.isfile(os.path.join(data, f))
                  and os.path.getsize(os.path.join(data, f)) > 0)


def main():
    parser = argparse.ArgumentParser(prog="tools/mutate-bundles", add_help=False)
    parser.add_argument("--player", required=True)
    parser.add_argument("--writer", required=True)
    parser.add_argument("--mutants", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--frames", type=int, default=30)
    parser.add_argument("--time-limit", type=float, default=120)
    parser.add_argument("--scene", action="append", default=[])
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--mutant", type=int, action="append", default=[])
    parser.add_argument("--keep", default=None)
    parser.add_argument("--window", action="store_true")
    args = parser.parse_args()
    if args.window and not os.environ.get("DISPLAY"):
        parser.error("--window needs a display (DISPLAY; tools/run-under-xvfb gives a virtual one)")
    if args.jobs < 1 or args.jobs > 4:
        parser.error("--jobs must be 1 to 4")
    if args.mutants < 1:
        parser.error("--mutants must be at least 1")
    scenes = args.scene or list(SCENES)
    unknown = [s for s in scenes if s not in SCENES]
    if unknown:
        parser.error(f"unknown scene {unknown[0]!r}; the scenes are: {', '.join(SCENES)}")

    # The bundles in memory where it can: thousands of runs of small files.
    work = tempfile.mkdtemp(prefix="mutate-bundles.", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    failures = []
    unread = {}
    try:
        jobs = []
        for scene in scenes:
            original = os.path.join(work, scene, "original")
            files = write_bundle(args.writer, scene, original)
            if args.file:
                missing = [f for f in args.file if f not in files]
                if missing and len(scenes) == 1:
                    parser.error(f"scene {scene} has no data file {missing[0]!r}; its files are: {', '.join(files)}")
                files = [f for f in files if f in args.file]
            # The bundle as written must pass, or no mutant says anything. Its run also tells which
            # files the player reads in those frames (their access time moves past the write
            # time): damage to the others cannot reach it.
            for name in files:
                path = os.path.join(original, "Data", name)
                written = os.stat(path).st_mtime_ns
                os.utime(path, ns=(written, written))
            status, output, _ = run_player(args.player, original, SCENES[scene][1], args.frames, args.time_limit, os.path.join(work, scene), args.window)
            fault = verdict(status, output)
            if fault is not None or status != 0:
                print(f"{scene}: the bundle as written fails ({fault or f'exit {status}'}):\n{output[-3000:]}", file=sys.stderr)
                return 2
            read = [n for n in files if os.stat(os.path.join(original, "Data", n)).st_atime_ns > os.stat(os.path.join(original, "Data", n)).st_mtime_ns]
            if read:
                unread[scene] = [n for n in files if n not in read]
                files = read
            indices = args.mutant or range(args.mutants)
            for name in files:
                for index in indices:
                    jobs.append((scene, name, index))

        def one(job):
            scene, name, index = job
            original = os.path.join(work, scene, "original")
            folder = os.path.join(work, scene, f"{name}.{index}")
            data = os.path.join(folder, "Data")
            os.makedirs(data)
            for entry in os.listdir(os.path.join(original, "Data")):
                source = os.path.join(original, "Data", entry)
                if entry != name:
                    os.link(source, os.path.join(data, entry))
            with open(os.path.join(original, "Data", name), "rb") as source:
                bytes_in = source.read()
            damaged, change = mutate(bytes_in, mutant_rng(args.seed, scene, name, index))
            with open(os.path.join(data, name), "wb") as target:
                target.write(damaged)
            home = os.path.join(folder, "home")
            os.makedirs(home)
            status, output, seconds = run_player(args.player, folder, SCENES[scene][1], args.frames, args.time_limit, home, args.window)
            fault = verdict(status, output)
            if fault is None:
                shutil.rmtree(folder, ignore_errors=True)
                # The player keeps its preferences beside the bundle.
                if os.path.exists(folder + ".preferences"):
                    os.remove(folder + ".preferences")
            elif args.keep:
                os.makedirs(args.keep, exist_ok=True)
                with open(os.path.join(args.keep, f"{scene}.{name}.{index}.log"), "w") as log:
                    log.write(output)
            return job, change, fault, seconds

        counts = {}
        started = time.monotonic()
        with ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for (scene, name, index), change, fault, seconds in pool.map(one, jobs):
                row = counts.setdefault((scene, name), [0, 0, 0])
                row[0] += 1
                row[2] = max(row[2], seconds)
                if fault is not None:
                    row[1] += 1
                    failures.append((scene, name, index, change, fault))
        elapsed = time.monotonic() - started

        print(f"{'scene':<22} {'file':<28} {'mutants':>7} {'failed':>6} {'slowest s':>9}")
        total = [0, 0]
        for (scene, name), (count, failed, slowest) in counts.items():
            print(f"{scene:<22} {name:<28} {count:>7} {failed:>6} {slowest:>9.1f}")
            total[0] += count
            total[1] += failed
        print(f"{'all':<22} {'':<28} {total[0]:>7} {total[1]:>6}   seed {args.seed}, {args.frames} frames, {elapsed:.0f} s")
        for scene, names in unread.items():
            if names:
                print(f"{scene}: not read in {args.frames} frames, so not mutated: {', '.join(names)}")
        for scene, name, index, change, fault in failures:
            print(f"FAILED {scene} {name} mutant {index} ({change}): {fault}\n"
                  f"  replay: tools/mutate-bundles{' --window' if args.window else ''} --seed {args.seed} --scene {scene} --file '{name}' --mutant {index} --keep <folder>")
        print(f"mutants: {total[0] - total[1]} passed, {total[1]} failed")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
