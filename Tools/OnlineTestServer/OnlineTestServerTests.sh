#!/usr/bin/env bash
# The test server program: it prints the port it chose, logs a client's upgrade and handshake,
# stops on SIGTERM with status 0, and refuses an unknown option with status 2.
# Usage: OnlineTestServerTests.sh <OnlineTestServer program>
set -euo pipefail
program="$1"
scratch="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
"$program" --port 0 --ping-period 100 >"$scratch/out" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q "listening on" "$scratch/out" && break
  sleep 0.1
done
port="$(sed -n 's/^OnlineTestServer: listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$scratch/out")"
[ -n "$port" ] || { echo "no port line:"; cat "$scratch/out"; exit 1; }
# A plain upgrade by hand: the server answers 101 and sends the handshake frame.
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /events?v=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n' >&3
head -c 12 <&3 | grep -q "HTTP/1.1 101" || { echo "no 101 answer"; exit 1; }
for _ in $(seq 100); do
  grep -q '^1 out 2$' "$scratch/out" && break
  sleep 0.1
done
exec 3<&-
grep -q '^1 open /events?v=1$' "$scratch/out" || { echo "no open line:"; cat "$scratch/out"; exit 1; }
grep -q '^1 out 0{"id":"1"}$' "$scratch/out" || { echo "no handshake line:"; cat "$scratch/out"; exit 1; }
grep -q '^1 out 2$' "$scratch/out" || { echo "no ping line:"; cat "$scratch/out"; exit 1; }
kill -TERM "$pid"
wait "$pid"
status=0
"$program" --bogus >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "an unknown option gave status $status"; exit 1; }
echo "OnlineTestServerTests: 1 passed, 0 failed"
