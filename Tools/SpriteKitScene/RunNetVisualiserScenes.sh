#!/usr/bin/env bash
# A networked game through two players over 127.0.0.1: the host's (net-visualiser-host) and a
# client's (net-visualiser-client), headless with a capture each, both written for a port free at
# the start (a pass whose host cannot bind it, taken meanwhile by a parallel run, is tried again
# on a new one). The client's capture must show its copy's transform visualiser lines where the
# probes computed from the synchronised poses put them, the host's none of them; both runs' lines
# must show the session in order (published, the client ready and the body moved, the copy's pose
# and received target, the client leaving, the host ending) and end with the player's frame
# count; a second pass must draw the same frames. Nothing may be logged as an error or a warning
# but the allocator's note and the entries named below. Each player runs under a timeout and each
# side's wait for its peer gives up on its own.
# Usage: RunNetVisualiserScenes.sh <WritePlayerData> <trelm_player> <KitProbeCheck> <work folder>
set -euo pipefail
writer="$1" player="$2" check="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
host=""
trap '[ -z "$host" ] || kill "$host" 2>/dev/null || true' EXIT
fail() {
  echo "RunNetVisualiserScenes: $1"
  for side in host client; do
    echo "--- $side (last lines)"
    tail -30 "$work/$side.out" 2>/dev/null || true
  done
  exit 1
}
write() {
  local side="$1"
  shift
  "$writer" "$work/$side/Data" --kit-scene "net-visualiser-$side" --kit-probes "$work/$side.probes" "$@" >"$work/$side-writer.log" 2>&1 ||
    { cat "$work/$side-writer.log"; fail "the data writer failed on the $side's scene"; }
}
run() {
  local side="$1" frames screen
  frames="$(sed -n 's/^frames //p' "$work/$side.probes")"
  screen="$(sed -n 's/^screen //p' "$work/$side.probes")"
  timeout 300 "$player" --headless --frames "$frames" --screen "$screen@1" --bundle "$work/$side" --capture "$work/$side-frames" >"$work/$side.out" 2>&1
}
# In order, each after the one before it.
expect_lines() {
  local out="$1" at=0 found line
  shift
  for line in "$@"; do
    found="$(tail -n +"$((at + 1))" "$out" | grep -nF -m1 -- "$line" | cut -d: -f1 || true)"
    [ -n "$found" ] || fail "$(basename "$out") lacks \"$line\" after its line $at"
    at=$((at + found))
  done
}
# Nothing logged as an error or a warning (each entry ends with its "(Filename: ...)" line) but
# the allocator's notes and the expected entries given, each exactly once.
clean() {
  local out="$1" logged expected=0 entry count
  shift
  if grep -q "Exception\|is not implemented yet" "$out"; then
    fail "$(basename "$out"): the player raised or reached a placeholder"
  fi
  for entry in "$@"; do
    count="$(grep -c -x -F -- "$entry" "$out" || true)"
    [ "$count" -eq 1 ] || fail "$(basename "$out") logged \"$entry\" $count times, not once"
    expected=$((expected + 1))
  done
  logged="$(grep '^(Filename: ' "$out" | grep -v -c '^(Filename: Runtime/Allocator/TrelmDefaultAllocator Line: [0-9]*)$' || true)"
  [ "$logged" -eq "$expected" ] || fail "$(basename "$out"): $logged errors or warnings logged, $expected expected"
}

# A UDP port free on 127.0.0.1 now. Another run may take it before the host binds it: the host
# then cannot start, and the pass is tried again on a new port.
free_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}
# One pass: the two players, their lines, logs and probes, in $work.
play_pass() {
  local attempt status spawn target suspended side
  started=""
  for attempt in 1 2 3 4 5; do
    port="$(free_port)"
    write host --net-port "$port"
    run host &
    host=$!
    # The host prints its port once it listens, and waits for the client before its third update.
    for _ in $(seq 1200); do
      if grep -q "^NetVisualiserSession: host listening on 127.0.0.1:$port$" "$work/host.out" 2>/dev/null; then
        started=1
        break
      fi
      grep -q "^NetVisualiserSession: the host could not start$" "$work/host.out" 2>/dev/null && break
      kill -0 "$host" 2>/dev/null || break
      sleep 0.1
    done
    [ -z "$started" ] || break
    kill "$host" 2>/dev/null || true
    wait "$host" 2>/dev/null || true
    host=""
    echo "RunNetVisualiserScenes: attempt $attempt: the host did not listen on $port"
  done
  [ -n "$started" ] || fail "the host did not start in five attempts"
  write client --net-port "$port"
  run client || fail "the client's player ended with status $?"
  status=0
  wait "$host" || status=$?
  host=""
  [ "$status" -eq 0 ] || fail "the host's player ended with status $status"

  spawn="(0.50, -0.50)" target="(-2.00, -0.50)"
  expect_lines "$work/host.out" "NetVisualiserSession: host listening on 127.0.0.1:$port" \
    "NetVisualiserSession: host published the body at $spawn" \
    "NetVisualiserSession: client ready; host moved the body to $target at 90 degrees" \
    "NetVisualiserSession: the client left; host ending"
  expect_lines "$work/client.out" "NetVisualiserSession: client joining 127.0.0.1:$port" \
    "NetVisualiserSession: client copy at $spawn, target $target at 90.0 degrees" \
    "NetVisualiserSession: client left"
  # The transport tells every run it keeps working in the background; the client leaves without
  # a player for the host to destroy.
  suspended="Network layer will still work after application suspends"
  clean "$work/host.out" "$suspended" "The connection has no players to destroy"
  clean "$work/client.out" "$suspended"
  for side in host client; do
    tail -1 "$work/$side.out" | grep -q -E "^trelm_player: [0-9]+ frames( and [0-9]+ at the quit)? in " || fail "the $side's run did not end with its frame count"
    "$check" "$work/$side.probes" "$work/$side-frames" >"$work/$side-check" 2>&1 || { cat "$work/$side-check"; fail "the $side's frames are wrong"; }
  done
}

root="$work"
for pass in 1 2; do
  work="$root/$pass"
  mkdir -p "$work"
  play_pass
  for side in host client; do
    (cd "$work/$side-frames" && sha256sum -- *.png) >"$work/$side-frames.sha256"
  done
  echo "RunNetVisualiserScenes: pass $pass on port $port"
done
for side in host client; do
  cmp -s "$root/1/$side-frames.sha256" "$root/2/$side-frames.sha256" ||
    fail "the two passes' $side frames differ: $(diff "$root/1/$side-frames.sha256" "$root/2/$side-frames.sha256" | head -4)"
done
echo "RunNetVisualiserScenes: passed (the client's visualiser lines probed, the host's frames without them; both passes drew the same frames)"
for side in host client; do
  echo "--- $side: last lines"
  tail -3 "$work/$side.out"
done
