#!/usr/bin/env bash
# Builds the editor and starts it in the current directory (where it keeps
# its scratch files). Arguments go to the editor.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTONSPINDEL_TESTS=OFF -DTONSPINDEL_BENCH=OFF >/dev/null
cmake --build "$here/build" --target tonspindel
exec "$here/build/tonspindel" "$@"
