#!/usr/bin/env bash
# One person's online match as tools/play --online plays it, headless and twice: each pass on a
# fresh test server with its practice opponent (--game --practice) and fresh data pointed at it,
# signed in by the sandbox answers, replaying the game's TestData/online.input (Online, Sign in,
# Join, Quick match, the board pressed down to its top-out, the defeat popup's Leave). Both passes
# draw the same frames and write the same WAV bytes and server log; the server's log shows the
# match in order (the quick match taken by the practice opponent, the match start with both
# players, the loss relayed, the match end, the profile after it); the player's output the online
# board with the quick match's monsters and its game over; the saved record the loss; the frames
# the board, the defeat popup and the online menu after Leave.
# Usage: RunOnlinePractice.sh <OnlineTestServer> <WritePlayerData> <trelm_player> <KitProbeCheck> <game test data> <server test data> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/StartServer.sh"
server_program="$1" writer="$2" player="$3" check="$4" data="$5" answers="$6/sandbox.answers" work="$7"
rm -rf "$work"
mkdir -p "$work"
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null || true' EXIT
fail() {
  echo "$1"
  for pass in 1 2; do
    echo "--- pass $pass: server log"; cat "$work/$pass/server.log" 2>/dev/null || true
    echo "--- pass $pass: player output (last lines)"; tail -40 "$work/$pass/out" 2>/dev/null || true
  done
  exit 1
}
frames="$(sed -n 's/^frames //p' "$data/online.probes")"
for pass in 1 2; do
  mkdir -p "$work/$pass"
  start_server "$work/$pass/server.log" --game --practice
  [ -n "$port" ] || fail "pass $pass: the server printed no port"
  "$writer" "$work/$pass/bundle/Data" --server "127.0.0.1:$port" >"$work/$pass/writer.log" 2>&1 || { cat "$work/$pass/writer.log"; fail "the data writer failed"; }
  timeout 600 "$player" --headless --frames "$frames" --screen 375x812@1 --bundle "$work/$pass/bundle" --replay "$data/online.input" \
    --capture "$work/$pass/frames" --log-draws -service-answers "$answers" -audio-output "wav:$work/$pass/sound.wav" >"$work/$pass/out" 2>&1 ||
    fail "pass $pass: the player ended with status $?"
  kill -TERM "$server"
  wait "$server" || true
  server=""
  (cd "$work/$pass/frames" && sha256sum -- *.png) >"$work/$pass/frames.sha256"
  grep -v '^OnlineTestServer: listening on ' "$work/$pass/server.log" >"$work/$pass/server.lines"
done
[ "$(wc -l <"$work/1/frames.sha256")" -eq "$frames" ] || fail "pass 1 captured $(wc -l <"$work/1/frames.sha256") frames, not $frames"
cmp -s "$work/1/frames.sha256" "$work/2/frames.sha256" || fail "the two passes drew different frames: $(diff "$work/1/frames.sha256" "$work/2/frames.sha256" | head -4)"
cmp -s "$work/1/sound.wav" "$work/2/sound.wav" || fail "the two passes wrote different sound files"
cmp -s "$work/1/server.lines" "$work/2/server.lines" || fail "the two passes' server logs differ: $(diff "$work/1/server.lines" "$work/2/server.lines" | head -6)"

room='room_sandbox_26_1_2_'
expected=(
  "1 in 42[\"quickMatch\",{\"roomKey\":\"$room"
  "1 game quick with practice"
  "1 game quick pair $room"
  "1 out 42[\"matchStartKeyed\",{\"roomKey\":\"$room"
  "1 in 42[\"loss\",{\"roomKey\":\"$room"
  "1 game opponentLost"
  "1 game match end $room"
  "1 game profile sandbox"
)
at=0
for line in "${expected[@]}"; do
  found="$(tail -n +"$((at + 1))" "$work/1/server.lines" | grep -nF -m1 -- "$line" | cut -d: -f1 || true)"
  [ -n "$found" ] || fail "the server's log lacks \"$line\" after its line $at"
  at=$((at + found))
done
grep -qF '"players":[{"id":"practice","name":"Practice"' "$work/1/server.lines" || fail "the match did not start with the practice opponent"
out="$work/1/out"
grep -qF "Board: online room monsters 26, free top rows 6" "$out" || fail "the board did not start with the quick match's 26 monsters"
grep -qF "Board: game over (mode 3, level 0, " "$out" || fail "the online board did not end in its game over"
if grep -q "Exception\|is not implemented yet" "$out"; then
  fail "the player raised or reached a placeholder"
fi
grep -qF '"onlineStats":{"wins":0,"losses":1,' "$work/1/bundle.preferences" || fail "the saved record is not the loss: $(cat "$work/1/bundle.preferences")"
"$check" "$data/online.probes" "$work/1/frames" >"$work/check" 2>&1 || { cat "$work/check"; fail "the frames are wrong"; }
echo "RunOnlinePractice: passed ($frames frames alike twice, the match in the server's log)"
