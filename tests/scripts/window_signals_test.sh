#!/usr/bin/env bash
# The editor in a real X server: its window is titled Tonspindel, opens at
# the largest whole scale that fits the screen, and SIGTERM or SIGINT end the
# program normally (exit code 0) while it waits for the pointer.
# Arguments: the binary, the source directory.
set -uo pipefail
binary=$1
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

cat > run.sh <<'INNER'
binary=$1
signal=$2
unset SDL_VIDEODRIVER
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$binary" </dev/null 2>stderr.txt &
pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Tonspindel$' 2>/dev/null | head -n 1)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { echo "no window titled Tonspindel"; kill -KILL $pid; exit 1; }
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[[ $geometry == 1280x960 ]] || { echo "window is $geometry, not 1280x960"; kill -KILL $pid; exit 1; }
kill -"$signal" $pid
wait $pid
code=$?
[[ $code -eq 0 ]] || { echo "exit code $code after SIG$signal"; cat stderr.txt; exit 1; }
INNER

status=0
for signal in TERM INT; do
  if ! xvfb-run -a -s '-screen 0 1920x1080x24 -nolisten tcp' bash run.sh "$binary" "$signal"; then
    echo "FAIL: SIG$signal"
    status=1
  fi
done
exit $status
