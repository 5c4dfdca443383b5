#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of
# seconds (default 60), all at once, starting from the committed seed corpus
# and the real files found on this machine. A longer run: scripts/fuzz.sh 3600.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTONSPINDEL_FUZZ=ON -DTONSPINDEL_TESTS=OFF -DTONSPINDEL_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets >"$build/build.log" 2>&1 || { tail -40 "$build/build.log"; exit 1; }

# Each input is a file written and read again: keep them in memory where we can.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets make their own directories under TMPDIR: inside ours, so
# that they go with it.
export TMPDIR="$work"
mkdir -p "$work/seeds"
cp "$here"/fuzz/corpus/* "$work/seeds/"
for extra in "$here/../shared/fixtures/monkey.voc" /usr/lib/python3.11/test/sndhdrdata/sndhdr.voc; do
  [[ -f "$extra" ]] && cp "$extra" "$work/seeds/"
done

status=0
pids=()
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target")
  mkdir -p "$work/$name"
  (cd "$work" && "$target" -max_total_time="$seconds" -print_final_stats=1 \
     "$work/$name" "$work/seeds" >"$work/$name.log" 2>&1) &
  pids+=("$!:$name")
done
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then result=ok; else result=FAILED; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || echo "?")
  echo "$name: $result, $runs inputs in ${seconds}s"
  [[ $result == ok ]] || tail -40 "$work/$name.log"
done
exit $status
