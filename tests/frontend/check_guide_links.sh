#!/usr/bin/env bash
# The user guide links only to pages and files it ships: fails, naming them, for a link of a
# page in docs/guide/ to a file that is not there (web addresses and anchors aside).
# Usage: check_guide_links.sh GUIDE_FOLDER
set -euo pipefail
guide=$1
missing=()
for page in "$guide"/*.html; do
  while read -r target; do
    target=${target%%#*}
    [ -z "$target" ] || [ -e "$guide/$target" ] || missing+=("$(basename "$page") -> $target")
  done < <(grep -oE '(href|src)="[^"]*"' "$page" | sed -E 's/^[a-z]+="(.*)"$/\1/' | grep -vE '^[a-z]+:')
done
if [ ${#missing[@]} -gt 0 ]; then
  printf 'the guide links to files it does not ship:\n' >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
