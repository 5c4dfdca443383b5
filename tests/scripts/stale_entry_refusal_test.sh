#!/usr/bin/env bash
# The real editor in a real X server, started where a stale entry that is
# not its own stands in the way: a probe.tmp that is a link to a file of the
# user's, a sperre.tmp that is a directory. It names the entry on the
# console, shows the message in its window and waits there; SIGTERM then
# ends it with 1, the linked file keeps its bytes and the directory is as it
# was, no lock file left. Arguments: the binary, the source directory.
set -uo pipefail
binary=$1
lib=$(cd "$(dirname "$0")" && pwd)/editor_in_x.sh
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
source "$lib"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

cat > run.sh <<'INNER'
entry=$2
source "$3"
mkdir "in-$entry" && cd "in-$entry" || exit 1
echo "the user's own words" > ../kept.txt
if [[ $entry == probe.tmp ]]; then ln -s ../kept.txt probe.tmp; else mkdir sperre.tmp; fi
listing() { find . -mindepth 1 ! -name stderr.txt ! -name shown.txt -printf '%y %M %s %p %l\n' | sort; }
before=$(listing)
start_editor "$1"
directory=$(pwd -P)
wait_until grep -qF "The stale entry $entry is in the way in $directory, and it is not the editor's to remove." \
  stderr.txt || { cat stderr.txt; fail "the console does not name $entry"; }
grep -qF "Im Verzeichnis $directory steht $entry im Weg" stderr.txt || { cat stderr.txt; fail "no German line"; }
wait_until xdotool search --onlyvisible --name '^Tonspindel$' >/dev/null || fail "no window with the message"
editor_running || fail "ended without waiting for the user"
kill -TERM $pid
wait $pid
code=$?
[[ $code -eq 1 ]] || fail "exit code $code"
[[ $(cat ../kept.txt) == "the user's own words" ]] || fail "the linked file changed"
[[ $(listing) == "$before" ]] || { echo "before:"; echo "$before"; echo "after:"; listing; fail "the directory changed"; }
INNER

status=0
for entry in probe.tmp sperre.tmp; do
  if ! in_x_server bash run.sh "$binary" "$entry" "$lib"; then
    echo "FAIL: $entry in the way"
    status=1
  fi
done
exit $status
