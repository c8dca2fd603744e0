#!/usr/bin/env bash
# The analytics service through the headless player: the demo scene's data with the connected
# services aimed at AnalyticsServer.py, run 300 frames twice on one sandbox (its documents,
# caches and preferences under the work folder). The first run asks for the configuration once
# (one line ending in a line end, the common header in it) and uploads "appStart", "appInstall"
# and "deviceInfo"; the second sends "appStart" and neither of the others; neither run logs an
# error or warning. A third run's scene raises a script exception on its tenth frame: the server
# gets one crash report naming it (the run's only logged error), and performance reporting's
# events: the start-up timeline and the rendering statistics the configuration turned on.
# Usage: RunAnalyticsPlayer.sh <WritePlayerData> <HeadlessPlayer> <work folder>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
writer="$1" player="$2" work="$3"
rm -rf "$work"
mkdir -p "$work/sandbox/data" "$work/sandbox/cache"
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null || true' EXIT
fail() {
  echo "$1"
  # Standard error first: a sanitizer's report is there, and a long log must not push it out.
  for file in "$work"/*.err "$work"/*.log "$work"/*.out; do
    [ -f "$file" ] && { echo "--- $file"; cat "$file"; }
  done
  exit 1
}
start_server() {
  : >"$work/$1.log"
  python3 "$here/AnalyticsServer.py" >"$work/$1.log" 2>&1 &
  server=$!
  port=""
  for _ in $(seq 1 200); do
    port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/$1.log")"
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || fail "the server printed no port"
}
stop_server() {
  kill -TERM "$server"
  wait "$server" || true
  server=""
}
# run_player <name> [the one logged error the run is to show]
run_player() {
  local status=0 expected="${2:-}"
  XDG_DATA_HOME="$work/sandbox/data" XDG_CACHE_HOME="$work/sandbox/cache" timeout 300 "$player" "$work/bundle" 300 \
    >"$work/$1.out" 2>"$work/$1.err" || status=$?
  [ "$status" -eq 0 ] || fail "the player's $1 run ended with status $status"
  # Under the sanitizers the heap lies above 16 GB, which the allocator notes; any other logged
  # error or warning (each ends in its "(Filename: ..." line) is a fault.
  local log
  log="$(cat "$work/$1.out" "$work/$1.err" | grep -v "Using memoryadresses from more than 16GB of memory" |
    grep -v "^(Filename: Runtime/Allocator/TrelmDefaultAllocator Line: [0-9]*)$" || true)"
  if [ -n "$expected" ]; then
    [ "$(grep -c "$expected" <<<"$log")" -eq 1 ] || fail "the player's $1 run did not log \"$expected\" once"
    [ "$(grep -c "(Filename: " <<<"$log")" -eq 1 ] || fail "the player's $1 run logged other errors or warnings"
    log="$(grep -v "(Filename: " <<<"$log")"
  fi
  if grep -q "(Filename: \|is not implemented yet" <<<"$log"; then
    fail "the player's $1 run logged errors or warnings"
  fi
}
has() { grep -qxF "$2" "$work/$1.log"; }

start_server first
"$writer" "$work/bundle/Data" --demo-scene --analytics-server "http://127.0.0.1:$port" >"$work/writer.out" 2>&1 ||
  fail "the data writer failed"
run_player first
stop_server
[ "$(grep -c '^config ' "$work/first.log")" -eq 1 ] || fail "the first run did not ask for the configuration once"
grep -q '^config lines=1 newline-end=1 keys=appid,userid,sessionid,platform,platformid,sdk_ver,session_count' "$work/first.log" ||
  fail "the configuration request is not one line of the common header"
for type in appStart appInstall deviceInfo; do
  has first "event analytics.$type.v1" || fail "the first run sent no $type"
done
[ "$(grep -n 'event analytics.appStart.v1' "$work/first.log" | head -1 | cut -d: -f1)" -lt \
  "$(grep -n 'event analytics.appInstall.v1' "$work/first.log" | head -1 | cut -d: -f1)" ] || fail "appInstall came before appStart"

start_server second
# The same addresses: the data names the first server's port.
"$writer" "$work/bundle/Data" --demo-scene --analytics-server "http://127.0.0.1:$port" >"$work/writer.out" 2>&1 ||
  fail "the data writer failed"
run_player second
stop_server
has second "event analytics.appStart.v1" || fail "the second run sent no appStart"
! has second "event analytics.appInstall.v1" || fail "the second run reported an installation again"
! has second "event analytics.deviceInfo.v1" || fail "the second run reported the unchanged device"

start_server crash
"$writer" "$work/bundle/Data" --demo-scene --exception-probe --analytics-server "http://127.0.0.1:$port" >"$work/writer.out" 2>&1 ||
  fail "the data writer failed"
run_player crash "ExceptionProbe: thrown on frame 10"
stop_server
[ "$(grep -c '^crash ' "$work/crash.log")" -eq 1 ] || fail "the crash run did not send one crash report"
has crash "crash counter=1 type=InvalidOperationException message=InvalidOperationException: ExceptionProbe: thrown on frame 10" ||
  fail "the crash report does not name the probe's exception"
has crash "event perf.startupTime.v1" || fail "the crash run sent no start-up timeline"
# Sent at a scene change, only once the configuration turned it on.
has crash "event perf.renderingInfo.v3" || fail "the crash run sent no rendering statistics"
echo "analytics player runs: passed"
