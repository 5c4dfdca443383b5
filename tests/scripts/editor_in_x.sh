# Sourced by the scripts that run the editor in a real X server. Every step
# waits for the state it needs, with a generous deadline, never for a fixed
# time: a slow or busy machine only makes the test take longer.

deadline_seconds=120

# fail MESSAGE: ends the test, and the editor with it.
fail() {
  echo "$*"
  [[ -n ${pid:-} ]] && kill -KILL "$pid" 2>/dev/null
  exit 1
}

# wait_until COMMAND...: true as soon as the command succeeds, false when it
# has not within the deadline.
wait_until() {
  local give_up=$((${EPOCHREALTIME/./} + deadline_seconds * 1000000))
  until "$@"; do
    ((${EPOCHREALTIME/./} < give_up)) || return 1
    sleep 0.02
  done
}

# start_x_server: an X server of its own (Xvfb, 1920x1080, no window
# manager) for the rest of the script; sets DISPLAY and x_server_pid. Xvfb
# picks a free display itself and names it, so parallel tests never share or
# fight over one.
start_x_server() {
  local named
  named=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$named" >/dev/null 2>&1 &
  x_server_pid=$!
  # The display number is whole once its line ends.
  if ! wait_until line_in "$named"; then
    rm -f "$named"
    stop_x_server
    echo "Xvfb named no display"
    return 1
  fi
  export DISPLAY=:$(head -n 1 "$named")
  rm -f "$named"
}

stop_x_server() {
  [[ -n ${x_server_pid:-} ]] || return 0
  kill "$x_server_pid" 2>/dev/null
  wait "$x_server_pid" 2>/dev/null
  x_server_pid=""
}

# in_x_server COMMAND...: runs the command in an X server of its own.
in_x_server() (
  start_x_server || exit 1
  "$@"
  status=$?
  stop_x_server
  exit $status
)

line_in() { (($(wc -l <"$1") >= 1)); }

editor_running() { kill -0 "$pid" 2>/dev/null; }
editor_ended() { ! editor_running; }

# The editor writes a line to shown.txt each time its window, newly shown,
# has presented its first frame.
shown_at_least() { (($(wc -l <shown.txt) >= $1)) || ! editor_running; }

# wait_until_shown N: the window has been shown with a frame N times.
wait_until_shown() {
  wait_until shown_at_least "$1" || fail "the window was not shown $1 times"
  (($(wc -l <shown.txt) >= $1)) || { cat stderr.txt; fail "the editor ended before its window was shown $1 times"; }
}

# start_editor BINARY [ARGUMENT...]: the editor with the disk audio driver in
# the current directory, its standard error in stderr.txt; waits until its
# window shows its first frame and sets pid, window, geometry and scale
# (window pixels per screen pixel).
start_editor() {
  unset SDL_VIDEODRIVER
  : >shown.txt
  TONSPINDEL_SHOWN_FD=3 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$@" </dev/null 2>stderr.txt 3>shown.txt &
  pid=$!
  wait_until_shown 1
  window=$(xdotool search --onlyvisible --name '^Tonspindel$' 2>/dev/null | head -n 1)
  [[ -n $window ]] || fail "no window titled Tonspindel"
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  scale=$((${geometry%x*} / 640))
  [[ $scale -ge 1 ]] || fail "window is $geometry"
  pointer_x=-1
  pointer_y=-1
}

# pointer_drawn_at X Y: the window shows the editor's own pointer with its
# tip at (X, Y) of the 640x480 screen. Its widest row, ten below the tip, is
# one black pixel, nine white ones and one black.
pointer_drawn_at() {
  local row expected="0 255 255 255 255 255 255 255 255 255 0"
  row=$(import -silent -window "$window" -crop "$((11 * scale))x1+$(($1 * scale))+$((($2 + 10) * scale))" \
    -depth 8 gray:- 2>/dev/null | od -An -tu1 -v -w"$scale" | awk '{ printf "%s%s", sep, $1; sep = " " }')
  [[ $row == "$expected" ]]
}

# move_pointer X Y: moves the mouse there and waits until the editor draws
# its pointer there, which it does only from a poll after taking the move.
move_pointer() {
  xdotool mousemove --window "$window" $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2))
  wait_until pointer_drawn_at "$1" "$2" || fail "the pointer was not drawn at $1,$2"
  pointer_x=$1
  pointer_y=$2
}

# click X Y: a left click at a point of the 640x480 screen once the editor
# is ready for it. The pointer first stops beside the point and then on it,
# and each stop is waited for: the second can only be drawn after the editor
# has taken everything sent before the first, so it has finished with the
# last click (and its wait for the release) and polls for this one.
click() {
  local beside_x=$(($1 >= 2 ? $1 - 2 : $1 + 2))
  # A stop where the pointer already is would be no move.
  [[ $beside_x -eq $pointer_x && $2 -eq $pointer_y ]] && beside_x=$(($1 + 2))
  move_pointer "$beside_x" "$2"
  move_pointer "$1" "$2"
  xdotool click 1
}

# screen_pixels X Y [X Y ...]: the colours (RRGGBB, space-separated) the
# window shows at these points of the 640x480 screen.
screen_pixels() {
  local format="" shot
  shot=$(mktemp --suffix=.png)
  while (($# >= 2)); do
    format+="${format:+ }%[hex:p{$(($1 * scale)),$(($2 * scale))}]"
    shift 2
  done
  import -silent -window "$window" "$shot" 2>/dev/null && convert "$shot" -format "$format" info: 2>/dev/null
  rm -f "$shot"
}

# close_window: the window's close button, as a window manager sends it
# (WM_DELETE_WINDOW); the X server has no window manager of its own.
close_window() { "$CLOSE_X_WINDOW" "$window" || fail "the window could not be asked to close"; }

# press_key KEY: the key in the editor's window.
press_key() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$1"
}

# wait_for_end: the editor has ended within the deadline.
wait_for_end() { wait_until editor_ended; }
