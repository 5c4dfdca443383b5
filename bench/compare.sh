#!/usr/bin/env bash
# Every edit operation on a work area of the largest length, against a plain
# copy of the same file with dd in 40000-byte blocks and, where sox has the
# same effect, against sox doing it to the same file. Builds the Release
# benchmark in build-release first.
# Usage: bench/compare.sh [DIR]   scratch files go to DIR, else $TMPDIR, else
# /tmp; the file system there is what is measured (/dev/shm for memory).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
parent=$(realpath "${1:-${TMPDIR:-/tmp}}")
runs=3
largest=16777213   # samples: the most a voice block's three length bytes hold
rate=11025

cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTONSPINDEL_TESTS=OFF -DTONSPINDEL_BENCH=ON >/dev/null
cmake --build "$root/build-release" --target tonspindel_bench -j 4 >/dev/null

work=$(mktemp -d "$parent/tonspindel-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# The null input needs the rate too, or sox counts the samples at its own.
sox -r $rate -n -b 8 -e unsigned -c 1 whole.voc synth ${largest}s whitenoise vol 0.5
sox -r $rate -n -b 8 -e unsigned -c 1 half.voc synth $((largest / 2))s whitenoise vol 0.5
sox -r $rate -n -b 8 -e unsigned -c 1 buffer.voc synth $((largest / 2))s whitenoise vol 0.5
declare -A lengths=([whole.voc]=$largest [half.voc]=$((largest / 2)))

# median_seconds COMMAND...: the median wall time of $runs runs.
median_seconds() {
  local times=() start end
  for _ in $(seq $runs); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>errors.txt || { echo "failed: $*" >&2; cat errors.txt >&2; exit 1; }
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p" | awk '{ printf "%.6f", $1 / 1e9 }'
}

copy=$(median_seconds dd if=whole.voc of=copy.voc bs=40000)
rm -f copy.voc

# The editor's times: the benchmark's median real time of each operation.
"$root/build-release/bench/tonspindel_bench" --scratch-dir="$work" \
  --benchmark_filter='BM_(hall|echo|room|volume|noise|silence|fade|speed|pack|reverse|delete|store|overwrite|append|mix)' \
  --benchmark_repetitions=$runs --benchmark_report_aggregates_only=true --benchmark_format=json >editor.json
editor_seconds() {
  jq -r --arg name "BM_$1_median" '.benchmarks[] | select(.name == $name) | .real_time / 1000' editor.json
}

# The sox commands are in sox_pairings.txt, which says how its
# placeholders are filled; sox reads the rate the voice file's time constant
# gives. Each command makes the change the benchmark's settings make: the
# delay effects keep the sample and take three quarters of the one delayed
# copy (sox adds it, as it has no negative decay: the same work with the
# copy's sign turned), Volume Up at 4 quarters doubles the distance from the
# rest position and clips, Volume Down at 1 quarter takes a quarter of it
# away, the fades run over the whole view's part, the whole work area (sox on
# a smooth line where the editor steps its level), a speed-up interval of 2
# keeps every other sample and one of 4 repeats every fourth, Read In copies
# the whole view's part, and Merge appends the buffer, which sox does by
# joining its two inputs.
file_rate=$(soxi -r whole.voc)
delay() { awk -v s="$1" -v r="$file_rate" 'BEGIN { printf "%.1f", 1000 * s / r }'; }
# expanded EFFECT LENGTH: the effect with its placeholders filled in.
expanded() {
  local effect=${1//\{length\}/$2}
  effect=${effect//\{column\}/$(($2 / 639))}
  while [[ $effect =~ \{ms\ ([0-9]+)\} ]]; do
    effect=${effect/"${BASH_REMATCH[0]}"/$(delay "${BASH_REMATCH[1]}")}
  done
  printf '%s' "$effect"
}

echo "| Operation | Time ÷ dd copy | sox effect | Time ÷ sox |"
echo "|---|---|---|---|"
while IFS='|' read -r -u 3 name benchmark inputs effect; do
  [[ -z $name || $name == \#* ]] && continue
  editor=$(editor_seconds "$benchmark")
  if [[ -n $inputs ]]; then
    effect=$(expanded "$effect" "${lengths[${inputs%% *}]}")
    # shellcheck disable=SC2086
    sox_time=$(median_seconds sox $inputs out.voc $effect)
    rm -f out.voc
    shown=${effect:-sox $inputs out.voc}
    awk -v n="$name" -v e="$editor" -v c="$copy" -v s="$sox_time" -v f="$shown" \
      'BEGIN { printf "| %s | %.2f | `%s` | %.3f |\n", n, e / c, f, e / s }'
  else
    awk -v n="$name" -v e="$editor" -v c="$copy" 'BEGIN { printf "| %s | %.2f | — | — |\n", n, e / c }'
  fi
done 3<"$here/sox_pairings.txt"
echo
awk -v c="$copy" 'BEGIN { printf "dd bs=40000 copy of the 16 MiB work area: %.1f ms\n", 1000 * c }'
echo "scratch directory: $parent ($(df --output=fstype "$parent" | tail -n 1)), $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
