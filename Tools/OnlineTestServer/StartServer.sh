# Sourced by the player runs against the test server. start_server <log> [server option]...
# starts $server_program on a port of its choosing with its output in <log>, and sets server
# (its process id) and port (empty when it printed none within ten seconds).
start_server() {
  local log="$1"
  shift
  "$server_program" --port 0 "$@" >"$log" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$log" && break
    sleep 0.1
  done
  port="$(sed -n 's/^OnlineTestServer: listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$log")"
}
