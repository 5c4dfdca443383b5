#!/usr/bin/env bash
# Installs into a temporary prefix and checks that every file is where a
# desktop expects it, and that the desktop entry is valid.
set -euo pipefail
binary=$1
build=$(dirname "$binary")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
[[ -x "$prefix/bin/tonspindel" ]] || fail "no executable bin/tonspindel"
[[ -f "$prefix/share/applications/tonspindel.desktop" ]] || fail "no desktop entry"
[[ -f "$prefix/share/man/man1/tonspindel.1" ]] || fail "no manual page"
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tonspindel.png"
  [[ -f "$icon" ]] || fail "no ${size}x${size} icon"
  if command -v identify >/dev/null; then
    [[ $(identify -format '%wx%h' "$icon") == "${size}x${size}" ]] || fail "icon $icon is not ${size}x${size}"
  fi
done

entry="$prefix/share/applications/tonspindel.desktop"
grep -q '^Categories=.*Audio;' "$entry" || fail "desktop entry is not in the Audio category"
grep -q '^Icon=tonspindel$' "$entry" || fail "desktop entry names another icon"
grep -q 'cd .*HOME.* && exec tonspindel' "$entry" || fail "desktop entry does not start in the home directory"
# The entry starts the editor in the home directory: run its command line
# (string escapes undone, then quoted as a shell quotes) with a stand-in.
fake=$(mktemp -d)
printf '#!/bin/sh\npwd > "%s/started_in"\n' "$fake" > "$fake/tonspindel"
chmod +x "$fake/tonspindel"
command_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/\\\\/\\/g')
(cd / && HOME="$fake" PATH="$fake:$PATH" eval "$command_line")
[[ $(cat "$fake/started_in") == "$fake" ]] || fail "the entry started the editor in $(cat "$fake/started_in"), not in the home directory"
rm -rf "$fake"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
else
  echo "desktop-file-validate is missing (package desktop-file-utils): entry not validated"
fi
if command -v man >/dev/null; then
  man -l "$prefix/share/man/man1/tonspindel.1" 2>&1 >/dev/null | grep -q . && fail "man page has warnings"
fi
echo "installed files are in place"
