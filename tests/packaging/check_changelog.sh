#!/usr/bin/env bash
# scripts/changelog on made-up changelogs: two releases become two Debian entries that dpkg reads
# without complaint, each with its own version, date and items, and two AppStream releases with
# the items' text joined and escaped; each way of leaving the format fails, naming the line.
#   check_changelog.sh SCRIPT
set -euo pipefail
script=${1:?scripts/changelog}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cat >"$work/good.md" <<'MD'
# Changelog

Any introduction; [links] and semicolons; are fine here.

## 2.4.1 - 2027-01-05

- Fixes & <improvements>; with a semicolon
  and a second line.
- Another item.

## 2.3 - 2026-12-14

- The first release.
MD
changelog() { MB_CHANGELOG=$1 "$script" "${@:2}"; }

[ "$(changelog "$work/good.md" version)" = 2.4.1 ] || fail "version is not the newest release's"

changelog "$work/good.md" debian mimicbox "Mimicbox developers <dev@mimicbox.invalid>" \
  >"$work/changelog"
dpkg-parsechangelog -l "$work/changelog" --format rfc822 --all \
  >"$work/entries" 2>"$work/dpkg.err" ||
  fail "dpkg-parsechangelog cannot read the Debian changelog"
[ -s "$work/dpkg.err" ] && fail "dpkg-parsechangelog complains: $(cat "$work/dpkg.err")"
entries=$(grep -E '^(Version|Date):' "$work/entries" | cut -d' ' -f2- | paste -sd'|')
[ "$entries" = "2.4.1|Tue, 05 Jan 2027 00:00:00 +0000|2.3|Mon, 14 Dec 2026 00:00:00 +0000" ] ||
  fail "Debian entries (version|date...): $entries"
grep -qxF '  * Fixes & <improvements>; with a semicolon' "$work/changelog" &&
  grep -qxF '    and a second line.' "$work/changelog" || fail "Debian items not as written"

changelog "$work/good.md" appstream >"$work/releases"
grep -qF '<release version="2.4.1" date="2027-01-05">' "$work/releases" &&
  grep -qF '<release version="2.3" date="2026-12-14">' "$work/releases" ||
  fail "AppStream releases: $(grep release "$work/releases")"
grep -qF '<li>Fixes &amp; &lt;improvements&gt;; with a semicolon and a second line.</li>' \
  "$work/releases" || fail "AppStream item not joined and escaped: $(grep '<li>' "$work/releases")"
[ "$(grep -c '<li>' "$work/releases")" -eq 3 ] || fail "AppStream items: expected 3"

# The longest line allowed, 78 characters.
long=$(printf 'x%.0s' {1..76})
printf '## 2.4 - 2027-01-05\n- %s\n' "$long" >"$work/longest.md"
changelog "$work/longest.md" version >/dev/null || fail "a line of 78 characters is refused"

# Each bad changelog, and the line the failure must name (LONG stands for 76 characters).
while IFS='|' read -r name line text; do
  printf '%b' "${text//LONG/$long}" >"$work/$name.md"
  if changelog "$work/$name.md" version >/dev/null 2>"$work/$name.err"; then
    fail "$name: accepted"
  elif ! grep -qF "$name.md:$line:" "$work/$name.err" && [ "$line" != - ]; then
    fail "$name: the failure does not name line $line: $(cat "$work/$name.err")"
  fi
done <<'CASES'
no-release|-|# Changelog\n\nNothing released yet.\n
heading-without-date|3|# Changelog\n\n## 2.4\n- An item.\n
heading-with-bad-date|1|## 2.4 - 27-01-05\n- An item.\n
version-not-numbers|1|## v2.4 - 2027-01-05\n- An item.\n
paragraph-in-release|3|## 2.4 - 2027-01-05\n\nSome prose.\n
item-too-long|2|## 2.4 - 2027-01-05\n- xLONG\n
deep-continuation|3|## 2.4 - 2027-01-05\n- An item\n    indented four.\n
CASES
grep -q "no release heading" "$work/no-release.err" ||
  fail "no-release: $(cat "$work/no-release.err")"

exit $failed
