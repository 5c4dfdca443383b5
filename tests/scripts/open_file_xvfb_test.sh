#!/usr/bin/env bash
# The real binary in a real X server of its own, opening a file named on its
# command line: after the start dialog the work area must be byte for byte
# what the file selector's load of the same file gives (and what sox reads
# from it), with no selector shown. A file it refuses shows its message box,
# then the selector, open in that file's directory. --help and --version
# need no display at all. A WAV take is listed, loads converted as the
# command-line converter converts it, and File Save (Ctrl+S) writes a voice
# file beside it, the take untouched.
# Arguments: the binary, the source directory.
set -uo pipefail
binary=$1
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
for tool in Xvfb xdotool sox import; do command -v $tool >/dev/null || exit 77; done
source "$lib"

work=$(mktemp -d)
cleanup() {
  [[ -n ${pid:-} ]] && kill -KILL "$pid" 2>/dev/null
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
status=0
note_failure() { echo "FAIL: $*"; status=1; }

for option in --help --version; do
  out=$(env -u DISPLAY "$binary" "$option" </dev/null 2>stderr.txt)
  code=$?
  [[ $code -eq 0 && $out == *tonspindel* ]] || note_failure "$option: code $code, printed [$out]"
done

mkdir sounds run_selector run_named run_refused run_take
sox -n -r 11025 -b 8 -e unsigned -c 1 -D sounds/SOUND.VOC synth 0.5 sine 440 || exit 1
sox sounds/SOUND.VOC -t raw -e unsigned -b 8 sox.raw || exit 1
printf 'This is no voice file at all.\n' > sounds/bad.voc
cp sounds/SOUND.VOC run_selector/
sox -n -r 44100 -b 16 -e signed -c 2 -D run_take/take.wav synth 0.5 sine 300-2500 pinknoise || exit 1
cp run_take/take.wav take_before.wav
"$binary" --convert run_take/take.wav converted.voc || exit 1

start_x_server || { echo "FAIL: Xvfb did not start"; exit 1; }

# pixel_is X Y RRGGBB: the window shows this colour at a point of the screen.
pixel_is() {
  local shown
  shown=$(import -window "$window" -crop "1x1+$(($1 * scale + scale / 2))+$(($2 * scale + scale / 2))" \
          -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1)
  [[ $shown == "#$3" ]]
}
grey=AAAAAA
start_dialog() { pixel_is 300 250 $grey; }
selector_shown() { pixel_is 250 150 $grey; }
message_box_shown() { pixel_is 205 112 00AAAA; }
loaded() { [[ -f daten.tmp ]] && ! selector_shown; }
# English and address 220, once the start dialog is there.
answer_start_dialog() {
  wait_until start_dialog || { note_failure "$1: no start dialog"; return 1; }
  click 360 290
  wait_until pixel_is 321 281 555555 || { note_failure "$1: English not chosen"; return 1; }
  click 210 360
}
# Load, with the first file selected as the selector opens.
choose_first_file() {
  wait_until selector_shown || { note_failure "$1: no file selector"; return 1; }
  click 420 270
}
end_editor() {
  click 620 450
  wait_for_end || { note_failure "$1: still running after EXIT"; kill -KILL "$pid"; }
  wait "$pid"
  local code=$?
  [[ $code -eq 0 ]] || { note_failure "$1: exit code $code"; cat stderr.txt; }
  pid=""
}

# The selector's load, to compare with.
cd "$work/run_selector" || exit 1
start_editor "$binary"
answer_start_dialog selector && choose_first_file selector
wait_until loaded || note_failure "selector: nothing loaded"
cp daten.tmp ../selector_work_area 2>/dev/null
end_editor selector
cd "$work" || exit 1
[[ -s selector_work_area ]] || { echo "FAIL: the selector's load gave no work area"; exit 1; }
# Header and block header, sox's samples, the terminator.
cmp <(tail -c +33 selector_work_area | head -c -1) sox.raw || note_failure "the selector's work area holds other samples than sox reads"

# The same file named on the command line.
cd "$work/run_named" || exit 1
start_editor "$binary" ../sounds/SOUND.VOC
answer_start_dialog named
if wait_until loaded; then
  cmp daten.tmp ../selector_work_area || note_failure "the named file's work area differs from the selector's"
  selector_shown && note_failure "a selector was shown for a named file"
else
  note_failure "named: nothing loaded"
fi
end_editor named

# A refused file: its message, then the selector in its directory.
cd "$work/run_refused" || exit 1
start_editor "$binary" ../sounds/bad.voc
answer_start_dialog refused
if wait_until message_box_shown; then
  [[ -f daten.tmp ]] && note_failure "refused: a work area was made"
  click 320 134
  choose_first_file refused
  wait_until loaded || note_failure "refused: nothing loaded from the selector"
  cmp daten.tmp ../selector_work_area || note_failure "the selector after a refusal did not open in the file's directory"
else
  note_failure "refused: no message box"
fi
end_editor refused

# A WAV take, the only file: listed, loaded converted, saved beside itself.
cd "$work/run_take" || exit 1
start_editor "$binary"
answer_start_dialog take && choose_first_file take
if wait_until loaded; then
  cmp <(tail -c +33 daten.tmp | head -c -1) <(tail -c +33 ../converted.voc | head -c -1) ||
    note_failure "the take's work area differs from the converter's result"
  press_key ctrl+s
  wait_until test -s take.VOC || note_failure "Ctrl+S wrote no take.VOC"
  cmp take.wav ../take_before.wav || note_failure "the take was changed"
else
  note_failure "take: the WAV was not loaded"
fi
end_editor take
rm -f take.wav take.VOC

left=$(ls "$work"/run_* | grep -E '^([0-9]{3}\.tmp|daten\.tmp|kopf\.tmp|14041212\.tmp|netad\.tmp|2616\.tmp|2616\.voc|kelpa\.tmp)$')
[[ -z $left ]] || note_failure "scratch files left: $left"
exit $status
