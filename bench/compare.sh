#!/usr/bin/env bash
# Every edit operation on a work area of the largest length, against two
# limits the benchmark measures in the same process and iteration: the least
# that edit must move through the file system (its I/O limit: the range it
# rewrites read and written back in place with pread and pwrite, or its
# sources read and a fresh file written for a rebuild), and a plain copy of
# the work area in 40000-byte blocks as dd makes it; and, where sox has the
# same effect, against sox doing it to the same file (the whole sox process,
# its start included). Each edit is also timed keeping the undo history, as
# the editor does (its old bytes kept, the session record written, both put
# on the disk): that time over the time without it is a column of its own.
# Builds the Release benchmark in build-release first.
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

# dd's own whole process, for comparison with the in-process copy.
dd_process=$(median_seconds dd if=whole.voc of=copy.voc bs=40000)
rm -f copy.voc

# The editor's times and its two limits: the benchmark's medians.
"$root/build-release/bench/tonspindel_bench" --scratch-dir="$work" \
  --benchmark_filter='BM_(hall|echo|room|volume|noise|silence|fade|speed|pack|reverse|delete|store|overwrite|append|mix|file_system_costs)' \
  --benchmark_repetitions=$runs --benchmark_report_aggregates_only=true --benchmark_format=json >editor.json
# median BENCHMARK FIELD [HISTORY]: the benchmark's median of a time or
# counter, without the undo history, or keeping it with HISTORY 1.
median() {
  jq -r --arg name "BM_$1/history:${3:-0}_median" --arg field "$2" \
    '.benchmarks[] | select(.name == $name) | .[$field]' editor.json
}
# moved BENCHMARK: what its I/O limit moves, in MiB.
moved() {
  awk -v k="$(median "$1" io_kind)" -v r="$(median "$1" io_read_mib)" -v w="$(median "$1" io_written_mib)" 'BEGIN {
    if (k == 0) printf "rebuild: %.0f MiB read, %.0f written", r, w
    else if (k == 1) printf "in place: %.0f MiB", r
    else printf "append: %.0f MiB", r
  }'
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

echo "| Operation | I/O limit | Time ÷ limit | Time ÷ dd copy | With history ÷ without | With history ÷ limit | sox effect | Time ÷ sox |"
echo "|---|---|---|---|---|---|---|---|"
while IFS='|' read -r -u 3 name benchmark inputs effect; do
  [[ -z $name || $name == \#* ]] && continue
  editor=$(awk -v ms="$(median "$benchmark" real_time)" 'BEGIN { printf "%.6f", ms / 1000 }')
  limits=$(awk -v io="$(median "$benchmark" vs_io)" -v dd="$(median "$benchmark" vs_dd)" \
    -v t="$(median "$benchmark" real_time)" -v h="$(median "$benchmark" real_time 1)" \
    -v hio="$(median "$benchmark" vs_io 1)" \
    'BEGIN { printf "%.2f | %.2f | %.2f | %.2f", io, dd, h / t, hio }')
  if [[ -n $inputs ]]; then
    effect=$(expanded "$effect" "${lengths[${inputs%% *}]}")
    # shellcheck disable=SC2086
    sox_time=$(median_seconds sox $inputs out.voc $effect)
    rm -f out.voc
    shown=${effect:-sox $inputs out.voc}
    awk -v n="$name" -v m="$(moved "$benchmark")" -v l="$limits" -v e="$editor" -v s="$sox_time" -v f="$shown" \
      'BEGIN { printf "| %s | %s | %s | `%s` | %.3f |\n", n, m, l, f, e / s }'
  else
    printf '| %s | %s | %s | — | — |\n' "$name" "$(moved "$benchmark")" "$limits"
  fi
done 3<"$here/sox_pairings.txt"
echo
awk -v l="$(median volume_up io_limit_ms)" -v d="$(median volume_up dd_copy_ms)" -v p="$dd_process" 'BEGIN {
  printf "16 MiB work area: rebuilt at the I/O limit in %.1f ms, copied in process in %.1f ms, by dd bs=40000 in %.1f ms\n", l, d, 1000 * p
}'
# The file system's own charges beside the limits.
fs_cost() { jq -r --arg f "$1" '.benchmarks[] | select(.name == "BM_file_system_costs_median") | .[$f]' editor.json; }
awk -v w="$(fs_cost write_ms)" -v r="$(fs_cost replace_by_rename_ms)" -v d="$(fs_cost delete_ms)" \
  -v s="$(fs_cost fdatasync_ms)" 'BEGIN {
  printf "16 MiB file: written fresh in %.1f ms, renamed over another in %.1f ms, deleted in %.1f ms, put on the disk by fdatasync in %.1f ms\n", w, r, d, s
}'
echo "scratch directory: $parent ($(df --output=fstype "$parent" | tail -n 1)), $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
