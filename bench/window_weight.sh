#!/usr/bin/env bash
# The weight of the real editor's window under Xvfb: the time from starting
# the binary to its window being mapped (median of five starts), and, on the
# main screen with a file loaded, the peak memory (VmHWM), the threads and
# whether any OpenGL library was loaded.
# Usage: bench/window_weight.sh [BINARY]   (default: build/tonspindel)
set -uo pipefail
source "$(cd "$(dirname "$0")" && pwd)/xvfb_editor.sh"
start_session "${1:-}"

# Seconds from the start of the binary to the map of its window, as the X
# server reports it to a client that watches the root window.
start_to_window() {
  coproc watch { stdbuf -oL xev -root -event substructure; }
  sleep 0.3
  # A watcher that could not reach the display has ended already.
  [[ -n ${watch_PID:-} ]] && kill -0 "$watch_PID" 2>/dev/null || { echo "xev did not start" >&2; exit 1; }
  local start mapped line
  start=$(date +%s%N)
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$binary" </dev/null >/dev/null 2>&1 &
  local editor=$!
  while read -r -t 5 line <&"${watch[0]}"; do
    [[ $line == MapNotify* ]] && { mapped=$(date +%s%N); break; }
  done
  kill "$editor" 2>/dev/null; wait "$editor" 2>/dev/null
  kill "$watch_PID" 2>/dev/null; wait "$watch_PID" 2>/dev/null
  [[ -n ${mapped:-} ]] || { echo "no window was mapped" >&2; exit 1; }
  echo $(((mapped - start) / 1000))
}

times=()
for _ in 1 2 3 4 5; do
  time_us=$(start_to_window) || exit 1
  times+=("$time_us")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
awk -v us="$median" 'BEGIN { printf "%-34s %6.3f s\n", "start to first window (median of 5)", us / 1e6 }'

to_main_screen "$binary"
click 60 315    # Show Full: the whole waveform drawn again
printf '%-34s %6s\n' "peak memory (VmHWM)" "$(awk '/^VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$pid/status")"
printf '%-34s %6s\n' "threads" "$(awk '/^Threads/ { print $2 }' "/proc/$pid/status")"
gl=$(grep -oE '[^/]*(libGL|libGLX|libEGL|libOpenGL|swrast|llvmpipe|libLLVM)[^ ]*' "/proc/$pid/maps" | sort -u | tr '\n' ' ')
printf '%-34s %s\n' "OpenGL libraries loaded" "${gl:-none}"
click 620 450   # EXIT
wait_for_end || echo "the editor did not end after EXIT" >&2
