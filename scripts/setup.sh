#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quillmoor needs.
# Does nothing when they are all present; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config g++
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfreetype-dev libharfbuzz-dev
  nlohmann-json3-dev libcurl4-openssl-dev libpcre2-dev libsqlite3-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev libpq-dev postgresql wrk
  fonts-noto-color-emoji fonts-dejavu-core fonts-lobster librsvg2-bin
  espeak-ng sox libsox-fmt-all vorbis-tools gnuplot-nox
  xvfb xdotool imagemagick xauth x11-utils xfonts-base libgl1-mesa-dri
  libnotify-dev xdg-utils dbus-daemon dbus-bin dunst
  openjdk-17-jdk-headless
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
