# Sourced by the tools that print times: duration <seconds> prints "42 s" or "3 min 07 s".
duration() {
  local seconds="$1"
  if (( seconds >= 60 )); then
    printf '%d min %02d s' $((seconds / 60)) $((seconds % 60))
  else
    printf '%d s' "$seconds"
  fi
}
