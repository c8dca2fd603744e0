#!/usr/bin/env bash
# The analytics script API through the headless player: the demo scene's data with the connected
# services aimed at AnalyticsServer.py and the game's Game.AnalyticsProbe on the spawner, run 300
# frames in a sandbox under the work folder. The probe reads back the advertising settings the data
# holds; hears the configuration download's notices on the main thread, the before-fetch first, then
# "Updated", then the completion (from the server, changed, 200); and then reports a custom event
# with four typed parameters and a transaction, both answered 0. The server's uploads carry them
# with the types and values the script API gives them; the player logs no error or warning.
# Usage: RunAnalyticsScriptsPlayer.sh <WritePlayerData> <HeadlessPlayer> <work folder>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
writer="$1" player="$2" work="$3"
rm -rf "$work"
mkdir -p "$work/sandbox/data" "$work/sandbox/cache"
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null || true' EXIT
fail() {
  echo "$1"
  for file in "$work"/*.log "$work"/*.out "$work"/*.err; do
    [ -f "$file" ] && { echo "--- $file"; cat "$file"; }
  done
  exit 1
}
: >"$work/server.log"
python3 "$here/AnalyticsServer.py" >"$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 1 200); do
  port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/server.log")"
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "the server printed no port"
"$writer" "$work/bundle/Data" --demo-scene --analytics-probe --analytics-server "http://127.0.0.1:$port" >"$work/writer.out" 2>&1 ||
  fail "the data writer failed"
status=0
XDG_DATA_HOME="$work/sandbox/data" XDG_CACHE_HOME="$work/sandbox/cache" timeout 300 "$player" "$work/bundle" 300 \
  >"$work/player.out" 2>"$work/player.err" || status=$?
kill -TERM "$server"
wait "$server" || true
server=""
[ "$status" -eq 0 ] || fail "the player ended with status $status"
# Under the sanitizers the heap lies above 16 GB, which the allocator notes; any other logged
# error or warning (each ends in its "(Filename: ..." line) or a placeholder reached is a fault.
log="$(cat "$work/player.out" "$work/player.err" | grep -v "Using memoryadresses from more than 16GB of memory" |
  grep -v "^(Filename: Runtime/Allocator/TrelmDefaultAllocator Line: [0-9]*)$" || true)"
if grep -q "(Filename: \|is not implemented yet" <<<"$log"; then
  fail "the player logged errors or warnings"
fi
probe="$(sed -n 's/^AnalyticsProbe: //p' "$work/player.out")"
[ "$(head -1 <<<"$probe")" = "ads enabled 1 startup 0 test 1 game 1234567 1234567" ] || fail "the advertising settings read back wrong"
# The notices in their order, each on the main thread, and the reports' answers after them. The
# service may first tell the completion of the configuration it had before asking (not from the
# server, unchanged, no response: -1).
expected="before fetch main 1
updated main 1
completed 1 1 200 main 1
custom event 0
transaction 0"
heard="$(tail -n +2 <<<"$probe" | grep -vxF "completed 0 0 -1 main 1" || true)"
[ "$heard" = "$expected" ] || fail "the probe's lines are not the expected ones"
python3 - "$work/server.log" <<'CHECK' || fail "the uploads do not carry the reports as the script API gave them"
import json, sys
messages = {}
for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith("message "):
        kind, _, text = line[len("message "):].partition(" ")
        messages.setdefault(kind, []).append(json.loads(text))
custom = [m for m in messages.get("analytics.custom.v1", []) if m.get("name") == "probe"]
assert len(custom) == 1, custom
parameters = custom[0]["custom_params"]
# A byte as an integer, a float through the decimal type (0.1f as 0.1), an enumeration by its
# member's name, a bool; in the dictionary's order.
assert list(parameters) == ["level", "ratio", "state", "tutorial"], parameters
assert type(parameters["level"]) is int and parameters["level"] == 200, parameters
assert type(parameters["ratio"]) is float and parameters["ratio"] == 0.1, parameters
assert parameters["state"] == "kSessionResumed", parameters
assert parameters["tutorial"] is True, parameters
purchases = messages.get("analytics.transaction.v1", [])
assert len(purchases) == 1, purchases
purchase = purchases[0]
assert purchase["productid"] == "gems" and purchase["currency"] == "EUR" and purchase["amount"] == 0.99, purchase
assert purchase["iap_service"] is False and "receipt" not in purchase, purchase
CHECK
echo "analytics script player run: passed"
