# Sourced by the benchmark scripts that measure the real editor in an X
# server of its own; brings the shared helpers of the X server tests.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/scripts/editor_in_x.sh"

# start_session [BINARY]: sets binary (default build/tonspindel), enters a
# scratch directory holding a short voice file and starts an X server; both
# go when the script ends.
start_session() {
  binary=$(realpath "${1:-$(dirname "${BASH_SOURCE[0]}")/../build/tonspindel}")
  work=$(mktemp -d)
  trap 'kill -KILL ${pid:-} 2>/dev/null; stop_x_server; rm -rf "$work"' EXIT
  cd "$work" || exit 1
  sox -n -r 11025 -b 8 -e unsigned -c 1 -D SOUND.VOC synth 3 sine 440 || exit 1
  start_x_server || exit 1
}

# to_main_screen BINARY: the editor started in the current directory, English
# and the default device chosen, the first voice file loaded.
to_main_screen() {
  start_editor "$1"
  click 360 290   # English
  click 210 360   # 220
  # The start dialog's window closes; shown again, it holds the main screen
  # and the file selector.
  wait_until_shown 2
  click 400 33    # the first file in the selector
  click 420 270   # Load
  wait_until test -f daten.tmp || fail "no work area after the load"
}

# cpu_ticks PID: user and system clock ticks the process has used.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
