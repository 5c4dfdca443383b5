#!/usr/bin/env bash
# The real binary in a real X server of its own, opening a file named on its
# command line: after the start dialog the work area must be byte for byte
# what the file selector's load of the same file gives (and what sox reads
# from it), with no selector shown. A file it refuses shows its message box,
# then the selector, open in that file's directory. --help and --version
# need no display at all.
# Arguments: the binary, the source directory.
set -uo pipefail
binary=$1
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
for tool in Xvfb xdotool sox import; do command -v $tool >/dev/null || exit 77; done
source "$lib"

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n ${pid:-} ]] && kill -KILL "$pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
status=0
fail() { echo "FAIL: $*"; status=1; }

for option in --help --version; do
  out=$(env -u DISPLAY "$binary" "$option" </dev/null 2>stderr.txt)
  code=$?
  [[ $code -eq 0 && $out == *tonspindel* ]] || fail "$option: code $code, printed [$out]"
done

mkdir sounds run_selector run_named run_refused
sox -n -r 11025 -b 8 -e unsigned -c 1 -D sounds/SOUND.VOC synth 0.5 sine 440 || exit 1
sox sounds/SOUND.VOC -t raw -e unsigned -b 8 sox.raw || exit 1
printf 'This is no voice file at all.\n' > sounds/bad.voc
cp sounds/SOUND.VOC run_selector/

# An X server of our own: -displayfd picks a free display, so parallel runs
# never collide.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>display.txt 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 300); do [[ -s display.txt ]] && break; sleep 0.1; done
[[ -s display.txt ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 display.txt)"

# until SECONDS COMMAND...: true once the command succeeds, false at the deadline.
until_true() {
  local deadline=$((SECONDS + $1))
  shift
  while ((SECONDS < deadline)); do "$@" && return 0; sleep 0.05; done
  "$@"
}
# pixel_is X Y RRGGBB: the window shows this colour at a point of the screen.
pixel_is() {
  local shown
  shown=$(import -window "$window" -crop "1x1+$(($1 * scale + scale / 2))+$(($2 * scale + scale / 2))" \
          -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1)
  [[ $shown == "#$3" ]]
}
press_at() { xdotool mousemove --window "$window" $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2)) click 1; }
grey=AAAAAA
start_dialog() { pixel_is 300 250 $grey; }
selector_shown() { pixel_is 250 150 $grey; }
message_box_shown() { pixel_is 205 112 00AAAA; }
loaded() { [[ -f daten.tmp ]] && ! selector_shown; }
# English and address 220, once the start dialog is there.
answer_start_dialog() {
  until_true 30 start_dialog || { fail "$1: no start dialog"; return 1; }
  press_at 360 290
  until_true 30 pixel_is 321 281 555555 || { fail "$1: English not chosen"; return 1; }
  press_at 210 360
}
# Load, with the first file selected as the selector opens.
choose_first_file() {
  until_true 30 selector_shown || { fail "$1: no file selector"; return 1; }
  press_at 420 270
}
end_editor() {
  press_at 620 450
  wait_for_end 30 || { fail "$1: still running after EXIT"; kill -KILL "$pid"; }
  wait "$pid"
  local code=$?
  [[ $code -eq 0 ]] || { fail "$1: exit code $code"; cat stderr.txt; }
  pid=""
}

# The selector's load, to compare with.
cd "$work/run_selector" || exit 1
start_editor "$binary"
answer_start_dialog selector && choose_first_file selector
until_true 30 loaded || fail "selector: nothing loaded"
cp daten.tmp ../selector_work_area 2>/dev/null
end_editor selector
cd "$work" || exit 1
[[ -s selector_work_area ]] || { echo "FAIL: the selector's load gave no work area"; exit 1; }
# Header and block header, sox's samples, the terminator.
cmp <(tail -c +33 selector_work_area | head -c -1) sox.raw || fail "the selector's work area holds other samples than sox reads"

# The same file named on the command line.
cd "$work/run_named" || exit 1
start_editor "$binary" ../sounds/SOUND.VOC
answer_start_dialog named
if until_true 30 loaded; then
  cmp daten.tmp ../selector_work_area || fail "the named file's work area differs from the selector's"
  selector_shown && fail "a selector was shown for a named file"
else
  fail "named: nothing loaded"
fi
end_editor named

# A refused file: its message, then the selector in its directory.
cd "$work/run_refused" || exit 1
start_editor "$binary" ../sounds/bad.voc
answer_start_dialog refused
if until_true 30 message_box_shown; then
  [[ -f daten.tmp ]] && fail "refused: a work area was made"
  press_at 320 134
  choose_first_file refused
  until_true 30 loaded || fail "refused: nothing loaded from the selector"
  cmp daten.tmp ../selector_work_area || fail "the selector after a refusal did not open in the file's directory"
else
  fail "refused: no message box"
fi
end_editor refused

left=$(ls "$work"/run_* | grep -E '^([0-9]{3}\.tmp|daten\.tmp|kopf\.tmp|14041212\.tmp|netad\.tmp|2616\.tmp|2616\.voc|kelpa\.tmp)$')
[[ -z $left ]] || fail "scratch files left: $left"
exit $status
