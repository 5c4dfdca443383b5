#!/usr/bin/env bash
# Processor use and wake-ups of the real editor under Xvfb: idle on the main
# screen for 10 s, and for 4 s each with the left button held (xdotool
# mousedown) in the waveform, on the progress strip, on a button face and on
# a buffer's + square that steps while held. The processor share is the
# time all the editor's threads ran (schedstat, in nanoseconds) over the wall
# time; a wake-up is a sleep of one of its threads that ended (a voluntary
# context switch).
# Usage: bench/held_button.sh [BINARY]   (default: build/tonspindel)
set -uo pipefail
source "$(cd "$(dirname "$0")" && pwd)/xvfb_editor.sh"
start_session "${1:-}"
to_main_screen "$binary"

# cpu_ns PID: nanoseconds its threads have run.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ n += $1 } END { print n }'; }
# sleeps PID: the sleeps its threads have ended so far.
sleeps() { awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }' /proc/"$1"/task/*/status; }

# share NAME X Y HOLD SECONDS: the processor share and the wake-ups over
# SECONDS with the left button held at (X, Y) when HOLD is 1, or with no
# button down.
share() {
  xdotool mousemove --window "$window" $(($2 * scale + scale / 2)) $(($3 * scale + scale / 2))
  [[ $4 -eq 1 ]] && xdotool mousedown 1
  sleep 0.3
  local ns_before ns_after woken_before woken_after start end
  start=$(date +%s%N)
  ns_before=$(cpu_ns "$pid")
  woken_before=$(sleeps "$pid")
  sleep "$5"
  ns_after=$(cpu_ns "$pid")
  woken_after=$(sleeps "$pid")
  end=$(date +%s%N)
  [[ $4 -eq 1 ]] && xdotool mouseup 1
  sleep 0.3
  awk -v n="$1" -v c=$((ns_after - ns_before)) -v w=$((woken_after - woken_before)) -v t=$((end - start)) \
    'BEGIN { printf "%-42s %7.3f %%  %6d wake-ups in %4.1f s\n", n, 100 * c / t, w, t / 1e9 }'
}

share "idle on the main screen" 320 100 0 10
share "held in the waveform (a mark held still)" 320 100 1 4
share "held on the progress strip" 320 276 1 4
share "held on a button face (Show Full)" 60 315 1 4
share "held + square stepping (Read In buffer)" 352 427 1 4

click 620 450   # EXIT
wait_for_end || echo "the editor did not end after EXIT" >&2
