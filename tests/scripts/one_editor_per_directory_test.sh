#!/usr/bin/env bash
# Two real editors in one directory, in a real X server. The first loads a
# file and reads a part into buffer 1; a second started in the same directory
# says on the console that the directory is taken, asks nothing, changes
# none of the first's files and ends with 1. The first is then killed with
# SIGKILL: the next start is not blocked, loads, and EXIT leaves no scratch
# file, the lock file included. Arguments: the binary, the source directory.
set -uo pipefail
binary=$1
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null && command -v sox >/dev/null || exit 77
source "$lib"

work=$(mktemp -d)
trap 'stop_x_server; rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir logs
start_x_server || exit 1

# The scratch files and their bytes, for before and after (stderr.txt and
# shown.txt are start_editor's).
fingerprint() { sha256sum daten.tmp kopf.tmp 001.tmp; ls -A | grep -v -e '^logs$' -e '^stderr.txt$' -e '^shown.txt$'; }

sox -n -r 11025 -b 8 -e unsigned -c 1 -D SOUND.VOC synth 0.5 sine 440 || exit 1
directory=$(pwd -P)

start_editor "$binary"
first=$pid
click 360 290   # English
click 210 360   # 220
click 400 33    # the first file in the selector
click 420 270   # Load
wait_until test -f daten.tmp || { echo "FAIL: the first editor loaded nothing"; kill -KILL $first; exit 1; }
click 292 435   # Read In: the marked part into buffer 1
wait_until test -s 001.tmp || { echo "FAIL: no buffer 1"; kill -KILL $first; exit 1; }
before=$(fingerprint)

status=0
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$binary" </dev/null 2>logs/second.txt &
second=$!
if wait_until grep -q "arbeitet schon ein anderer Editor" logs/second.txt; then
  grep -qF "Im Verzeichnis $directory arbeitet schon ein anderer Editor !" logs/second.txt &&
    grep -qF "Another editor is already working in $directory." logs/second.txt &&
    grep -q "Please start the editor from another directory." logs/second.txt ||
    { echo "FAIL: the message does not name the directory"; cat logs/second.txt; status=1; }
else
  echo "FAIL: the second editor did not say the directory is taken"; cat logs/second.txt; status=1
fi
# It shows the message in a window of its own and waits there; ending it
# then gives 1.
windows() { [[ $(xdotool search --onlyvisible --name '^Tonspindel$' 2>/dev/null | wc -l) -ge 2 ]]; }
wait_until windows || { echo "FAIL: the second editor showed no window"; status=1; }
kill -0 $second 2>/dev/null || { echo "FAIL: the second editor did not wait for the user"; status=1; }
kill -TERM $second
wait $second
code=$?
[[ $code -eq 1 ]] || { echo "FAIL: the second editor ended with $code"; status=1; }
[[ $(fingerprint) == "$before" ]] || { echo "FAIL: the first editor's files changed"; status=1; }

kill -KILL $first
wait $first 2>/dev/null
[[ -f sperre.tmp ]] || { echo "FAIL: no lock file after the first editor"; status=1; }

start_editor "$binary"
click 360 290
click 210 360
# The killed run's session is offered back: No, and the start-up clean-up
# runs, the killed run's buffer gone.
click 356 134
wait_until test ! -e 001.tmp || { echo "FAIL: the next start was blocked"; cat stderr.txt; status=1; }
click 400 33
click 420 270
wait_until test -f daten.tmp || { echo "FAIL: the next start loaded nothing"; status=1; }
click 620 450   # EXIT
wait_for_end || { echo "FAIL: still running after EXIT"; kill -KILL $pid; exit 1; }
wait $pid
code=$?
[[ $code -eq 0 ]] || { echo "FAIL: the next start ended with $code"; cat stderr.txt; status=1; }
left=$(ls -A | grep -v -e '^logs$' -e '^stderr.txt$' -e '^shown.txt$' -e '^SOUND.VOC$')
[[ -z $left ]] || { echo "FAIL: left behind: $left"; status=1; }
exit $status
