#!/usr/bin/env bash
# A fatal message reaches a user without a terminal: with no sound device at
# the chosen address the editor shows the message in its window too, in the
# language chosen in the start dialog (the console line stays German), and a
# key (or a click) there ends it with code 2. Arguments: the binary, the
# source directory.
set -uo pipefail
binary=$1
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null || exit 77
source "$lib"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

cat > run.sh <<'INNER'
how=$2
source "$3"
language=$4
start_editor "$1"
[[ $language == english ]] && click 360 290
click 280 360   # 230: no such device here
message="Sound Blaster nicht vorhanden oder I/O Adresse falsch !"
wait_until grep -q "$message" stderr.txt || { cat stderr.txt; fail "no console message"; }
# The start dialog's window closes before the card is sought; shown again,
# its first frame carries the message.
wait_until_shown 2
# The message is on screen and the editor should now wait for the user: a
# second without input, counted only from here, shows that it does not end
# by itself.
sleep 1
editor_running || fail "ended without waiting for the user"
# The message's first line, as the window shows it.
import -silent -window "$window" -crop "$((640 * scale))x$((16 * scale))+0+$((224 * scale))" \
  -depth 8 gray:"../line_$language.gray" 2>/dev/null || fail "no screenshot"
if [[ $how == key ]]; then
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers Return
else
  click 320 240
fi
wait_for_end || fail "still waiting after a $how"
wait $pid
code=$?
[[ $code -eq 2 ]] || { echo "exit code $code after a $how"; exit 1; }
INNER

status=0
mkdir runs
cd runs || exit 1
cp ../run.sh .
for how in key click; do
  for language in english german; do
    if ! in_x_server bash run.sh "$binary" "$how" "$lib" "$language"; then
      echo "FAIL: closing the fatal message in $language with a $how"; status=1
    fi
  done
  if [[ ! -s ../line_english.gray ]] || cmp -s ../line_english.gray ../line_german.gray; then
    echo "FAIL: the window shows the same message whichever language was chosen"; status=1
  fi
  if [[ $(tr -d '\000' <../line_german.gray | wc -c) -eq 0 ]]; then
    echo "FAIL: no message line in the window"; status=1
  fi
  rm -f ../line_*.gray
done
exit $status
