#!/usr/bin/env bash
# Installs every Debian package that the build, the game and the tests need.
# This list is the one place where the project's dependencies are named.
# Safe to run again: it returns quickly when everything is present.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # window, input, audio
  libsdl2-dev libsdl2-mixer-dev
  # rendering (desktop GL through epoxy, EGL surfaceless through Mesa for headless shots)
  libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libgles-dev
  # images, fonts, text shaping, upper-casing
  libstb-dev libfreetype-dev libharfbuzz-dev libfribidi-dev libicu-dev
  fonts-dejavu-core fonts-wqy-microhei fonts-nanum
  # physics
  libbox2d-dev libbullet-dev
  # data, network, digests, storage, math
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libsqlite3-dev libglm-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
