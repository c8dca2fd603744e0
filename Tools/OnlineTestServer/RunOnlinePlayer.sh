#!/usr/bin/env bash
# The online client through the player: the test server program on a port of its choosing,
# pinging every 50 ms; the data writer's online scene aimed at it; the player run headless until
# the scene's probe has connected, seen its own ping answered, stayed a while and closed. The
# server's log shows the upgrade, the handshake, the client's pings answered, the server's pings
# answered and the close ('41' then '1'); the player's log shows the probe's lines and no error
# or warning.
# Usage: RunOnlinePlayer.sh <OnlineTestServer> <WritePlayerData> <trelm_player> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/StartServer.sh"
server_program="$1" writer="$2" player="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null || true' EXIT
start_server "$work/server.log" --ping-period 50
[ -n "$port" ] || { echo "the server printed no port:"; cat "$work/server.log"; exit 1; }
"$writer" "$work/bundle/Data" --online-scene "127.0.0.1:$port" >"$work/writer.log" 2>&1 || { echo "the data writer failed:"; cat "$work/writer.log"; exit 1; }
status=0
timeout 120 "$player" --headless --bundle "$work/bundle" -audio-output none >"$work/player.out" 2>"$work/player.err" || status=$?
kill -TERM "$server"
wait "$server" || true
server=""
fail() {
  echo "$1"
  echo "--- server log"; cat "$work/server.log"
  echo "--- player output"; cat "$work/player.out"
  echo "--- player errors"; cat "$work/player.err"
  exit 1
}
[ "$status" -eq 0 ] || fail "the player ended with status $status"
for line in '1 open /events?v=1' '1 out 0{"id":"1"}' '1 in 2' '1 out 3' '1 out 2' '1 in 3' '1 in 41' '1 in 1'; do
  grep -qxF "$line" "$work/server.log" || fail "the server's log lacks \"$line\""
done
# The close comes last: '41' before '1', nothing of the client after them.
last_in="$(grep '^1 in ' "$work/server.log" | tail -2 | tr '\n' '|')"
[ "$last_in" = "1 in 41|1 in 1|" ] || fail "the client's last frames were \"$last_in\", not '41' then '1'"
for line in "OnlineProbe: connecting to 127.0.0.1:$port" 'OnlineProbe: connected as 1' 'OnlineProbe: pong received' 'OnlineProbe: closed'; do
  grep -qxF "$line" "$work/player.out" || fail "the player's output lacks \"$line\""
done
# Under the sanitizers the heap lies above 16 GB, which the allocator notes; any other logged
# error or warning (each ends in its "(Filename: ..." line) or a placeholder reached is a fault.
log="$(cat "$work/player.out" "$work/player.err" | grep -v "Using memoryadresses from more than 16GB of memory" |
  grep -v "^(Filename: Runtime/Allocator/TrelmDefaultAllocator Line: [0-9]*)$" || true)"
if grep -q "(Filename: \|is not implemented yet" <<<"$log"; then
  fail "the player logged errors or warnings"
fi
echo "RunOnlinePlayer: passed"
