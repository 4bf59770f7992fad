#!/usr/bin/env bash
# The front ends and the client layer reach the engine through its public headers only
# (mimicbox/...): fails, naming the lines, when a file under cli/, frontend/ or client/
# includes anything under engine/.
# Usage: check_includes.sh SOURCE_ROOT
set -euo pipefail
root=$1
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](\.\.?/)*engine/'
if found=$(grep -rnE --include='*.h' --include='*.cpp' --include='*.inc' "$pattern" \
             "$root/cli" "$root/frontend" "$root/client"); then
  echo "engine-internal headers included outside the engine (use mimicbox/*.h):" >&2
  echo "$found" >&2
  exit 1
fi
