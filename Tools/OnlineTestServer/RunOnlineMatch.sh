#!/usr/bin/env bash
# Two players through the player against the test server's game protocol, each with its own
# bundle, preferences, seed and social answers: A (Ann, "ua") creates a room of 5 monsters at
# stake 1, B (Bob, "ub") joins it by its code once the server holds it; both boards start in
# online play with 5 monsters; B sends a quick message and clears its bottle by the replay
# maker's moves (ReplayMaker --online over TestData/online-match-b-menus.input), while A's
# capsules only fall. The player who joins clears: its board loads a round trip after its own
# tap, so its replay's moves meet the capsules the maker saw, where the room's maker waits in
# real time for the other process. The server's log shows the match in order (the room, the
# join, both match starts with the two players, the quick message relayed to A, B's counts 4 to
# 1 relayed to A, B's win turned into A's opponent-won, the match end, B's profile uploaded after
# its win); each player's output shows its online board and no error, B's the five kills and the
# level cleared; the saved records are B's win (1 win, 2 match points, 2 points) and A's loss
# (its match points clamped at 0); the last frames show B's win screen and A's defeat popup over
# its panel's counts (its own 5, B's last relayed 1). Two processes are not frame-exact, so
# frames are probed only where both have long come to rest.
# Usage: RunOnlineMatch.sh <OnlineTestServer> <WritePlayerData> <trelm_player> <KitProbeCheck> <test data> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/StartServer.sh"
server_program="$1" writer="$2" player="$3" check="$4" data="$5" work="$6"
rm -rf "$work"
mkdir -p "$work"
server="" first=""
trap '[ -z "$first" ] || kill "$first" 2>/dev/null || true; [ -z "$server" ] || kill "$server" 2>/dev/null || true' EXIT
fail() {
  echo "$1"
  echo "--- server log"; cat "$work/server.log"
  for who in a b; do
    echo "--- player $who's output (last lines)"; tail -40 "$work/$who.out" 2>/dev/null || true
  done
  exit 1
}
start_server "$work/server.log" --game
[ -n "$port" ] || fail "the server printed no port"
"$writer" "$work/a/Data" --game --server "127.0.0.1:$port" >"$work/writer.log" 2>&1 || { cat "$work/writer.log"; fail "the data writer failed"; }
cp -r "$work/a" "$work/b"
run() {
  local who="$1" frames="$2"
  shift 2
  timeout 600 "$player" --headless --frames "$frames" --screen 375x812@1 --bundle "$work/$who" --replay "$data/online-match-$who.input" \
    --capture "$work/$who/frames" -service-answers "$data/online-$who.answers" -audio-output none "$@" >"$work/$who.out" 2>&1
}
run a 2400 &
first=$!
# B starts once A's room is on the server.
for _ in $(seq 1200); do
  grep -q '^1 game room room_ua_5_1_2_' "$work/server.log" && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
grep -q '^1 game room room_ua_5_1_2_' "$work/server.log" || fail "A made no room"
run b 1100 --log-draws || fail "player B ended with status $?"
status=0
wait "$first" || status=$?
first=""
[ "$status" -eq 0 ] || fail "player A ended with status $status"
kill -TERM "$server"
wait "$server" || true
server=""

# The match in the server's log, in this order (each line's start).
room='room_ua_5_1_2_307271'
players='[{"id":"ua","name":"Ann","country":"","socketId":"1"},{"id":"ub","name":"Bob","country":"","socketId":"2"}]'
expected=(
  "1 game profile ua"
  "1 in 42[\"createRoom\",{\"roomKey\":\"$room\",\"player\":{\"id\":\"ua\""
  "1 out 42[\"createRoom:reply\",{\"players\":[{\"id\":\"ua\""
  "2 game profile ub"
  "2 in 42[\"joinByCode\",{\"roomCode\":\"307271\",\"player\":{\"id\":\"ub\""
  "2 game match start $room"
  "1 out 42[\"matchStartKeyed\",{\"roomKey\":\"$room\",\"players\":$players}]"
  "2 out 42[\"matchStartKeyed\",{\"roomKey\":\"$room\",\"players\":$players}]"
  "2 in 42[\"quickMessage\",{\"roomKey\":\"$room\",\"index\":0}]"
  "1 out 42[\"quickMessageRelay\",{\"socketId\":\"2\",\"index\":0}]"
  "1 out 42[\"playerUpdate\",{\"socketId\":\"2\",\"count\":4}]"
  "1 out 42[\"playerUpdate\",{\"socketId\":\"2\",\"count\":3}]"
  "1 out 42[\"playerUpdate\",{\"socketId\":\"2\",\"count\":2}]"
  "1 out 42[\"playerUpdate\",{\"socketId\":\"2\",\"count\":1}]"
  "2 in 42[\"win\",{\"roomKey\":\"$room\"}]"
  "1 out 42[\"opponentWon\",{\"socketId\":\"2\"}]"
  "2 in 42[\"matchEnd\",{\"roomKey\":\"$room\"}]"
  "2 in 42[\"profile\",{\"userId\":\"ub\""
)
# B's board in the frame the maker's was (its notes' ticks are frames less 2): the replay's
# moves hold for a first capsule up to 12 ticks later or 16 earlier, so a failed clear says how
# far it was.
made="$(sed -n 's/^# line \([0-9]*\) Board: online room .*/\1/p' "$data/online-match-b.input")"
shown="$(awk '/^draws: frame / { frame = $3 + 0 } /^Board: online room/ { print frame + 1; exit }' "$work/b.out")"
shift_text="B's board loaded in frame ${shown:-?}, the maker's in $((made + 2))"
grep -qF "Board: level cleared (mode 3, level 0, " "$work/b.out" || fail "player B did not clear its bottle ($shift_text)"
[ "$(grep -c '^Board: own monster killed (mode 3)' "$work/b.out")" -eq 5 ] || fail "player B did not kill its 5 monsters ($shift_text)"
if grep -q '"loss"' "$work/server.log"; then
  fail "a player lost by topping out"
fi
at=0
for line in "${expected[@]}"; do
  found="$(tail -n +"$((at + 1))" "$work/server.log" | grep -nF -m1 -- "$line" | cut -d: -f1 || true)"
  [ -n "$found" ] || fail "the server's log lacks \"$line\" after its line $at"
  at=$((at + found))
done
for who in a b; do
  grep -qF "Board: online room monsters 5, free top rows 6" "$work/$who.out" || fail "player $who's board did not start with the room's 5 monsters"
  if grep -q "Exception\|is not implemented yet" "$work/$who.out"; then
    fail "player $who raised or reached a placeholder"
  fi
done
grep -qF '"onlineStats":{"wins":1,"losses":0,"matchPoints":2,"points":2}' "$work/b.preferences" || fail "B's saved record is not the win: $(cat "$work/b.preferences")"
grep -qF '"onlineStats":{"wins":0,"losses":1,"matchPoints":0,"points":0}' "$work/a.preferences" || fail "A's saved record is not the loss: $(cat "$work/a.preferences")"
for who in a b; do
  "$check" "$data/online-match-$who.probes" "$work/$who/frames" >"$work/$who.check" 2>&1 || { cat "$work/$who.check"; fail "player $who's last screen is wrong"; }
done
echo "RunOnlineMatch: passed ($shift_text)"
