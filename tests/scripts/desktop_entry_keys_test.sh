#!/usr/bin/env bash
# Two voice files opened one after the other as a file manager opens them,
# through the desktop entry's own command line: both editors run side by side,
# each in a work directory of its own in the cache, and the keys work in each
# window: Ctrl+S saves the file, Ctrl+Q ends with 0 and leaves the work
# directory empty. Arguments: the binary, the source directory.
set -uo pipefail
binary=$1
source_dir=$2
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
for tool in Xvfb xdotool sox import; do command -v $tool >/dev/null || exit 77; done
source "$lib"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

mkdir bin home music first second
ln -s "$binary" bin/tonspindel
sox -n -r 11025 -b 8 -e unsigned -c 1 -D music/a.voc synth 0.3 sine 440 || exit 1
sox -n -r 11025 -b 8 -e unsigned -c 1 -D music/b.voc synth 0.3 sine 660 || exit 1
# The entry's command line with the file in place of %f, as a launcher runs it.
command_line=$(sed -n 's/^Exec=//p' "$source_dir/data/tonspindel.desktop" | sed 's/\\\\/\\/g')
printf 'exec %s\n' "${command_line/\%f/\"\$1\"}" > launch.sh
export HOME=$work/home PATH=$work/bin:$PATH
unset XDG_CACHE_HOME
cache=$HOME/.cache/tonspindel

start_x_server || { echo "FAIL: Xvfb did not start"; exit 1; }

# open_in DIRECTORY FILE: an editor launched for the file, its window found
# by its process.
open_in() {
  cd "$work/$1" || exit 1
  start_editor bash "$work/launch.sh" "$2"
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [[ -n $window ]] || fail "no window of its own for $2"
  pids+=("$pid")
  click 360 290   # English
  click 210 360   # 220
  wait_until_shown 2
}

inode() { stat -c %i "$1"; }

open_in first "$work/music/a.voc"
first_pid=$pid first_window=$window
wait_until test -f "$cache/1/daten.tmp" || fail "the first editor works in no cache directory"
# Out of the way of the second one's start dialog: without a window manager
# the windows would lie one over the other.
xdotool windowmove "$first_window" 1500 0

open_in second "$work/music/b.voc"
second_pid=$pid
wait_until test -f "$cache/2/daten.tmp" || { cat stderr.txt; fail "the second editor works in no cache directory of its own"; }
kill -0 "$first_pid" || fail "the first editor ended"
[[ $(stat -c %a "$cache/2") == 700 ]] || fail "the work directory is not private"
[[ ! -e $HOME/sperre.tmp && ! -e $HOME/daten.tmp ]] || fail "scratch files in the home directory"

# Ctrl+S in the second window saves b.voc (a save puts a new file in place).
before=$(inode "$work/music/b.voc")
press_key ctrl+s
wait_until test "$(inode "$work/music/b.voc")" != "$before" || fail "Ctrl+S saved nothing"
sox "$work/music/b.voc" -n stat 2>/dev/null || fail "the saved file is no voice file sox reads"

for which in second first; do
  if [[ $which == first ]]; then pid=$first_pid window=$first_window; else pid=$second_pid; fi
  press_key ctrl+q
  wait_for_end || fail "the $which editor still runs after Ctrl+Q"
  wait "$pid"
  code=$?
  [[ $code -eq 0 ]] || fail "the $which editor ended with $code"
done
pid=""
pids=()
for n in 1 2; do
  [[ -z $(ls -A "$cache/$n") ]] || fail "work directory $n is not empty: $(ls -A "$cache/$n")"
done
exit 0
