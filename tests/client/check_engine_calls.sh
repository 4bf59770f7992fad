#!/usr/bin/env bash
# The front ends call the engine by name through client/engine.h: fails, naming the lines, when
# a file under cli/ or frontend/ mentions a bare export (mb_sub_NNN), in code or in comments.
# Usage: check_engine_calls.sh SOURCE_ROOT
set -euo pipefail
root=$1
if found=$(grep -rnE --include='*.h' --include='*.cpp' --include='*.inc' 'mb_sub_[0-9]{3}' \
             "$root/cli" "$root/frontend"); then
  echo "bare engine exports in a front end (use client/engine.h):" >&2
  echo "$found" >&2
  exit 1
fi
