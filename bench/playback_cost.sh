#!/usr/bin/env bash
# CPU cost of playback: the player idle for 10 s and playing a 10 s MP3,
# beside gst-launch-1.0 playbin3 playing the same file to the same sink.
#
# usage: bench/playback_cost.sh [BUILD_DIR]   (default: build)
# The sink is CANTORIX_AUDIO_SINK when set, else "fakesink sync=true" (real
# time, no sound device needed); set it to "pulsesink" to include the sound
# server client.
set -euo pipefail

build=${1:-build}
program=$build/bench/playback_cost/playback_cost
sink=${CANTORIX_AUDIO_SINK:-fakesink sync=true}
for tool in sox lame gst-launch-1.0; do
  command -v "$tool" >/dev/null || { echo "playback_cost: $tool is not installed" >&2; exit 1; }
done
[ -x "$program" ] || { echo "playback_cost: $program is not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 10 sine 440
lame --quiet "$work/tone.wav" "$work/tone.mp3"

echo "sink: $sink"
CANTORIX_AUDIO_SINK="$sink" "$program" "$work/tone.mp3" 10

# bash's `times` gives the CPU time of the finished children: user, system.
read -r user system < <(
  (gst-launch-1.0 -q playbin3 "uri=file://$work/tone.mp3" "audio-sink=$sink" >/dev/null
   times) | tail -n 1 | awk '{ print $1, $2 }')
to_ms() { awk -v t="$1" 'BEGIN { split(t, p, "m"); sub("s", "", p[2]); print (p[1] * 60 + p[2]) * 1000 }'; }
total=$(awk -v u="$(to_ms "$user")" -v s="$(to_ms "$system")" 'BEGIN { printf "%.1f", u + s }')
echo "gst-launch-1.0 playbin3 playing: $total ms CPU, whole process (start-up included)"
