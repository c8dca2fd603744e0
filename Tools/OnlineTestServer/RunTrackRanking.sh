#!/usr/bin/env bash
# The track scene's ranking panel through the player against the test server's game protocol:
# the game's data with its services pointed at the server, signed in through the social
# stand-in's answers. The first track's scene asks for its top list and the own rank over the
# online session; with no profile on the server the list comes back empty, so a second visit asks
# again. After signing in on the online menu (the profile goes up), the next visit's list holds
# it and fills the panel; the visit after that fills the panel from the cache and sends nothing.
# Checked: the server's log in order (the empty ranking, the profile, the ranking of one), the
# requests exactly two of each, and the last visit's frame showing the cached ranking (the leader
# in the first level row and the badge, the second row empty).
# Usage: RunTrackRanking.sh <OnlineTestServer> <WritePlayerData> <trelm_player> <KitProbeCheck> <test data> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/StartServer.sh"
server_program="$1" writer="$2" player="$3" check="$4" data="$5" work="$6"
rm -rf "$work"
mkdir -p "$work"
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null || true' EXIT
fail() {
  echo "$1"
  echo "--- server log"; cat "$work/server.log"
  echo "--- the player's output (last lines)"; tail -40 "$work/player.out" 2>/dev/null || true
  exit 1
}
start_server "$work/server.log" --game
[ -n "$port" ] || fail "the server printed no port"
"$writer" "$work/player/Data" --game --server "127.0.0.1:$port" >"$work/writer.log" 2>&1 || { cat "$work/writer.log"; fail "the data writer failed"; }
timeout 600 "$player" --headless --frames 700 --screen 375x812@1 --bundle "$work/player" --replay "$data/track-ranking.input" \
  --capture "$work/player/frames" -service-answers "$data/online-a.answers" -audio-output none >"$work/player.out" 2>&1 ||
  fail "the player ended with status $?"
kill -TERM "$server"
wait "$server" || true
server=""

expected=(
  "1 in 42[\"topLevels\",{\"mode\":0}]"
  "1 game ranking 0 0"
  "1 in 42[\"ownRank\",{\"mode\":0}]"
  "1 game profile ua"
  "1 in 42[\"topLevels\",{\"mode\":0}]"
  "1 game ranking 0 1"
  "1 in 42[\"ownRank\",{\"mode\":0}]"
  "1 game own rank ua"
)
at=0
for line in "${expected[@]}"; do
  found="$(tail -n +"$((at + 1))" "$work/server.log" | grep -nF -m1 -- "$line" | cut -d: -f1 || true)"
  [ -n "$found" ] || fail "the server's log lacks \"$line\" after its line $at"
  at=$((at + found))
done
for event in topLevels ownRank; do
  count="$(grep -cF "in 42[\"$event\"" "$work/server.log" || true)"
  [ "$count" -eq 2 ] || fail "the server got $count $event requests, not 2: the visit after the filled ranking asked again"
done
if grep -q "Exception\|is not implemented yet" "$work/player.out"; then
  fail "the player raised or reached a placeholder"
fi
"$check" "$data/track-ranking.probes" "$work/player/frames" >"$work/check.out" 2>&1 || { cat "$work/check.out"; fail "the last visit's panel is not the cached ranking"; }
echo "RunTrackRanking: passed"
