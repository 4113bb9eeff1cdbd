#!/usr/bin/env bash
# Installs what the build needs (Debian packages) when it is missing, then
# configures and builds into the given directory.
# Usage: scripts/setup.sh BUILD_DIR [extra cmake arguments...]
#        scripts/setup.sh --web BUILD_DIR   (the browser build; Chromium for its tests)
#        scripts/setup.sh --fuzz BUILD_DIR  (the fuzz targets, with clang's libFuzzer)
# With ZIRPEL_TARGET set, only that target (and what it needs) is built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=false
fuzz=false
if [ "${1:-}" = --web ]; then
  web=true
  shift
elif [ "${1:-}" = --fuzz ]; then
  fuzz=true
  shift
fi
build=$1
shift

packages=(cmake g++ make pkg-config libsdl2-dev libpipewire-0.3-dev libx11-dev libxrender-dev libxtst-dev zlib1g-dev libgtest-dev xvfb xdotool dpkg-dev file
  desktop-file-utils appstream lintian pulseaudio pulseaudio-utils imagemagick gettext)
$web && packages=(cmake g++ make zlib1g-dev gettext emscripten chromium)
$fuzz && packages=(cmake make pkg-config clang libclang-rt-14-dev libsdl2-dev libpipewire-0.3-dev libx11-dev libxrender-dev zlib1g-dev gettext)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  # env passes the setting through sudo, which would otherwise drop it.
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

if $web; then
  # Emscripten's tools load Debian's Node modules (acorn); a Node.js from
  # elsewhere does not look for them there by itself.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZIRPEL_PLATFORM=web "$@" >/dev/null
elif $fuzz; then
  CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZIRPEL_FUZZ=ON \
    -DZIRPEL_TESTS=OFF -DZIRPEL_BENCH=OFF "$@" >/dev/null
else
  cmake -S "$root" -B "$build" "$@" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" ${ZIRPEL_TARGET:+--target "$ZIRPEL_TARGET"}
