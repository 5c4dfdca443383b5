#!/usr/bin/env bash
# Unsaved changes in the real editor in a real X server, driven with xdotool:
# after an edit, closing the window asks "Save changes?"; Escape answers
# Cancel, and the editor goes on with the question gone; closed again,
# "Don't save" ends it with 0, the loaded file as it was and no scratch file
# left. Without an edit, closing the window ends it at once.
# Arguments: the binary, the source directory.
set -uo pipefail
binary=$1
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
for tool in Xvfb xdotool sox import convert; do command -v $tool >/dev/null || exit 77; done
[[ -x ${CLOSE_X_WINDOW:-} ]] || { echo "CLOSE_X_WINDOW names no program"; exit 1; }
source "$lib"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

sox -n -r 11025 -b 8 -e unsigned -c 1 -D SOUND.VOC synth 0.5 sine 440 || exit 1
cp SOUND.VOC original.voc

cat > run.sh <<'INNER'
source "$2"
edit=$3
start_editor "$1" SOUND.VOC
click 360 290   # English
click 210 360   # 220
wait_until_shown 2
wait_until test -f daten.tmp || fail "no work area after the load"
# Inside the question's frame: its white top-left corner, its dark shadow at
# the bottom right, its face left of the buttons.
question_shown() { [[ $(screen_pixels 160 107 480 147 163 140) == "FFFFFF 555555 00AAAA" ]]; }
question_gone() { ! question_shown; }
# wait_for_question WHEN: the question is shown, and the editor still runs.
wait_for_question() {
  wait_until eval 'question_shown || editor_ended'
  editor_running || fail "the editor ended $1 instead of asking"
  question_shown || fail "no question $1"
}

if [[ $edit == no ]]; then
  move_pointer 320 200
  close_window
  wait_for_end || fail "still running after the window was closed"
  wait $pid
  exit $?
fi

click 172 375   # Volume Up
# Drawn where it was moved only once the editor polls again: the edit is done.
move_pointer 320 200
question_gone || fail "a question before the window was closed"
close_window
wait_for_question "after the window was closed"
press_key Escape
wait_until question_gone || fail "the question stays after Escape"
move_pointer 330 210
editor_running || fail "the editor ended on Escape"
cmp -s SOUND.VOC original.voc || fail "SOUND.VOC changed on Cancel"

close_window
wait_for_question "after the window was closed again"
click 320 134   # Don't save
wait_for_end || fail "still running after Don't save"
wait $pid
INNER

status=0
for edit in yes no; do
  rm -f stderr.txt
  in_x_server bash run.sh "$binary" "$lib" "$edit"
  code=$?
  if [[ $code -ne 0 ]]; then
    echo "FAIL: with edit=$edit: exit code $code"; cat stderr.txt 2>/dev/null; status=1
  fi
  cmp -s SOUND.VOC original.voc || { echo "FAIL: with edit=$edit SOUND.VOC was written"; status=1; }
  left=$(ls | grep -E '^([0-9]{3}\.tmp|daten\.tmp|kopf\.tmp|14041212\.tmp|netad\.tmp|2616\.tmp|2616\.voc|kelpa\.tmp|alt\.tmp)$')
  if [[ -n $left ]]; then echo "FAIL: with edit=$edit scratch files left: $left"; status=1; fi
done
exit $status
