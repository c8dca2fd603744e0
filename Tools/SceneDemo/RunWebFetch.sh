#!/usr/bin/env bash
# The legacy request object through the player: the web-fetch server (WebFetchServer.py) on a
# port of its choosing; a local text file; the data writer's web-fetch scene aimed at both; the
# player run headless until Game.WebFetch has fetched the file, the image, the text and the
# failing address and quit. The behaviour's lines show the file read at once in the frame it
# started, no error before the image was done, the image's size and pixels as the server made
# them, the coroutine resumed by the frame whose Update first saw the answer (and after the
# frame it asked in), the text by its charset, and the 500's code text and body (as text, and as
# the placeholder texture of a body that is no image); the server saw the three
# requests in order; the player logged no error or warning.
# Usage: RunWebFetch.sh <WritePlayerData> <trelm_player> <work folder>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
writer="$1" player="$2" work="$3"
rm -rf "$work"
mkdir -p "$work"
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null || true' EXIT
# Made before the server starts: its redirect opens the file in the background, and the first
# look below must not find it missing (set -e ends the run on sed's error).
: >"$work/server.log"
python3 "$here/WebFetchServer.py" >"$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 1 200); do
  port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/server.log")"
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the server printed no port:"; cat "$work/server.log"; exit 1; }
pixels="$(sed -n 's/^pixels \([0-9a-f]*\)$/\1/p' "$work/server.log")"
printf 'local words' >"$work/local.txt"
"$writer" "$work/bundle/Data" --web-fetch-scene "http://127.0.0.1:$port" "file://$work/local.txt" >"$work/writer.log" 2>&1 ||
  { echo "the data writer failed:"; cat "$work/writer.log"; exit 1; }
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
line() { grep "^WebFetch: $1" "$work/player.out" | head -1; }
file_line="$(line 'file text ')"
[[ "$file_line" =~ ^WebFetch:\ file\ text\ \'local\ words\'\ in\ frame\ ([0-9]+),\ started\ in\ frame\ ([0-9]+)$ ]] ||
  fail "the file line is \"$file_line\""
[ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] || fail "the file was read in another frame than it was asked for"
asked_line="$(line 'image requested ')"
[[ "$asked_line" =~ ^WebFetch:\ image\ requested\ in\ frame\ ([0-9]+),\ error\ before\ done\ null$ ]] || fail "the request line is \"$asked_line\""
asked="${BASH_REMATCH[1]}"
image_line="$(line 'image resumed ')"
# A PNG loads as ARGB32 (texture format 5).
[[ "$image_line" =~ ^WebFetch:\ image\ resumed\ in\ frame\ ([0-9]+),\ done\ seen\ in\ frame\ (-?[0-9]+):\ 3x2\ format\ 5\ ([0-9a-f]*)$ ]] ||
  fail "the image line is \"$image_line\""
resumed="${BASH_REMATCH[1]}" seen="${BASH_REMATCH[2]}"
[ "${BASH_REMATCH[3]}" = "$pixels" ] || fail "the texture's bytes are not the served image's $pixels"
[ "$resumed" -gt "$asked" ] || fail "the coroutine resumed in frame $resumed, not after the frame $asked it asked in"
# The answer lands between frames or within one: the coroutine resumes in the frame whose Update
# first sees it done, in the frame before when it came after that Update, or in the frame after
# when it came before the coroutine yielded (a done operation resumes it on the next frame).
{ [ "$seen" -lt 0 ] || { [ "$resumed" -ge $((seen - 1)) ] && [ "$resumed" -le $((seen + 1)) ]; }; } ||
  fail "the coroutine resumed in frame $resumed, the answer was seen in frame $seen"
grep -qxF "WebFetch: text resumed in frame $(line 'text resumed ' | sed -n 's/^WebFetch: text resumed in frame \([0-9]*\):.*/\1/p'): 'served text ✓'" "$work/player.out" ||
  fail "the text line is \"$(line 'text resumed ')\""
failing_line="$(line 'failing resumed ')"
# The error's body is its text; as an image it is LoadImage's 8 x 8 placeholder.
[[ "$failing_line" =~ ^WebFetch:\ failing\ resumed\ in\ frame\ [0-9]+:\ error\ \'HTTP/1.1\ 500\ Internal\ Server\ Error\'\ text\ \'broken\'\ texture\ 8x8$ ]] ||
  fail "the failing line is \"$failing_line\""
[ "$(grep '^GET ' "$work/server.log" | tr '\n' '|')" = "GET /image.png 200|GET /text.txt 200|GET /failing 500|" ] ||
  fail "the server did not see the three requests in order"
# Under the sanitizers the heap lies above 16 GB, which the allocator notes; any other logged
# error or warning (each ends in its "(Filename: ..." line) or a placeholder reached is a fault.
log="$(cat "$work/player.out" "$work/player.err" | grep -v "Using memoryadresses from more than 16GB of memory" |
  grep -v "^(Filename: Runtime/Allocator/TrelmDefaultAllocator Line: [0-9]*)$" || true)"
if grep -q "(Filename: \|is not implemented yet" <<<"$log"; then
  fail "the player logged errors or warnings"
fi
echo "RunWebFetch: passed"
