#!/usr/bin/env bash
# Installs the Debian packages that building (and, with --test, testing) needs
# and that this machine lacks. Uses sudo when not run as root.
set -euo pipefail

build_packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev zlib1g-dev libsndfile1-dev libsoxr-dev console-setup-linux)
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev sox libsox-fmt-mp3 ffmpeg xvfb xauth xdotool
               espeak-ng libpython3.11-testsuite desktop-file-utils appstream clang libclang-rt-14-dev imagemagick)
# The browser build (web.sh) and its tests in headless Chromium.
web_packages=(emscripten chromium)

wanted=("${build_packages[@]}")
if [[ "${1:-}" == "--test" ]]; then wanted+=("${test_packages[@]}" "${web_packages[@]}"); fi
if [[ "${1:-}" == "--web" ]]; then wanted+=("${web_packages[@]}"); fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
