#!/usr/bin/env bash
# The wave library exports its interface and nothing else of the layer: every function wave.h
# declares, the virtual devices' controls (virtual_audio), the virtual microphone
# (VirtualMicrophone) and the back-end choice the latency benchmark makes (PortAudioBackend,
# NewPulseBackend, SelectBackend).
# Usage: check_wave_exports.sh WAVE_LIBRARY WAVE_HEADER
set -euo pipefail
library=$1 header=$2
# The names of the functions the header declares (comments left out).
declared=$(sed 's|//.*||' "$header" |
  sed -n 's/^[A-Za-z][^(]*[ *&]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' | sort -u)
[ -n "$declared" ] || { echo "no functions found in $header"; exit 1; }
exported=$(nm -D --defined-only -C "$library" | cut -d' ' -f3-)
interface="^mb::wave::($(echo $declared | tr ' ' '|')|PortAudioBackend|NewPulseBackend|SelectBackend)(\[abi:cxx11\])?\(|^mb::wave::virtual_audio::|^mb::wave::VirtualMicrophone::"
status=0
beyond=$(grep -Ev "$interface" <<<"$exported" || true)
if [ -n "$beyond" ]; then
  echo "$library exports symbols beyond its interface:"
  echo "$beyond"
  status=1
fi
for name in $declared; do
  if ! grep -Eq "^mb::wave::$name(\[abi:cxx11\])?\(" <<<"$exported"; then
    echo "$library does not export mb::wave::$name, which wave.h declares"
    status=1
  fi
done
[ $status -eq 0 ] && echo "$library exports $(wc -l <<<"$exported") symbols, all of its interface"
exit $status
