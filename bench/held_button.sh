#!/usr/bin/env bash
# Processor use of the real editor under Xvfb, as a share of one core over
# 4 s: idle on the main screen, and with the left button held (xdotool
# mousedown) in the waveform, on the progress strip, on a button face and on
# a buffer's + square that steps while held.
# Usage: bench/held_button.sh [BINARY]   (default: build/tonspindel)
set -uo pipefail
source "$(cd "$(dirname "$0")" && pwd)/xvfb_editor.sh"
start_session "${1:-}"
to_main_screen "$binary"
hz=$(getconf CLK_TCK)
seconds=4

# share NAME X Y HOLD: the processor share over $seconds with the left button
# held at (X, Y) when HOLD is 1, or with no button down.
share() {
  xdotool mousemove --window "$window" $(($2 * scale + scale / 2)) $(($3 * scale + scale / 2))
  [[ $4 -eq 1 ]] && xdotool mousedown 1
  sleep 0.3
  local before after
  before=$(cpu_ticks "$pid")
  sleep $seconds
  after=$(cpu_ticks "$pid")
  [[ $4 -eq 1 ]] && xdotool mouseup 1
  sleep 0.3
  awk -v n="$1" -v t=$((after - before)) -v hz="$hz" -v s=$seconds 'BEGIN { printf "%-40s %5.1f %%\n", n, 100 * t / (hz * s) }'
}

share "idle on the main screen" 320 100 0
share "held in the waveform (a mark held still)" 320 100 1
share "held on the progress strip" 320 276 1
share "held on a button face (Show Full)" 60 315 1
share "held + square stepping (Read In buffer)" 352 427 1

click 620 450   # EXIT
wait_for_end || echo "the editor did not end after EXIT" >&2
