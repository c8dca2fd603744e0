"""One run of the player for tools/render-thread-cpu: the main thread's CPU time per frame over a
window of frames, read from the thread's scheduler statistics (/proc/<pid>/task/<pid>/schedstat,
nanoseconds on a processor) when the player's draw log names the window's first and last frame.
The log goes through a terminal, so the player writes each line as it presents the frame.
Usage (by tools/render-thread-cpu): python3 render_thread_cpu.py <skip> <window> <player> <player arguments...>
Prints: <main-thread ms per frame> <wall ms per frame>"""
import os
import pty
import re
import subprocess
import sys
import time


def thread_cpu_ns(pid):
    with open(f"/proc/{pid}/task/{pid}/schedstat") as stats:
        return int(stats.read().split()[0])


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: render_thread_cpu.py <skip> <window> <player> <arguments...>")
    skip, window = int(sys.argv[1]), int(sys.argv[2])
    command = sys.argv[3:] + ["--frames", str(skip + window + 10), "--log-draws"]
    leader, follower = pty.openpty()
    player = subprocess.Popen(command, stdout=follower, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    os.close(follower)
    marks = {}
    pending = b""
    frame_line = re.compile(rb"^draws: frame (\d+),")
    try:
        while len(marks) < 2:
            try:
                chunk = os.read(leader, 65536)
            except OSError:
                break
            if not chunk:
                break
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                found = frame_line.match(line.strip())
                if found is None:
                    continue
                frame = int(found.group(1))
                if frame == skip and skip not in marks:
                    marks[skip] = (thread_cpu_ns(player.pid), time.monotonic())
                elif frame == skip + window and skip in marks:
                    marks[skip + window] = (thread_cpu_ns(player.pid), time.monotonic())
                    break
        # Drain the rest so the player never blocks on a full terminal.
        while True:
            try:
                if not os.read(leader, 65536):
                    break
            except OSError:
                break
    finally:
        status = player.wait()
        os.close(leader)
    if status != 0 or len(marks) != 2:
        sys.exit(f"render_thread_cpu: {' '.join(command)} exited {status} before frame {skip + window}")
    cpu = (marks[skip + window][0] - marks[skip][0]) / 1e6 / window
    wall = (marks[skip + window][1] - marks[skip][1]) * 1e3 / window
    print(f"{cpu:.4f} {wall:.4f}")


main()
