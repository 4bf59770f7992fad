#!/usr/bin/env bash
# A private PulseAudio daemon without hardware for the loopback tests: two null sinks at
# 44100 Hz mono with descriptions ("Loop Speakers", the default, whose monitor is the default
# source; "Second Speakers") and a silent source ("Desk Microphone"), clients admitted through
# a socket in DIR.
#   pulse-server.sh start DIR   start it (clients use PULSE_SERVER=unix:DIR/native)
#   pulse-server.sh bare DIR    start one with "Loop Speakers" alone and no default chosen, as on
#                               a machine without a microphone whose user never picked a device
#   pulse-server.sh stop DIR    stop it and remove DIR
#   pulse-server.sh kill DIR    kill it at once, as a crash would, leaving DIR
set -euo pipefail
action=${1:?start or stop}
dir=${2:?folder}

private_env() {
  export HOME="$dir" XDG_RUNTIME_DIR="$dir" PULSE_RUNTIME_PATH="$dir" PULSE_STATE_PATH="$dir"
  unset PULSE_SERVER PULSE_CONFIG
}

case "$action" in
start | bare)
  "$0" stop "$dir" 2>/dev/null || true
  mkdir -p "$dir"
  chmod 700 "$dir"
  # norewinds=1: otherwise the start of a sound played on an idle sink never reaches the monitor.
  cat > "$dir/server.pa" <<PA
load-module module-null-sink sink_name=loop rate=44100 channels=1 norewinds=1 sink_properties="device.description='Loop Speakers'"
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
PA
  if [ "$action" = start ]; then
    cat >> "$dir/server.pa" <<PA
load-module module-null-sink sink_name=second rate=44100 channels=1 norewinds=1 sink_properties="device.description='Second Speakers'"
load-module module-null-source source_name=mic rate=44100 channels=1 description="Desk Microphone"
set-default-sink loop
set-default-source loop.monitor
PA
  fi
  private_env
  pulseaudio --daemonize=yes -n --file="$dir/server.pa" --exit-idle-time=-1 \
    --use-pid-file=yes --fail=yes --log-target=file:"$dir/server.log"
  for _ in $(seq 100); do
    [ -S "$dir/native" ] && PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1 && exit 0
    sleep 0.05
  done
  echo "pulse-server.sh: the daemon did not come up (see $dir/server.log)" >&2
  exit 1
  ;;
stop | kill)
  if [ -f "$dir/pid" ]; then
    pid=$(cat "$dir/pid")
    kill "$([ "$action" = kill ] && echo -KILL || echo -TERM)" "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  fi
  if [ "$action" = stop ]; then rm -rf "$dir"; fi
  ;;
*)
  echo "usage: pulse-server.sh start|bare|stop|kill DIR" >&2
  exit 2
  ;;
esac
