#!/usr/bin/env bash
# Compares the dynamic symbol table of MB_Engine_DLL with the export table and its mbx_
# extensions (mimicbox/mb_extensions.h).
set -euo pipefail
expected="001 002 003 004 005 006 007 008 009 010 011 012 013 015 016 017 020 021 022 023
030 031 032 033 034 036 037 038 040 041 045 046 050 051 055 056 057 060 061 062 075 076 077
078 079 080 081 090 091 093 100"
extensions="mbx_realtime_start mbx_realtime_counts mbx_realtime_set_gate mbx_realtime_set_monitor"
want=$( (for n in $expected; do echo "mb_sub_$n"; done; for x in $extensions; do echo "$x"; done) | sort)
have=$(nm -D --defined-only "$1" | awk '$2 ~ /^[TtWwDdBbRrVviI]$/ {print $3}' | sed 's/@.*//' | sort)
if [ "$want" != "$have" ]; then
  echo "exported symbols differ from the table:"
  diff <(echo "$want") <(echo "$have") || true
  exit 1
fi
echo "$(echo "$have" | wc -l) exports, as in the table and its extensions"
