# Sourced by the scripts that run the editor in a real X server.

# start_editor BINARY [ARGUMENT...]: the editor with the disk audio driver in the current
# directory, its standard error in stderr.txt; waits for its window and sets
# pid, window and scale (window pixels per screen pixel).
start_editor() {
  unset SDL_VIDEODRIVER
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$@" </dev/null 2>stderr.txt &
  pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Tonspindel$' 2>/dev/null | head -n 1)
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || { echo "no window titled Tonspindel"; kill -KILL $pid; exit 1; }
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  scale=$((${geometry%x*} / 640))
  [[ $scale -ge 1 ]] || { echo "window is $geometry"; kill -KILL $pid; exit 1; }
}

# click X Y: a left click at a point of the 640x480 screen.
click() {
  xdotool mousemove --window "$window" $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2))
  sleep 0.2
  xdotool click 1
  sleep 0.5
}

# wait_for_end SECONDS: true when the editor has ended by then.
wait_for_end() {
  for _ in $(seq $(($1 * 10))); do kill -0 $pid 2>/dev/null || return 0; sleep 0.1; done
  ! kill -0 $pid 2>/dev/null
}
