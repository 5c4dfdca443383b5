#!/usr/bin/env bash
# A fatal message reaches a user without a terminal: with no sound device at
# the chosen address the editor shows the message in its window too, and a
# key (or a click) there ends it with code 2. Arguments: the binary, the
# source directory.
set -uo pipefail
binary=$1
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

cat > run.sh <<'INNER'
how=$2
source "$3"
start_editor "$1"
sleep 0.5
click 360 290   # English
click 280 360   # 230: no such device here
for _ in $(seq 100); do
  grep -q "Sound Blaster nicht vorhanden oder I/O Adresse falsch !" stderr.txt && break
  sleep 0.1
done
grep -q "Sound Blaster nicht vorhanden oder I/O Adresse falsch !" stderr.txt || { echo "no console message"; cat stderr.txt; kill -KILL $pid; exit 1; }
# The message is on screen once the window is shown again.
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Tonspindel$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
kill -0 $pid 2>/dev/null || { echo "ended without waiting for the user"; exit 1; }
if [[ $how == key ]]; then
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers Return
else
  click 320 240
fi
wait_for_end 10 || { echo "still waiting after a $how"; kill -KILL $pid; exit 1; }
wait $pid
code=$?
[[ $code -eq 2 ]] || { echo "exit code $code after a $how"; exit 1; }
INNER

status=0
for how in key click; do
  if ! xvfb-run -a -s '-screen 0 1920x1080x24 -nolisten tcp' bash run.sh "$binary" "$how" "$lib"; then
    echo "FAIL: closing the fatal message with a $how"; status=1
  fi
done
exit $status
