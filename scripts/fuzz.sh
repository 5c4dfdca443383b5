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

# The leaks let pass are those inside the system's libraries that the
# suppressions file names (the decoders' own).
export LSAN_OPTIONS=suppressions="$here/.ci/lsan-suppressions.txt":print_suppressions=0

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
# Short takes of every container and sample format the decoder reads, and
# voice files of the newer and the stereo blocks, made by sox and ffmpeg
# where they are installed.
mkdir -p "$work/seeds/sound"
if command -v sox >/dev/null; then
  (cd "$work/seeds/sound" &&
    for spec in "8000 -b8 -eunsigned 1 u8.wav" "22050 -b16 -esigned 2 s16.wav" "11025 -b24 -esigned 3 s24.aiff" \
                "48000 -b32 -efloating-point 2 f32.wav" "16000 -b16 -esigned 1 s16.flac" "44100 -b16 -esigned 2 s16.aifc" \
                "22050 -b8 -eunsigned 2 stereo.voc"; do
      read -r rate bits encoding channels name <<<"$spec"
      sox -D -n -r "$rate" "$bits" "$encoding" -c "$channels" "$name" synth 0.05 sine 440 pinknoise 2>/dev/null || true
    done
    if command -v ffmpeg >/dev/null; then
      for spec in "ogg -c:a libvorbis" "opus -c:a libopus" "mp3 -c:a libmp3lame" "voc -f voc"; do
        read -r ending codec <<<"$spec"
        ffmpeg -nostdin -loglevel quiet -y -i s16.wav $codec "take.$ending" || true
      done
    fi)
  cp "$work/seeds/sound/"*.voc "$work/seeds/voice/" 2>/dev/null || true
fi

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
    decoded_loading_fuzz) echo "sound 65536" ;;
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
