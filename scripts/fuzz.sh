#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of
# seconds (default 60), all at once, each from the committed seeds of its
# kind of input (fuzz/corpus/KIND), the seeds fuzz_seeds makes (too large
# to keep) and, for the voice file readers, the real files found on this
# machine. A longer run: scripts/fuzz.sh 3600.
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
# that they go with it (the journal target's at a fixed name there, which
# the journal seeds name).
export TMPDIR="$work"
"$build/fuzz/fuzz_seeds" "$work/seeds"
for extra in "$here/../shared/fixtures/monkey.voc" /usr/lib/python3.11/test/sndhdrdata/sndhdr.voc; do
  [[ -f "$extra" ]] && cp "$extra" "$work/seeds/voice/"
done

# The kind of input each target reads, and the longest input it is given:
# files past the end of the readers' first 40,000-byte read and past 4096
# blocks, journals past the longest one that is read, argument lists with
# names past the longest path.
input_of() {
  case "$1" in
    check_voice_file_fuzz | loading_flow_fuzz | sam_loading_flow_fuzz) echo "voice 65536" ;;
    dropped_file_fuzz) echo "drop 65536" ;;
    journal_recovery_fuzz) echo "journal 8192" ;;
    arguments_fuzz) echo "arguments 8192" ;;
    session_record_fuzz) echo "session 16384" ;;
    *) echo "no kind of input known for $1" >&2; return 1 ;;
  esac
}

status=0
pids=()
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target")
  spec=$(input_of "$name")
  read -r kind max_len <<<"$spec"
  mkdir -p "$work/$name" "$work/seeds/$kind"
  # An input that fails or hangs is kept in the build directory, past the run.
  (cd "$work" && "$target" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
     -timeout=30 -artifact_prefix="$build/$name-" \
     "$work/$name" "$work/seeds/$kind" "$here/fuzz/corpus/$kind" >"$work/$name.log" 2>&1) &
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
