#!/usr/bin/env bash
# The editor end to end in a real X server, driven like a person with
# xdotool: the start dialog (English, 220), a voice file made by sox chosen
# in the selector, Show Full, EXIT. It must end with 0 and leave no scratch
# file. Without a display it must refuse with the VGA message, an English
# line that names the display, and code 1.
# Arguments: the binary, the source directory.
set -uo pipefail
binary=$1
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null && command -v sox >/dev/null || exit 77
source "$lib"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
status=0

# No display at all: SDL's quiet offscreen fallback is no screen for us.
env -u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$binary" </dev/null >/dev/null 2>stderr.txt
code=$?
if [[ $code -ne 1 ]] || ! grep -q "Für dieses Programm benötigen Sie eine VGA Karte !" stderr.txt; then
  echo "FAIL: without a display: code $code"; cat stderr.txt; status=1
fi
if ! grep -qx "No display: DISPLAY is not set." stderr.txt; then
  echo "FAIL: without a display the English line does not say that none is set"; cat stderr.txt; status=1
fi
# A display that is named but not there is named in the English line.
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:4711 "$binary" </dev/null >/dev/null 2>stderr.txt
code=$?
if [[ $code -ne 1 ]] || ! grep -q "Für dieses Programm benötigen Sie eine VGA Karte !" stderr.txt ||
   ! grep -qx "The display :4711 cannot be opened." stderr.txt; then
  echo "FAIL: with a display that is not there: code $code"; cat stderr.txt; status=1
fi

sox -n -r 11025 -b 8 -e unsigned -c 1 -D SOUND.VOC synth 0.5 sine 440 || exit 1

cat > run.sh <<'INNER'
source "$2"
start_editor "$1"
click 360 290   # English
click 210 360   # 220
# The start dialog's window closes; shown again, it holds the main screen and
# the file selector.
wait_until_shown 2
click 400 33    # the first file in the selector
click 420 270   # Load
wait_until test -f daten.tmp || fail "no work area after the load"
click 60 315    # Show Full
click 620 450   # EXIT
wait_for_end || fail "still running after EXIT"
wait $pid
code=$?
[[ $code -eq 0 ]] || { echo "exit code $code"; cat stderr.txt; exit 1; }
INNER

if ! in_x_server bash run.sh "$binary" "$lib"; then
  echo "FAIL: the run under Xvfb"; status=1
fi
left=$(ls | grep -E '^([0-9]{3}\.tmp|daten\.tmp|kopf\.tmp|14041212\.tmp|netad\.tmp|2616\.tmp|2616\.voc|kelpa\.tmp)$')
if [[ -n $left ]]; then echo "FAIL: scratch files left: $left"; status=1; fi
exit $status
