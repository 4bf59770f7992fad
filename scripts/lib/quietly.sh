# Sourced by the scripts that build for a user: a long step shows one line, its output goes to a
# log file, and only a failure shows the log's end.

# quietly LOG "what is done" COMMAND...
quietly() {
  local log=$1 what=$2
  shift 2
  printf '%s ... ' "$what"
  if "$@" >>"$log" 2>&1; then
    echo done
  else
    echo failed
    { echo "--- the end of $log:"; tail -n 30 "$log"; } >&2
    exit 1
  fi
}
