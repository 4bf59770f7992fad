#!/usr/bin/env bash
# The loopback tests' sound server as PipeWire serves it: pipewire, wireplumber and
# pipewire-pulse started headless in DIR with their own D-Bus session, the graph at 44100 Hz (so
# nothing is resampled), and the devices of pulse-server.sh ("Loop Speakers", the default, and
# "Second Speakers", their monitors, a silent source "Desk Microphone").
#   pipewire-server.sh start DIR   start it (clients use PULSE_SERVER=unix:DIR/pulse/native)
#   pipewire-server.sh stop DIR    stop it and remove DIR
set -euo pipefail
action=${1:?start or stop}
dir=${2:?folder}

case "$action" in
start)
  "$0" stop "$dir" 2>/dev/null || true
  mkdir -p "$dir/config/pipewire/pipewire.conf.d"
  chmod 700 "$dir"
  cat > "$dir/config/pipewire/pipewire.conf.d/rate.conf" <<'CONF'
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
}
CONF
  export HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state"
  unset PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
  # A process group of its own (setsid), stopped as a whole.
  setsid dbus-run-session -- sh -c 'pipewire & sleep 0.3; wireplumber & pipewire-pulse & wait' \
    >"$dir/server.log" 2>&1 </dev/null &
  echo $! >"$dir/pid"
  export PULSE_SERVER="unix:$dir/pulse/native"
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
  done
  sink() { pactl load-module module-null-sink sink_name="$1" rate=44100 channels=1 "sink_properties=\"$2\"" >/dev/null; }
  if sink loop "device.description='Loop Speakers'" && sink second "device.description='Second Speakers'" &&
    sink mic "device.description='Desk Microphone' media.class=Audio/Source/Virtual" &&
    pactl set-default-sink loop && pactl set-default-source loop.monitor; then
    exit 0
  fi
  echo "pipewire-server.sh: the servers did not come up (see $dir/server.log)" >&2
  exit 1
  ;;
stop)
  if [ -f "$dir/pid" ]; then
    pid=$(cat "$dir/pid")
    kill -TERM -- "-$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 -- "-$pid" 2>/dev/null || break; sleep 0.05; done
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: pipewire-server.sh start|stop DIR" >&2
  exit 2
  ;;
esac
