#!/usr/bin/env bash
# The last session back after a crash, with the real editor in a real X
# server. An edit, then SIGKILL: the next start asks "Recover last session?",
# Yes brings back the edited work area byte for byte, Ctrl+Z takes the edit
# back, and EXIT asks "Save changes?", N ending with 0 and leaving no scratch
# file. An edit, then SIGTERM: the session is kept for the next start, and No
# there gives today's clean start. Arguments: the binary, the source directory.
set -uo pipefail
binary=$1
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null && command -v sox >/dev/null || exit 77
source "$lib"

work=$(mktemp -d)
trap 'stop_x_server; rm -rf "$work"' EXIT
cd "$work" || exit 1
start_x_server || exit 1
status=0

sox -n -r 11025 -b 8 -e unsigned -c 1 -D SOUND.VOC synth 0.5 sine 440 || exit 1
has_a_step() { grep -q '^step ' sitzung.tmp 2>/dev/null; }
scratch_left() { ls -A | grep -v -e '^stderr.txt$' -e '^shown.txt$' -e '^SOUND.VOC$' -e '^loaded.bin$' -e '^edited.bin$'; }

# Load, and Volume Up over the whole view.
load_and_edit() {
  click 400 33    # the first file in the selector
  click 420 270   # Load
  wait_until test -f daten.tmp || fail "nothing loaded"
  cp daten.tmp loaded.bin
  click 170 375   # Volume Up
  wait_until has_a_step || fail "no undo step in the session record"
  cp daten.tmp edited.bin
  cmp -s loaded.bin edited.bin && fail "Volume Up changed nothing"
}

start_editor "$binary"
click 360 290   # English
click 210 360   # 220
load_and_edit
kill -KILL $pid
wait $pid 2>/dev/null

start_editor "$binary"
click 360 290
click 210 360
click 283 134   # Yes: the session comes back
wait_until cmp -s daten.tmp edited.bin || { echo "FAIL: the recovered work area is not the edited one"; status=1; }
press_key ctrl+z
wait_until cmp -s daten.tmp loaded.bin || { echo "FAIL: Ctrl+Z did not take the edit back"; status=1; }
click 620 450   # EXIT: the work area has changed since its load
press_key n     # Don't save
wait_for_end || { echo "FAIL: still running after EXIT and N"; kill -KILL $pid; exit 1; }
wait $pid
code=$?
[[ $code -eq 0 ]] || { echo "FAIL: ended with $code"; cat stderr.txt; status=1; }
left=$(scratch_left)
[[ -z $left ]] || { echo "FAIL: left behind after EXIT: $left"; status=1; }

start_editor "$binary"
click 360 290
click 210 360
load_and_edit
kill -TERM $pid
wait_for_end || { echo "FAIL: still running after SIGTERM"; kill -KILL $pid; exit 1; }
wait $pid 2>/dev/null
has_a_step && cmp -s daten.tmp edited.bin || { echo "FAIL: SIGTERM did not keep the session"; status=1; }
[[ ! -e sperre.tmp ]] || { echo "FAIL: the lock file outlived SIGTERM"; status=1; }

start_editor "$binary"
click 360 290
click 210 360
click 356 134   # No: a clean start
wait_until test ! -e sitzung.tmp || { echo "FAIL: No kept the session record"; status=1; }
wait_until test ! -e daten.tmp || { echo "FAIL: No kept the work area"; status=1; }
kill -KILL $pid
wait $pid 2>/dev/null
exit $status
