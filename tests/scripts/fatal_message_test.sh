#!/usr/bin/env bash
# A fatal message reaches a user without a terminal: with no sound device at
# the chosen address the editor shows the message in its window too, and a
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
start_editor "$1"
click 360 290   # English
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
for how in key click; do
  if ! in_x_server bash run.sh "$binary" "$how" "$lib"; then
    echo "FAIL: closing the fatal message with a $how"; status=1
  fi
done
exit $status
