#!/usr/bin/env bash
# One wave layer per process: the wave library is a shared library of its own, which the engine
# library and every front end link, and no front end carries a copy of the layer.
# Usage: check_wave_linkage.sh WAVE_LIBRARY ENGINE_LIBRARY FRONT_END...
set -euo pipefail
wave=$1 engine=$2
shift 2
soname=$(readelf -d "$wave" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ -n "$soname" ] || { echo "$wave has no SONAME"; exit 1; }
status=0
for binary in "$engine" "$@"; do
  if ! readelf -d "$binary" | grep "(NEEDED).*\[$soname\]" >/dev/null; then
    echo "$binary does not link $soname"; status=1
  fi
done
for binary in "$@"; do
  defined=$(nm -C --defined-only "$binary" | cut -d' ' -f3- | grep '^mb::wave::' || true)
  if [ -n "$defined" ]; then
    echo "$binary defines symbols of the wave layer:"
    echo "$defined" | head -5
    status=1
  fi
done
[ $status -eq 0 ] && echo "engine and $# front ends share $soname"
exit $status
