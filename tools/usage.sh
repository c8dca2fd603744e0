# Sourced by the tools' scripts, which call `answer_help "$@"` before anything else: when the
# first argument is --help or -h, the script's header comment (the comment lines after "#!",
# their "# " taken off) is printed, and the script exits 0.
answer_help() {
  [[ "${1:-}" == "--help" || "${1:-}" == "-h" ]] || return 0
  awk 'NR == 1 && /^#!/ { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "${BASH_SOURCE[1]}"
  exit 0
}
