#!/usr/bin/env bash
# The mouse through the game's menus in its window, step by step from a steps file, reading the
# player's standard output (its --log-scenes lines) and copying it to <output>:
#   scene <name>                 waits for the line "scene: <name>"
#   see <x> <y> <r> <g> <b> <what>
#                                waits until the window's pixel at (x, y), from its top left, is
#                                that colour within 8 in each channel, twice a quarter second
#                                apart (a popup opening has come to rest)
#   click <x> <y> <what>         the left button at that window point (xdotool: moved there,
#                                pressed, held a tenth of a second, released)
#   key <name> <what>            a key pressed and released in the window (xdotool's key name,
#                                such as Down)
# Every wait is bounded (WAIT seconds, default 20; each grab and click ten). After the last step, or at the first one that
# fails, the player gets SIGTERM (its window host ends the run as if the window were closed)
# and the rest of its output is copied. Exit 0 when every step held, 1 naming the first that did
# not, 2 on bad arguments or a malformed steps file.
# Usage: GameWindowTour.sh <steps> <output>
set -euo pipefail
(( $# == 2 )) || { echo "usage: $0 <steps> <output>" >&2; exit 2; }
steps="$1"
output="$2"
wait_seconds="${WAIT:-20}"
: >"$output"
shot="$(mktemp "${TMPDIR:-/tmp}/trelm-tour.XXXXXX")"
trap 'rm -f "$shot"' EXIT

window=""
failed=""
find_window() {
  [[ -n "$window" ]] && return 0
  window="$(timeout "$wait_seconds" xdotool search --sync --onlyvisible --name '^Trelm$' | head -1)" || true
  [[ -n "$window" ]]
}

# The window's pixel at x y as "r g b" (8 bits each), from the pixel's first tuple: the colour's
# name after it is "gray(n)" for a grey.
pixel() {
  timeout 10 import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:"$shot" 2>/dev/null || return 1
  sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' "$shot" | head -1
}

near() {
  local channels
  read -r -a channels <<<"$1"
  (( ${#channels[@]} == 3 )) || return 1
  local i want=("$2" "$3" "$4")
  for i in 0 1 2; do
    local d=$(( channels[i] - want[i] ))
    (( d >= -8 && d <= 8 )) || return 1
  done
}

see() {
  local x="$1" y="$2" r="$3" g="$4" b="$5" got="" end=$(( SECONDS + wait_seconds ))
  find_window || return 1
  while (( SECONDS < end )); do
    got="$(pixel "$x" "$y" || true)"
    if near "$got" "$r" "$g" "$b"; then
      sleep 0.25
      got="$(pixel "$x" "$y" || true)"
      if near "$got" "$r" "$g" "$b"; then
        echo "seen: $x,$y $got" >>"$output"
        return 0
      fi
    fi
    sleep 0.1
  done
  echo "GameWindowTour: the pixel at $x,$y is ${got:-unread}, not $r $g $b" >&2
  return 1
}

scene() {
  local line end=$(( SECONDS + wait_seconds ))
  while (( SECONDS < end )); do
    IFS= read -r -t $(( end - SECONDS + 1 )) line <&3 || { echo "GameWindowTour: the player's output ended or stalled before \"scene: $1\"" >&2; return 1; }
    printf '%s\n' "$line" >>"$output"
    [[ "$line" == "scene: $1" ]] && return 0
  done
  echo "GameWindowTour: no \"scene: $1\" within ${wait_seconds} s" >&2
  return 1
}

click() {
  find_window || return 1
  timeout 10 xdotool mousemove --window "$window" "$1" "$2" mousedown 1 sleep 0.1 mouseup 1 || return 1
  echo "clicked: $3 at $1,$2" >>"$output"
}

key() {
  find_window || return 1
  timeout 10 xdotool key --window "$window" "$1" || return 1
  echo "pressed: $2 ($1)" >>"$output"
}

# The run ends through the player's own close, and its output is copied to its end.
finish() {
  if find_window; then
    pid="$(timeout 10 xdotool getwindowpid "$window" || true)"
    [[ -n "$pid" ]] && kill -TERM "$pid"
  fi
  cat <&3 >>"$output"
}

exec 3<&0
# A malformed file is refused whole, before any step.
while read -r kind rest; do
  [[ -z "$kind" || "$kind" == \#* ]] && continue
  read -r -a words <<<"$rest"
  case "$kind:${#words[@]}" in
    scene:1 | see:[5-9] | see:[1-9][0-9] | click:[2-9] | click:[1-9][0-9] | key:[1-9] | key:[1-9][0-9]) ;;
    *) echo "GameWindowTour: bad step: $kind $rest" >&2; finish; exit 2 ;;
  esac
done <"$steps"
while read -r kind rest; do
  [[ -z "$kind" || "$kind" == \#* ]] && continue
  read -r -a words <<<"$rest"
  case "$kind" in
    scene) scene "${words[0]}" || failed="$kind $rest" ;;
    see) see "${words[@]:0:5}" || failed="$kind $rest" ;;
    click) click "${words[0]}" "${words[1]}" "${words[*]:2}" || failed="$kind $rest" ;;
    key) key "${words[0]}" "${words[*]:1}" || failed="$kind $rest" ;;
  esac
  [[ -z "$failed" ]] || break
done <"$steps"
finish
if [[ -n "$failed" ]]; then
  echo "GameWindowTour: the step \"$failed\" did not hold" >&2
  exit 1
fi
