#!/usr/bin/env bash
# Installs into a temporary prefix and checks that every file is where a
# desktop expects it, and that the desktop entry and the metainfo are valid.
# First, building only the program (as ./run.sh does) must draw the icons
# too, or the install would not find them.
set -euo pipefail
binary=$1
build=$(dirname "$binary")
prefix=$(mktemp -d)
kept_icons=$(mktemp -d)
fail() { echo "FAIL: $*"; exit 1; }
put_icons_back() { [[ -d "$build/icons" ]] || mv "$kept_icons/icons" "$build/icons" 2>/dev/null || true; }
trap 'put_icons_back; rm -rf "$prefix" "$kept_icons"' EXIT

mv "$build/icons" "$kept_icons/icons"
cmake --build "$build" --target tonspindel >/dev/null
[[ -f "$build/icons/48x48/tonspindel.png" ]] || fail "building the program alone drew no icons"
rm -rf "$kept_icons/icons"

cmake --install "$build" --prefix "$prefix" >/dev/null
[[ -x "$prefix/bin/tonspindel" ]] || fail "no executable bin/tonspindel"
[[ -f "$prefix/share/applications/tonspindel.desktop" ]] || fail "no desktop entry"
[[ -f "$prefix/share/man/man1/tonspindel.1" ]] || fail "no manual page"
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tonspindel.png"
  [[ -f "$icon" ]] || fail "no ${size}x${size} icon"
  if command -v identify >/dev/null; then
    [[ $(identify -format '%wx%h' "$icon") == "${size}x${size}" ]] || fail "icon $icon is not ${size}x${size}"
    # A transparent background: an alpha channel, clear in the corners, and
    # opaque in the middle.
    [[ $(identify -format '%[channels]' "$icon") == srgba* ]] || fail "icon $icon has no alpha channel"
    for corner in "0,0" "$((size - 1)),0" "0,$((size - 1))" "$((size - 1)),$((size - 1))"; do
      [[ $(identify -format "%[fx:p{$corner}.a]" "$icon") == 0 ]] || fail "icon $icon is not clear at $corner"
    done
    [[ $(identify -format "%[fx:p{$((size / 2)),$((size / 2))}.a]" "$icon") == 1 ]] || fail "icon $icon is not opaque in the middle"
  fi
done

entry="$prefix/share/applications/tonspindel.desktop"
grep -q '^Categories=.*Audio;' "$entry" || fail "desktop entry is not in the Audio category"
grep -q '^Icon=tonspindel$' "$entry" || fail "desktop entry names another icon"
grep -q 'cd .*HOME.* && exec tonspindel' "$entry" || fail "desktop entry does not start in the home directory"
grep -qx 'MimeType=audio/x-voc;' "$entry" || fail "desktop entry does not open voice files"
# shared-mime-info names voice files audio/x-voc.
if [[ -f /usr/share/mime/packages/freedesktop.org.xml ]]; then
  grep -q '<mime-type type="audio/x-voc">' /usr/share/mime/packages/freedesktop.org.xml ||
    fail "the system knows no audio/x-voc"
fi
# The entry starts the editor in the home directory, with the file opened
# from a file manager (%f) as its argument, or none: run its command line
# (string escapes undone, %f given, then quoted as a shell quotes) with a
# stand-in.
fake=$(mktemp -d)
printf '#!/bin/sh\npwd > "%s/started_in"\necho "$#:$*" > "%s/arguments"\n' "$fake" "$fake" > "$fake/tonspindel"
chmod +x "$fake/tonspindel"
command_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/\\\\/\\/g')
# %f as a launcher quotes it, and what the editor must receive.
check_launch() {
  (cd / && HOME="$fake" PATH="$fake:$PATH" eval "${command_line/\%f/$1}")
  [[ $(cat "$fake/started_in") == "$fake" ]] || fail "the entry started the editor in $(cat "$fake/started_in"), not in the home directory"
  [[ $(cat "$fake/arguments") == "$2" ]] || fail "the entry passed [$(cat "$fake/arguments")] for %f = $1"
}
# Each editor started from the desktop works in a directory of its own.
check_launch "'/media/stick/my sounds/take 1.voc'" "2:--scratch=auto /media/stick/my sounds/take 1.voc"
check_launch "" "1:--scratch=auto"
rm -rf "$fake"

metainfo="$prefix/share/metainfo/org.tonspindel.Tonspindel.metainfo.xml"
[[ -f "$metainfo" ]] || fail "no metainfo file in share/metainfo"
grep -q '<launchable type="desktop-id">tonspindel.desktop</launchable>' "$metainfo" || fail "the metainfo names another desktop entry"
grep -q '<mediatype>audio/x-voc</mediatype>' "$metainfo" || fail "the metainfo does not name voice files"
# A software centre shows every address it finds there: none may be a stand-in.
if grep -Eo 'https?://([^/"<]*\.)?(example\.(org|com|net)|localhost)[^"<]*' "$metainfo"; then
  fail "the metainfo names an address the project does not have"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >/dev/null || { appstreamcli validate --no-net "$metainfo"; fail "appstreamcli refused the metainfo"; }
else
  echo "appstreamcli is missing (package appstream): metainfo not validated"
fi

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
else
  echo "desktop-file-validate is missing (package desktop-file-utils): entry not validated"
fi
if command -v man >/dev/null; then
  man -l "$prefix/share/man/man1/tonspindel.1" 2>&1 >/dev/null | grep -q . && fail "man page has warnings"
fi
echo "installed files are in place"
