#!/usr/bin/env bash
# The mouse on the player's window as a person would use it: reads the player's standard output
# (its --log-scenes lines), copies it to <output>, and once each named scene has become the active
# one clicks the left button at its window point (xdotool: moved there, pressed, held a tenth of
# a second, released), a click a scene, in order.
# Usage: GameWindowClicks.sh <output> <scene> <x> <y> [<scene> <x> <y>]...
set -euo pipefail
(( $# >= 4 && ($# - 1) % 3 == 0 )) || { echo "usage: $0 <output> <scene> <x> <y> [<scene> <x> <y>]..." >&2; exit 2; }
output="$1"
shift
clicks=("$@")
next=0
: >"$output"
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$output"
  (( next < ${#clicks[@]} )) || continue
  [[ "$line" == "scene: ${clicks[next]}" ]] || continue
  # The scene's first frames draw its widgets before the press.
  sleep 0.5
  window="$(xdotool search --sync --onlyvisible --name '^Trelm$' | head -1)"
  xdotool mousemove --window "$window" "${clicks[next + 1]}" "${clicks[next + 2]}" mousedown 1 sleep 0.1 mouseup 1
  echo "clicked: ${clicks[next]} at ${clicks[next + 1]},${clicks[next + 2]}" >>"$output"
  next=$(( next + 3 ))
done
(( next == ${#clicks[@]} )) || { echo "GameWindowClicks: the run ended before the click on ${clicks[next]}" >&2; exit 1; }
