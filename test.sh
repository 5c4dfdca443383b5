#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, the browser
# build's in headless Chromium too; then builds the tests again with
# AddressSanitizer and UndefinedBehaviorSanitizer in a directory of their own
# and runs them all once more.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh" --test
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONSPINDEL_WERROR=ON \
  -DTONSPINDEL_TESTS=ON -DTONSPINDEL_BENCH=ON >/dev/null
cmake --build "$here/build"
(cd "$here/build" && ctest --output-on-failure -j "$(nproc)" "$@")

# The browser build and its tests in headless Chromium, against the desktop
# build's in-process run of the same clicks.
"$here/web.sh" --build
(cd "$here/tests/web" && npm ci --no-audit --no-fund --silent)
node "$here/tests/web/web_test.mjs" "$here/build-web" "$here/build/tests/web_desktop_run"

cmake -S "$here" -B "$here/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONSPINDEL_WERROR=ON \
  -DTONSPINDEL_SANITIZE=ON -DTONSPINDEL_BENCH=OFF >/dev/null
cmake --build "$here/build-sanitize"
# Any finding ends the test it occurs in. The only leaks let pass are those
# that lie wholly inside libdbus (see the suppressions file).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$here/.ci/lsan-suppressions.txt":print_suppressions=0
cd "$here/build-sanitize"
ctest --output-on-failure -j "$(nproc)" "$@"
