#!/usr/bin/env bash
# The folders under src/ are floors, lowest first; a file may include its
# own floor and those below it, never one above. A header and its source
# file are one unit, and no unit reaches itself again through its includes.
# Nothing in src/edit/ includes the screen's hooks.
set -euo pipefail
src=$2/src
floors=(core platform sound edit ui app)

declare -A level
for i in "${!floors[@]}"; do level[${floors[$i]}]=$i; done
fail=0
for folder in "$src"/*/; do
  folder=$(basename "$folder")
  [[ -n ${level[$folder]+x} ]] || { echo "src/$folder is on no floor"; fail=1; }
done

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r -d '' file; do
  relative=${file#"$src"/}
  unit=${relative%.*}
  own=${relative%%/*}
  while IFS= read -r included; do
    [[ -f "$src/$included" ]] || continue
    floor=${included%%/*}
    if (( ${level[$floor]} > ${level[$own]} )); then
      echo "src/$relative includes $included, a floor above its own"
      fail=1
    fi
    [[ ${included%.*} == "$unit" ]] || echo "$unit ${included%.*}" >>"$edges"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

# The edit operations show no progress and redraw nothing themselves: the
# control table does, from each control's record.
for file in "$src"/edit/*; do
  if grep -q '^[[:space:]]*#[[:space:]]*include[[:space:]]*"core/screen_hooks.h"' "$file"; then
    echo "src/edit/${file##*/} includes core/screen_hooks.h"
    fail=1
  fi
done

if ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
  echo "the includes form a circle:"
  cat "$edges.loop"
  fail=1
fi
rm -f "$edges.loop"
exit $fail
