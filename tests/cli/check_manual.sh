#!/usr/bin/env bash
# The installed documentation says what the program says: every piece of `mimicbox --help` and
# of each `mimicbox COMMAND --help` (usage forms, paragraphs, option labels and texts) appears in
# the man page as groff renders it, and the bash completion offers the commands, each command's
# options and the output types.
#   check_manual.sh MIMICBOX MAN_PAGE COMPLETION
set -euo pipefail
mimicbox=${1:?mimicbox} page=${2:?man page} completion=${3:?completion}
failed=0

flatten() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
manual=" $(groff -man -Tascii -P-cbou "$page" 2>/dev/null | flatten) "

# The pieces of a help text: a line without its "usage:" lead, split where two spaces part an
# option's label from its text.
pieces() {
  sed 's/^usage: //' | sed 's/   */\n/g' | sed 's/^ *//; s/ *$//' | grep -v '^$' || true
}

check_help() {
  local help=$1 piece
  # Lines wrapped in --help are joined again, paragraph by paragraph, before being split.
  while IFS= read -r piece; do
    case "$piece" in "commands:"|"options:"|"options of every command:") continue ;; esac
    case "$manual" in *" $piece "*|*" $piece"*) ;; *) echo "not in the man page: '$piece'" >&2; failed=1 ;; esac
  done < <(printf '%s\n' "$help" | pieces)
}

commands=$("$mimicbox" --help | sed -n '/^commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
for command in $commands; do
  check_help "$("$mimicbox" "$command" --help)"
done
# The program's own help, less what only it says (the command list and how to ask for more).
check_help "$("$mimicbox" --help | sed '/^commands:/,/^$/d; /^'"'"'mimicbox help/d; /^       mimicbox/d; /^usage:/d; s/^Exit status: //')"

# The completion, as bash runs it.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _mimicbox; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$completion" "$@"
}
expect() {
  local want=$1; shift
  # grep reads everything (no -q): an early exit would fail the writer with SIGPIPE under pipefail.
  complete_words "$@" | grep -x -- "$want" >/dev/null || { echo "completing '$*' does not offer $want" >&2; failed=1; }
}
for command in $commands; do expect "$command" mimicbox "${command:0:2}"; done
expect translate mimicbox help tr
expect --quality mimicbox translate --qu
expect --out-dir mimicbox translate in.wav --ou
expect -q mimicbox realtime -
expect --stats mimicbox realtime --st
expect flac mimicbox translate -t f
expect mp3 mimicbox record --type m

exit $failed
