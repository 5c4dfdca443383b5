#!/usr/bin/env bash
# The editor in a real X server: its window is titled Tonspindel, opens at
# the largest whole scale that fits the screen, and SIGTERM or SIGINT end the
# program normally (exit code 0) while it waits for the pointer.
# Arguments: the binary, the source directory.
set -uo pipefail
binary=$1
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
source "$lib"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

cat > run.sh <<'INNER'
signal=$2
source "$3"
start_editor "$1"
[[ $geometry == 1280x960 ]] || { echo "window is $geometry, not 1280x960"; kill -KILL $pid; exit 1; }
kill -"$signal" $pid
wait $pid
code=$?
[[ $code -eq 0 ]] || { echo "exit code $code after SIG$signal"; cat stderr.txt; exit 1; }
INNER

status=0
for signal in TERM INT; do
  if ! in_x_server bash run.sh "$binary" "$signal" "$lib"; then
    echo "FAIL: SIG$signal"
    status=1
  fi
done
exit $status
