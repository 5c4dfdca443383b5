# Sourced by the benchmark scripts that measure the real editor in an X
# server of its own; brings the shared helpers of the X server tests.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/scripts/editor_in_x.sh"

# start_xvfb: an X server (1920x1080, no window manager) on a display it
# picks itself; sets DISPLAY and xvfb_pid.
start_xvfb() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [[ $(tail -c 1 "$number_file" 2>/dev/null) == "" && -s $number_file ]] && break
    sleep 0.025
  done
  export DISPLAY=":$(head -n 1 "$number_file")"
  rm -f "$number_file"
  [[ $DISPLAY != ":" ]] || { echo "Xvfb did not start" >&2; exit 1; }
}

# start_session [BINARY]: sets binary (default build/tonspindel), enters a
# scratch directory holding a short voice file and starts an X server; both
# go when the script ends.
start_session() {
  binary=$(realpath "${1:-$(dirname "${BASH_SOURCE[0]}")/../build/tonspindel}")
  work=$(mktemp -d)
  trap 'kill -KILL ${pid:-} ${xvfb_pid:-} 2>/dev/null; rm -rf "$work"' EXIT
  cd "$work" || exit 1
  sox -n -r 11025 -b 8 -e unsigned -c 1 -D SOUND.VOC synth 3 sine 440 || exit 1
  start_xvfb
}

# to_main_screen BINARY: the editor started in the current directory, English
# and the default device chosen, the first voice file loaded.
to_main_screen() {
  start_editor "$1"
  sleep 0.5
  click 360 290   # English
  click 210 360   # 220
  sleep 0.5
  click 400 33    # the first file in the selector
  click 420 270   # Load
  sleep 0.5
  [[ -f daten.tmp ]] || { echo "no work area after the load" >&2; kill -KILL "$pid"; exit 1; }
}

# cpu_ticks PID: user and system clock ticks the process has used.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
